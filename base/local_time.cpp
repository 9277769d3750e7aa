#include "base/local_time.h"

namespace base {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
// The year of the era is below 400, so divided in 32 bits: a division of 64-bit values is a call
// on this 32-bit program.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = static_cast<int>(y - era * 400);
  const int doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + static_cast<std::int64_t>(doy);
  return era * 146097 + doe - 719468;
}

}  // namespace

std::int64_t WallSeconds(const LocalTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * SecondsPerDay + t.hour * 3600 + t.minute * 60 +
         t.second;
}

std::int64_t DayNumber(std::int64_t seconds) {
  const std::int64_t days = seconds / SecondsPerDay;
  return seconds - days * SecondsPerDay < 0 ? days - 1 : days;
}

// The inverse of DaysFromCivil (H. Hinnant's civil_from_days). Only the day and the era need 64
// bits: the second of the day, the day of the era (below 146097) and what follows from it are
// divided in 32.
LocalTime FromWallSeconds(std::int64_t seconds) {
  const std::int64_t days = DayNumber(seconds);
  const int rest = static_cast<int>(seconds - days * SecondsPerDay);
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = static_cast<int>(z - era * 146097);
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  LocalTime t;
  t.day = doy - (153 * mp + 2) / 5 + 1;
  t.month = mp < 10 ? mp + 3 : mp - 9;
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
  t.hour = rest / 3600;
  t.minute = rest / 60 % 60;
  t.second = rest % 60;
  return t;
}

int DaysInMonth(int year, int month) {
  const bool december = month == 12;
  return static_cast<int>(DaysFromCivil(december ? year + 1 : year, december ? 1 : month + 1, 1) -
                          DaysFromCivil(year, month, 1));
}

}  // namespace base
