#pragma once

// Numbers and times in ASCII digits, the one writer of them: the events' strings, the tip and
// the balloons, the stored records and the written daily time all go through it, and the
// framework's numbers (a description's line, a time's fields). By hand: the C library's formatted
// printing, and the C++ library's std::to_string with its table of digit pairs, would add more to
// the program than everything else here. Inline, so that what uses only some of it (the
// installer's DLL writes the daily time) takes no more.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/local_time.h"

namespace base {

namespace digits_detail {

// Room for the digits of any value here: 2^64 has 20.
constexpr int MaxDigits = 20;

// value's digits, at least width of them (at most MaxDigits), written backwards before end;
// where they begin. In the value's own width: 32-bit numbers, all but Decimal's, do without the
// 64-bit division helpers.
template <class Unsigned>
inline char* DigitsBefore(char* end, Unsigned value, int width) {
  char* p = end;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (end - p < width && end - p < MaxDigits) *--p = '0';
  return p;
}

inline std::uint32_t NotBelowZero(int value) { return value < 0 ? 0 : static_cast<std::uint32_t>(value); }

}  // namespace digits_detail

// "9009": decimal digits, no leading zero.
inline std::string Decimal(std::uint64_t value) {
  char buffer[digits_detail::MaxDigits];
  char* const end = buffer + digits_detail::MaxDigits;
  return std::string(digits_detail::DigitsBefore(end, value, 1), end);
}

// At least width digits, with leading zeros ("05"); a value below 0 as 0.
inline std::string Padded(int value, int width) {
  char buffer[digits_detail::MaxDigits];
  char* const end = buffer + digits_detail::MaxDigits;
  return std::string(digits_detail::DigitsBefore(end, digits_detail::NotBelowZero(value), width), end);
}

// The fields of a written time, in the order they are written.
enum class TimeField { Year, Month, Day, Hour, Minute, Second };

// The fields from..to of t in the one form every time is written in, "2026-12-19 02:30:00": the
// year in 4 digits, the others in 2, '-' inside the date, ' ' before the hour, ':' inside the
// time. TimeText(t, Month, Minute) is "12-19 02:30", TimeText(t, Hour, Minute) "02:30".
inline std::string TimeText(const LocalTime& t, TimeField from, TimeField to) {
  using digits_detail::MaxDigits;
  const int values[] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  const char before[] = {'-', '-', '-', ' ', ':', ':'};  // what stands before each field but the first
  char text[6 * (1 + MaxDigits)];
  std::size_t length = 0;
  for (int f = static_cast<int>(from); f <= static_cast<int>(to); ++f) {
    if (f != static_cast<int>(from)) text[length++] = before[f];
    char digits[MaxDigits];
    char* const end = digits + MaxDigits;
    const int width = f == static_cast<int>(TimeField::Year) ? 4 : 2;
    for (const char* p = digits_detail::DigitsBefore(end, digits_detail::NotBelowZero(values[f]), width); p != end;
         ++p) {
      text[length++] = *p;
    }
  }
  return std::string(text, length);  // built whole: the string's constructor is all it needs of it
}

// "2026-12-19 02:30:00", the events' time form.
inline std::string EventTime(const LocalTime& t) { return TimeText(t, TimeField::Year, TimeField::Second); }

}  // namespace base
