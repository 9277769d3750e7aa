#pragma once

// The one rule for a daily time, read wherever one is given: the time boxes at the switch-on, the
// command line's /auto and the installer's AUTOTIME. What one of them accepts, all accept.
//
// Digits are 0-9, also in their full-width forms (０-９) as a Chinese input method types them, and
// the colon of a written time is ':' or '：'. The full-width forms are read in the text's own
// encoding: code page 936 for what comes from Windows' A functions (the command line, the boxes),
// UTF-8 for the installer's properties.

#include <string>
#include <string_view>

namespace backup {

enum class TextEncoding { CodePage936, Utf8 };

struct TimeOfDay {
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
};

enum class TimeReading {
  Valid,
  NotATime,    // not digits in the accepted form
  NeverComes,  // the form is right, but hour 0-23 and minute 0-59 is not (25:00, 12:60)
};

// How many digits the minute has.
enum class MinuteDigits {
  Two,       // a written time: H:MM or HH:MM
  OneOrTwo,  // the minute box: "5" is 05
};

// The hour (one or two digits) and the minute, each a whole text.
TimeReading ReadHourMinute(std::string_view hour, std::string_view minute, MinuteDigits minuteDigits,
                           TextEncoding encoding, TimeOfDay& time);

// A written time, H:MM or HH:MM, the whole text: split at its colon and read by ReadHourMinute.
TimeReading ReadWrittenTime(std::string_view text, TextEncoding encoding, TimeOfDay& time);

// "HH:MM" in ASCII digits, as the shortcuts and the registry carry it.
std::string WrittenTime(const TimeOfDay& time);
// "HH" or "MM": a value 0..99 with two ASCII digits, as the boxes show it.
std::string TwoDigits(int value);

}  // namespace backup
