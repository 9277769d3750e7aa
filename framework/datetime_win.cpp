/*
 * Holds the user's time separator for the whole program, ":" until the first read, so callers can
 * format a time without passing settings; a failed read counts as no setting.
 */
#include "framework/datetime_win.h"

#include <windows.h>

namespace fw {

namespace {
FormatSettings regionalSettings;
}

void ReadRegionalSettings() {
  char separator[16] = {};
  const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, separator, sizeof(separator));
  regionalSettings = MakeFormatSettings(length > 0, length > 0 ? std::string_view(separator) : std::string_view());
}

std::string FormatDateTime(std::string_view format, const base::LocalTime& t) {
  return FormatDateTime(format, t, regionalSettings);
}

}  // namespace fw
