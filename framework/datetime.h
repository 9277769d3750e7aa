#pragma once

// Time formatting, portable. The Win32 side supplies the regional time separator
// (datetime_win.cpp); the time itself is the base's LocalTime.

#include <string>
#include <string_view>

#include "base/local_time.h"

namespace fw {

struct FormatSettings {
  // The time separator as the regional setting gives it; ":" where the setting is longer than
  // one character or cannot be read, nothing where it is empty.
  std::string timeSeparator = ":";
};

// Turns the raw regional setting into the separator used by FormatDateTime. The setting is in the
// ANSI code page 936, as GetLocaleInfoA gives it, so one double-byte character counts as one.
FormatSettings MakeFormatSettings(bool settingRead, std::string_view setting);

// Formats with the tokens h, hh (hour, 24-hour clock), n, nn (minute; m and mm also mean minute
// right after an hour token), s, ss (second) and ':' (the time separator); other characters are
// copied, text in double or single quotes is copied without the quotes. Elsewhere m and mm are the
// month. Letters of tokens may be upper or lower case.
std::string FormatDateTime(std::string_view format, const base::LocalTime& t, const FormatSettings& settings);

}  // namespace fw
