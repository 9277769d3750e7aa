/*
 * Checks the writers of numbers and times against literal texts. Each test walks a local table
 * with EXPECT_EQ, so a wrong row is reported and the rows after it still run.
 */
#include "backup/digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "backup/time_of_day.h"
#include "fakes.h"

namespace backup_test {
namespace {

using backup::TimeField;

// Zero must still give one digit, and the zeros inside 9009 must stay. 4294967295 is the top of 32
// bits and 18446744073709551615 the top of 64, so a narrower type or a buffer under twenty digits
// would show.
TEST(Digits, DecimalHasNoLeadingZeroAndEveryDigitUpTo64Bits) {
  const struct {
    std::uint64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {9, "9"},
      {10, "10"},
      {259, "259"},
      {9009, "9009"},
      {4294967295u, "4294967295"},
      {133476543210000000ull, "133476543210000000"},
      {18446744073709551615ull, "18446744073709551615"},
  };
  for (const auto& c : cases) EXPECT_EQ(backup::Decimal(c.value), c.text);
}

// The width is a minimum, not a cut: 100 in 2 stays "100". A negative value is written as zero, so
// -1 in 2 gives "00" with no sign.
TEST(Digits, PaddedWritesAtLeastItsWidthAndNothingBelowZero) {
  const struct {
    int value;
    int width;
    const char* text;
  } cases[] = {
      {5, 2, "05"}, {0, 2, "00"}, {59, 2, "59"}, {100, 2, "100"}, {-1, 2, "00"},
      {0, 4, "0000"}, {2026, 4, "2026"}, {12345, 4, "12345"}, {7, 1, "7"},
  };
  // 0 and -1 in width 2 share the text "00", so the message names the input.
  for (const auto& c : cases) EXPECT_EQ(backup::Padded(c.value, c.width), c.text) << c.value << " in " << c.width;
}

// Every form a time is written in, from the one writer: the events', the stored minute and
// moment, the tip's and the daily time's.
TEST(Digits, EveryTimeFormFromTheOneWriter) {
  const struct {
    LocalTime t;
    // Both ends are included: Hour to Minute gives "23:59", and Second to Second just "00".
    TimeField from;
    TimeField to;
    const char* text;
  } cases[] = {
      {At(2026, 12, 19, 2, 30, 0), TimeField::Year, TimeField::Second, "2026-12-19 02:30:00"},
      {At(1970, 1, 1, 0, 0, 0), TimeField::Year, TimeField::Second, "1970-01-01 00:00:00"},
      {At(2026, 12, 31, 23, 59, 59), TimeField::Year, TimeField::Second, "2026-12-31 23:59:59"},
      {At(2028, 2, 29, 9, 5, 7), TimeField::Year, TimeField::Minute, "2028-02-29 09:05"},
      {At(2026, 12, 19, 2, 30, 0), TimeField::Month, TimeField::Minute, "12-19 02:30"},
      {At(2026, 1, 9, 0, 0, 0), TimeField::Month, TimeField::Minute, "01-09 00:00"},
      {At(2026, 12, 19, 23, 59, 0), TimeField::Hour, TimeField::Minute, "23:59"},
      {At(2026, 12, 19, 0, 0, 0), TimeField::Hour, TimeField::Minute, "00:00"},
      {At(2026, 12, 19, 2, 30, 0), TimeField::Year, TimeField::Day, "2026-12-19"},
      {At(2026, 12, 19, 2, 30, 0), TimeField::Second, TimeField::Second, "00"},
  };
  for (const auto& c : cases) EXPECT_EQ(backup::TimeText(c.t, c.from, c.to), c.text);
  // FakeReporter cuts this form to its first 16 characters to get the day and minute, so its
  // layout matters there too.
  EXPECT_EQ(backup::EventTime(At(2026, 12, 19, 2, 30, 0)), "2026-12-19 02:30:00");
  EXPECT_EQ(backup::WrittenTime(backup::TimeOfDay{0, 0}), "00:00");
  EXPECT_EQ(backup::WrittenTime(backup::TimeOfDay{23, 59}), "23:59");
  EXPECT_EQ(backup::TwoDigits(9), "09");
}

}  // namespace
}  // namespace backup_test
