#pragma once

// Local wall-clock time, as the clock of the workstation shows it, and its arithmetic.

#include <cstdint>

namespace base {

struct LocalTime {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0; // 0..59
  int second = 0; // 0..59
};

// Seconds since 1970-01-01 of a wall-clock time, and back, so that times on either side of a
// midnight or a month end compare and subtract as plain numbers.
constexpr std::int64_t SecondsPerDay = 24 * 60 * 60;

std::int64_t WallSeconds(const LocalTime& t);
LocalTime FromWallSeconds(std::int64_t seconds);
// The calendar day of a wall-clock second, as days since 1970-01-01 (negative before it): the
// one floor division of wall-clock seconds by SecondsPerDay.
std::int64_t DayNumber(std::int64_t seconds);

// 28 to 31 for month 1..12, by the same calendar WallSeconds counts in: the one leap-year rule
// (every fourth year, but not the hundredth unless it is also the four hundredth).
int DaysInMonth(int year, int month);

}  // namespace base
