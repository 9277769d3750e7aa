/*
 * Runs each row of one table as a test of its own: a moment and a daily time go in, and the daily
 * minute at or before it, the one after it and the wake's moment must match the row's texts to the
 * second. The two daily-minute functions take and give seconds since 1970, while the wake is asked
 * for with the LocalTime itself. The conversions come from fakes.h, so a calendar error in the
 * tested code is not repeated on the checking side. A last plain test covers the wake when it is
 * switched off.
 */
#include "backup/daily_minute.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "backup/wake.h"
#include "fakes.h"

namespace backup_test {
namespace {

// The daily minute at or before a moment (the schedule's target, the missed-day watch's latest
// daily time), the next one after it (the next daily moment the program's end names), and the
// wake's moment a minute before the next daily time: one table of the days they must get right.
struct MinuteCase {
  // Read twice: PrintTo puts it into gtest's output, and the generator at the table's end makes
  // the test's name from it. Two rows whose texts shrink to the same name would make gtest abort,
  // as names must be unique in one instantiation.
  const char* what;
  // The seconds count: 02:28:59 and 02:29:00 fall on different sides of the wake, 02:29:59 and
  // 02:30:00 on different sides of the daily minute.
  LocalTime now;
  int hour;
  int minute;
  // Inclusive: at 02:30:00 a daily 02:30 gives that same moment, at 02:30:59 still the start of
  // that minute, and at 02:29:59 the minute of the day before.
  const char* atOrBefore;  // "YYYY-MM-DD HH:MM:SS"
  // Strictly later: at 02:30:00 it is already tomorrow's 02:30, one calendar day on from the field
  // above.
  const char* after;
  // Strictly later than now as well, so it is not always a minute before the next daily time: at
  // 02:29:30 that time is 2027-01-02 02:30:00, but its wake has passed, and 2027-01-03 02:29:00 is
  // expected.
  const char* wake;
};

// gtest finds this by argument-dependent lookup, so it has to stay in MinuteCase's namespace;
// without it a failing row would be shown as raw bytes. The first row prints as "before today's
// time at 2027-01-02 01:00:00".
void PrintTo(const MinuteCase& c, std::ostream* os) { *os << c.what << " at " << Second(c.now); }

// Holds no state; it only hands TEST_P its row through GetParam().
class DailyMinute : public ::testing::TestWithParam<MinuteCase> {};

TEST_P(DailyMinute, AtOrBeforeAfterAndTheWakeAMinuteBefore) {
  const MinuteCase& c = GetParam();
  // Wall-clock time counted as if every day had 86400 seconds, with no time zone, so daylight
  // saving cannot shift a row. In the first row the expected 2027-01-01 02:30:00 lies 81000
  // seconds before now.
  const std::int64_t now = ToSeconds(c.now);
  EXPECT_EQ(c.atOrBefore, Second(FromSeconds(backup::DailyMinuteAtOrBefore(now, c.hour, c.minute))));
  EXPECT_EQ(c.after, Second(FromSeconds(backup::DailyMinuteAfter(now, c.hour, c.minute))));
  const backup::WakeMoment wake = backup::NextWakeMoment(c.now, true, c.hour, c.minute);
  // ASSERT rather than EXPECT: it leaves the test here, so wake.at is not compared when no moment
  // was set.
  ASSERT_TRUE(wake.set);
  EXPECT_EQ(c.wake, Second(wake.at));
}

// Neighbouring rows sit on both sides of a limit, so an error of one second or one day fails one
// row while the next may still pass. With a daily 00:00 the wake falls on the day before, even in
// another year: at 2027-12-31 10:00 the next daily time is 2028-01-01 00:00:00 and its wake
// 2027-12-31 23:59:00.
INSTANTIATE_TEST_SUITE_P(
    Days, DailyMinute,
    ::testing::Values(
        // A daily 02:30 around its minute, and the wake's minute before it.
        MinuteCase{"before today's time", At(2027, 1, 2, 1, 0, 0), 2, 30, "2027-01-01 02:30:00", "2027-01-02 02:30:00",
                   "2027-01-02 02:29:00"},
        MinuteCase{"a second before the wake", At(2027, 1, 2, 2, 28, 59), 2, 30, "2027-01-01 02:30:00",
                   "2027-01-02 02:30:00", "2027-01-02 02:29:00"},
        MinuteCase{"exactly at the wake", At(2027, 1, 2, 2, 29, 0), 2, 30, "2027-01-01 02:30:00",
                   "2027-01-02 02:30:00", "2027-01-03 02:29:00"},
        MinuteCase{"between the wake and the daily minute", At(2027, 1, 2, 2, 29, 30), 2, 30, "2027-01-01 02:30:00",
                   "2027-01-02 02:30:00", "2027-01-03 02:29:00"},
        MinuteCase{"a second before the daily minute", At(2027, 1, 2, 2, 29, 59), 2, 30, "2027-01-01 02:30:00",
                   "2027-01-02 02:30:00", "2027-01-03 02:29:00"},
        MinuteCase{"at the daily minute's first second", At(2027, 1, 2, 2, 30, 0), 2, 30, "2027-01-02 02:30:00",
                   "2027-01-03 02:30:00", "2027-01-03 02:29:00"},
        MinuteCase{"at the daily minute's last second", At(2027, 1, 2, 2, 30, 59), 2, 30, "2027-01-02 02:30:00",
                   "2027-01-03 02:30:00", "2027-01-03 02:29:00"},
        MinuteCase{"after today's time", At(2027, 1, 2, 23, 0, 0), 2, 30, "2027-01-02 02:30:00", "2027-01-03 02:30:00",
                   "2027-01-03 02:29:00"},
        MinuteCase{"a daily 00:05", At(2027, 1, 2, 0, 1, 0), 0, 5, "2027-01-01 00:05:00", "2027-01-02 00:05:00",
                   "2027-01-02 00:04:00"},
        // The last minute of the day.
        MinuteCase{"a daily 23:59", At(2027, 1, 2, 12, 0, 0), 23, 59, "2027-01-01 23:59:00", "2027-01-02 23:59:00",
                   "2027-01-02 23:58:00"},
        MinuteCase{"inside the last minute of the day", At(2027, 1, 2, 23, 59, 30), 23, 59, "2027-01-02 23:59:00",
                   "2027-01-03 23:59:00", "2027-01-03 23:58:00"},
        MinuteCase{"a daily 23:59 just after midnight", At(2027, 1, 3, 0, 0, 10), 23, 59, "2027-01-02 23:59:00",
                   "2027-01-03 23:59:00", "2027-01-03 23:58:00"},
        // Midnight: a daily 00:00 is woken for at 23:59 of the day before.
        MinuteCase{"a daily midnight, at noon", At(2027, 1, 2, 12, 0, 0), 0, 0, "2027-01-02 00:00:00",
                   "2027-01-03 00:00:00", "2027-01-02 23:59:00"},
        MinuteCase{"a daily midnight, just before its wake", At(2027, 1, 2, 23, 58, 59), 0, 0, "2027-01-02 00:00:00",
                   "2027-01-03 00:00:00", "2027-01-02 23:59:00"},
        MinuteCase{"a daily midnight, at its wake", At(2027, 1, 2, 23, 59, 0), 0, 0, "2027-01-02 00:00:00",
                   "2027-01-03 00:00:00", "2027-01-03 23:59:00"},
        MinuteCase{"a daily midnight, the last second before it", At(2027, 3, 15, 23, 59, 59), 0, 0,
                   "2027-03-15 00:00:00", "2027-03-16 00:00:00", "2027-03-16 23:59:00"},
        MinuteCase{"a daily midnight, at its first second", At(2027, 3, 16, 0, 0, 0), 0, 0, "2027-03-16 00:00:00",
                   "2027-03-17 00:00:00", "2027-03-16 23:59:00"},
        MinuteCase{"a daily midnight, inside it", At(2027, 1, 3, 0, 0, 30), 0, 0, "2027-01-03 00:00:00",
                   "2027-01-04 00:00:00", "2027-01-03 23:59:00"},
        // Month ends.
        MinuteCase{"a month end", At(2027, 1, 31, 3, 0, 0), 2, 30, "2027-01-31 02:30:00", "2027-02-01 02:30:00",
                   "2027-02-01 02:29:00"},
        MinuteCase{"the end of a short month", At(2027, 4, 30, 3, 0, 0), 2, 30, "2027-04-30 02:30:00",
                   "2027-05-01 02:30:00", "2027-05-01 02:29:00"},
        MinuteCase{"the first of a month, before the time", At(2027, 5, 1, 1, 0, 0), 2, 30, "2027-04-30 02:30:00",
                   "2027-05-01 02:30:00", "2027-05-01 02:29:00"},
        MinuteCase{"February's end", At(2027, 2, 28, 3, 0, 0), 2, 30, "2027-02-28 02:30:00", "2027-03-01 02:30:00",
                   "2027-03-01 02:29:00"},
        // February 29.
        MinuteCase{"to February 29", At(2028, 2, 28, 3, 0, 0), 2, 30, "2028-02-28 02:30:00", "2028-02-29 02:30:00",
                   "2028-02-29 02:29:00"},
        MinuteCase{"to February 29 in the morning", At(2028, 2, 28, 9, 0, 0), 8, 30, "2028-02-28 08:30:00",
                   "2028-02-29 08:30:00", "2028-02-29 08:29:00"},
        MinuteCase{"from February 29", At(2028, 2, 29, 3, 0, 0), 2, 30, "2028-02-29 02:30:00", "2028-03-01 02:30:00",
                   "2028-03-01 02:29:00"},
        MinuteCase{"back to February 29", At(2028, 3, 1, 1, 0, 0), 2, 30, "2028-02-29 02:30:00", "2028-03-01 02:30:00",
                   "2028-03-01 02:29:00"},
        MinuteCase{"a daily midnight before March 1", At(2028, 2, 29, 0, 0, 30), 0, 0, "2028-02-29 00:00:00",
                   "2028-03-01 00:00:00", "2028-02-29 23:59:00"},
        // Year ends.
        MinuteCase{"a year end", At(2027, 12, 31, 3, 0, 0), 2, 30, "2027-12-31 02:30:00", "2028-01-01 02:30:00",
                   "2028-01-01 02:29:00"},
        MinuteCase{"new year's day, before the time", At(2027, 1, 1, 1, 0, 0), 2, 30, "2026-12-31 02:30:00",
                   "2027-01-01 02:30:00", "2027-01-01 02:29:00"},
        MinuteCase{"a daily 00:30 on new year's eve", At(2026, 12, 31, 23, 0, 0), 0, 30, "2026-12-31 00:30:00",
                   "2027-01-01 00:30:00", "2027-01-01 00:29:00"},
        MinuteCase{"a daily midnight on new year's eve", At(2027, 12, 31, 10, 0, 0), 0, 0, "2027-12-31 00:00:00",
                   "2028-01-01 00:00:00", "2027-12-31 23:59:00"},
        MinuteCase{"a daily midnight inside the new year's wake", At(2027, 12, 31, 23, 59, 30), 0, 0,
                   "2027-12-31 00:00:00", "2028-01-01 00:00:00", "2028-01-01 23:59:00"},
        // The days daylight saving begins and ends (in much of Europe 2027-03-28, 02:00 becomes
        // 03:00, and 2027-10-31, 03:00 becomes 02:00): a day is a calendar day of the wall clock,
        // never 24 hours of time passed, so a 02:30 the clock skips or shows twice is still that
        // day's minute, and the wake still the wall-clock minute before it.
        MinuteCase{"the day summer time begins, before the skip", At(2027, 3, 28, 1, 30, 0), 2, 30,
                   "2027-03-27 02:30:00", "2027-03-28 02:30:00", "2027-03-28 02:29:00"},
        MinuteCase{"the day summer time begins, after the skip", At(2027, 3, 28, 3, 10, 0), 2, 30,
                   "2027-03-28 02:30:00", "2027-03-29 02:30:00", "2027-03-29 02:29:00"},
        MinuteCase{"the eve of summer time", At(2027, 3, 27, 23, 0, 0), 2, 30, "2027-03-27 02:30:00",
                   "2027-03-28 02:30:00", "2027-03-28 02:29:00"},
        MinuteCase{"the day summer time ends, inside the hour shown twice", At(2027, 10, 31, 2, 45, 0), 2, 30,
                   "2027-10-31 02:30:00", "2027-11-01 02:30:00", "2027-11-01 02:29:00"},
        MinuteCase{"the eve of the end of summer time", At(2027, 10, 30, 23, 0, 0), 2, 30, "2027-10-30 02:30:00",
                   "2027-10-31 02:30:00", "2027-10-31 02:29:00"}),
    [](const ::testing::TestParamInfo<MinuteCase>& info) {
      // gtest takes only letters, digits and underscores in a test's name, so spaces and
      // punctuation drop out: "before today's time" becomes BeforeTodaysTime, and "a daily 00:05"
      // becomes ADaily0005.
      std::string name;
      for (const char* p = info.param.what; *p; ++p) {
        const char ch = *p;
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
          // A small letter is raised at the start and after a space; the s of "today's" follows an
          // apostrophe and stays small. p[-1] is read only once name holds something, when p is
          // already past the text's first character.
          name += (name.empty() || p[-1] == ' ') && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
        }
      }
      return name;
    });

// A plain TEST can share the name with the TEST_P above because the table's rows are registered
// under Days/DailyMinute; gtest would otherwise see two fixture classes in one suite.
TEST(DailyMinute, IsNoneWhileOffForTheWake) {
  // The same moment and daily time as the table's first row, which expects a wake at 2027-01-02
  // 02:29:00, so the false alone has to leave it unset.
  EXPECT_FALSE(backup::NextWakeMoment(At(2027, 1, 2, 1, 0, 0), false, 2, 30).set);
}

}  // namespace
}  // namespace backup_test
