#include "base/local_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using base::LocalTime;

LocalTime At(int year, int month, int day, int hour, int minute, int second) {
  LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t;
}

std::string Text(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

// The last second before a boundary, its seconds since 1970-01-01 (as Unix time counts them),
// and the first second after it.
struct BoundaryCase {
  LocalTime last;
  std::int64_t seconds;
  LocalTime next;
};

TEST(WallSeconds, CountsAndReadsBackEitherSideOfMonthAndYearEnds) {
  const BoundaryCase cases[] = {
      {At(1969, 12, 31, 23, 59, 59), -1, At(1970, 1, 1, 0, 0, 0)},
      {At(1999, 12, 31, 23, 59, 59), 946684799, At(2000, 1, 1, 0, 0, 0)},
      {At(2000, 2, 28, 23, 59, 59), 951782399, At(2000, 2, 29, 0, 0, 0)},  // 2000: a leap year
      {At(2000, 2, 29, 23, 59, 59), 951868799, At(2000, 3, 1, 0, 0, 0)},
      {At(2026, 12, 31, 23, 59, 59), 1798761599, At(2027, 1, 1, 0, 0, 0)},
      {At(2027, 2, 28, 23, 59, 59), 1803859199, At(2027, 3, 1, 0, 0, 0)},
      {At(2027, 4, 30, 23, 59, 59), 1809129599, At(2027, 5, 1, 0, 0, 0)},
      {At(2038, 1, 19, 3, 14, 7), 2147483647, At(2038, 1, 19, 3, 14, 8)},  // past 32 bits
      {At(2100, 2, 28, 23, 59, 59), 4107542399, At(2100, 3, 1, 0, 0, 0)},  // 2100: not a leap year
      {At(1900, 2, 28, 23, 59, 59), -2203891201, At(1900, 3, 1, 0, 0, 0)},
  };
  for (const BoundaryCase& c : cases) {
    EXPECT_EQ(base::WallSeconds(c.last), c.seconds) << Text(c.last);
    EXPECT_EQ(base::WallSeconds(c.next), c.seconds + 1) << Text(c.next);
    EXPECT_EQ(Text(base::FromWallSeconds(c.seconds)), Text(c.last));
    EXPECT_EQ(Text(base::FromWallSeconds(c.seconds + 1)), Text(c.next));
  }
}

// The one leap-year rule: every fourth year, but not the hundredth unless it is also the four
// hundredth; and each month's own length.
TEST(DaysInMonth, FebruaryByTheLeapYearRuleAndEveryOtherMonthByItsLength) {
  const struct {
    int year;
    int month;
    int days;
  } cases[] = {
      {1900, 2, 28}, {2000, 2, 29}, {2100, 2, 28}, {2400, 2, 29},  // the hundredth and the four hundredth
      {2026, 2, 28}, {2028, 2, 29}, {1970, 2, 28}, {1972, 2, 29},
      {2026, 1, 31}, {2026, 3, 31}, {2026, 4, 30}, {2026, 5, 31}, {2026, 6, 30}, {2026, 7, 31},
      {2026, 8, 31}, {2026, 9, 30}, {2026, 10, 31}, {2026, 11, 30}, {2026, 12, 31}, {2027, 1, 31},
  };
  for (const auto& c : cases) EXPECT_EQ(base::DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

// Days since 1970-01-01, floored: a second before it is day -1, whatever the second of the day.
TEST(DayNumber, IsTheCalendarDayOfAWallClockSecond) {
  const struct {
    std::int64_t seconds;
    std::int64_t day;
  } cases[] = {
      {0, 0},
      {86399, 0},
      {86400, 1},
      {-1, -1},
      {-86399, -1},
      {-86400, -1},
      {-86401, -2},
      {1798761599, 20818},   // 2026-12-31 23:59:59
      {1798761600, 20819},   // 2027-01-01 00:00:00
      {-2203891201, -25509},  // 1900-02-28 23:59:59
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.day, base::DayNumber(c.seconds)) << c.seconds;
    // The day of the calendar date the second reads as.
    const LocalTime t = base::FromWallSeconds(c.seconds);
    EXPECT_EQ(c.day * base::SecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second, c.seconds) << Text(t);
  }
}

}  // namespace
