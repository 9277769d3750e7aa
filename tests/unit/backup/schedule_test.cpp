#include "backup/schedule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "backup/commands.h"
#include "fakes.h"

namespace backup_test {
namespace {

using backup::DailySchedule;
using backup::FilterTimeKey;

// Code page 936 bytes, spelled out.
const std::string StartCaptionGbk = "\xC6\xF4\xB6\xAF\xD7\xD4\xB6\xAF\xB1\xB8\xB7\xDD";  // 启动自动备份
const std::string StopCaptionGbk = "\xB9\xD8\xB1\xD5\xD7\xD4\xB6\xAF\xB1\xB8\xB7\xDD";   // 关闭自动备份
const std::string StatusPrefixGbk = "\xB5\xB1\xC7\xB0\xCA\xB1\xBC\xE4:";                // 当前时间:
// 请输入有效的时间：时 00-23，分 00-59。
const std::string InvalidTimeGbk =
    "\xC7\xEB\xCA\xE4\xC8\xEB\xD3\xD0\xD0\xA7\xB5\xC4\xCA\xB1\xBC\xE4\xA3\xBA\xCA\xB1 00-23"
    "\xA3\xAC\xB7\xD6 00-59\xA1\xA3";

// Names the cases of a table in the test list.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  // GoogleTest needs these names to be unique, not empty and made of letters, digits and
  // underscores, so a new table row must keep to that.
  return info.param.name;
}

class ScheduleTest : public ::testing::Test {
 protected:
  FakeView view;
  FakeClock clock;
  std::int32_t autoBackupOff = 1;
  DailySchedule schedule{view, clock, autoBackupOff};
  // The target minutes the ticks found due, in order ("2027-03-15 12:00:00").
  std::vector<std::string> due;

  void SwitchOnAt(const LocalTime& t) {
    clock.Set(t);
    schedule.Toggle();
  }
  backup::ScheduleTick Tick() {
    const backup::ScheduleTick tick = schedule.Tick();
    if (tick.due == backup::ScheduleTick::Due::Start) due.push_back(Second(tick.scheduled));
    return tick;
  }
  // A tick whose two readings are both t.
  void TickAt(const LocalTime& t) {
    clock.Set(t);
    Tick();
  }
  std::size_t Starts() const { return due.size(); }
};

// The expected bytes are spelled as escapes, so the comparison does not hang on the encoding the
// compiler assumes for this source file.
TEST(ScheduleTexts, AreCodePage936) {
  EXPECT_EQ(StartCaptionGbk, backup::StartAutoBackupCaption);
  EXPECT_EQ(StopCaptionGbk, backup::StopAutoBackupCaption);
  EXPECT_EQ(StatusPrefixGbk, backup::StatusClockPrefix);
  EXPECT_EQ(InvalidTimeGbk, backup::InvalidTimeMessage);
}

struct StateRow {
  std::int32_t flag;
  const std::string* caption;
  bool boxesEnabled;
  bool timerEnabled;
};

// The flag begins at 1, so the first toggle leads to running. The rows alternate twice to show
// that stopping restores everything that starting changed.
TEST_F(ScheduleTest, ToggleFollowsTheStateTable) {
  const StateRow stopped{1, &StartCaptionGbk, true, false};
  const StateRow running{0, &StopCaptionGbk, false, true};
  const StateRow expected[] = {running, stopped, running, stopped};
  for (const StateRow& row : expected) {
    schedule.Toggle();
    EXPECT_EQ(row.flag, autoBackupOff);
    EXPECT_EQ(*row.caption, view.caption);
    EXPECT_EQ(row.boxesEnabled, view.hourEnabled);
    EXPECT_EQ(row.boxesEnabled, view.minuteEnabled);
    EXPECT_EQ(row.timerEnabled, view.timerEnabled);
  }
  EXPECT_TRUE(view.messages.empty());
}

// The timer comes last both ways, so when it is refused the caption and boxes have already changed
// and must be put back. No text call appears because the default time already has two digits in
// each box.
TEST_F(ScheduleTest, ToggleStepsComeInTheirOrder) {
  schedule.Toggle();
  schedule.Toggle();
  const std::vector<std::string> expected = {
      "caption", "disable hour", "disable minute", "timer on",
      "caption", "enable hour",  "enable minute",  "timer off"};
  EXPECT_EQ(expected, view.calls);
}

TEST_F(ScheduleTest, TickWhileStoppedDoesNothing) {
  EXPECT_FALSE(Tick().ticked);
  EXPECT_TRUE(view.calls.empty());
  EXPECT_EQ(0u, Starts());
}

// Ticks on the same day unless a row says otherwise: {hour, minute, second, day offset}.
struct Moment {
  int hour, minute, second;
  // Days after the base date, 31 December 2027, so 1 means 1 January 2028.
  int dayOffset;
};

// One switch-on and the ticks that follow it. starts is compared as a whole string, so it needs
// exactly one character for each entry in ticks.
struct TickCase {
  const char* name;
  const char* hourBox;
  const char* minuteBox;
  Moment switchOn;
  std::vector<Moment> ticks;
  const char* starts;  // one character per tick: '1' started, '.' not
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TickCase; without it a failure prints the raw bytes of the struct.
void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class TickExamples : public ScheduleTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(TickExamples, StartAtTheRightTicks) {
  const TickCase& c = GetParam();
  view.hour = c.hourBox;
  view.minute = c.minuteBox;
  // Month and year ends: the last day of 2027.
  const std::int64_t base = ToSeconds(At(2027, 12, 31, 0, 0, 0));
  auto when = [&](const Moment& m) {
    return FromSeconds(base + m.dayOffset * 86400LL + m.hour * 3600 + m.minute * 60 + m.second);
  };
  clock.Set(when(c.switchOn));
  schedule.Toggle();
  ASSERT_EQ(0, autoBackupOff);

  std::string starts;
  for (const Moment& m : c.ticks) {
    const std::size_t before = due.size();
    clock.Set(when(m));
    const backup::ScheduleTick tick = Tick();
    EXPECT_TRUE(tick.ticked);
    EXPECT_EQ(Second(when(m)), Second(tick.reading));
    starts += due.size() == before ? '.' : '1';
  }
  EXPECT_EQ(c.starts, starts);
  // Each for its target minute, from its first second.
  for (const std::string& minute : due) {
    EXPECT_EQ(std::string(c.hourBox) + ":" + c.minuteBox + ":00", minute.substr(11)) << minute;
  }
}

// The interval from previous to current reading leaves out its start and includes its end.
// Switching on at 12:00:00 therefore misses that day's 12:00, while a tick at 12:00:00 starts it.
// A late tick at 12:01:29 still covers 12:00:00 when the reading before was 11:59:30. From
// 10:01:00 to 12:59:59 is 2 h 58 min 59 s and starts; to 13:01:00 is exactly three hours and does
// not. After the clock is set back, 12:00 is crossed again, but it starts only if it has not run
// that day.
INSTANTIATE_TEST_SUITE_P(
    Schedule, TickExamples,
    ::testing::Values(
        TickCase{"OnBeforeTargetMinute", "12", "00", {11, 59, 30, 0},
                 {{12, 0, 30, 0}, {12, 1, 30, 0}, {12, 2, 30, 0}}, "1.."},
        TickCase{"OnInsideTargetMinute", "12", "00", {12, 0, 10, 0},
                 {{12, 1, 10, 0}, {12, 2, 10, 0}}, ".."},
        TickCase{"OnAtTheFirstSecondOfTheMinute", "12", "00", {12, 0, 0, 0}, {{12, 1, 0, 0}}, "."},
        TickCase{"LateTickStillStarts", "12", "00", {11, 59, 30, 0},
                 {{12, 1, 29, 0}, {12, 2, 29, 0}}, "1."},
        TickCase{"TickOnTheFirstSecond", "12", "00", {11, 59, 0, 0}, {{12, 0, 0, 0}, {12, 1, 0, 0}},
                 "1."},
        TickCase{"ForwardJumpUnderThreeHours", "12", "00", {10, 0, 0, 0},
                 {{10, 1, 0, 0}, {12, 59, 59, 0}, {13, 0, 59, 0}}, ".1."},
        TickCase{"ForwardJumpOfThreeHours", "12", "00", {10, 0, 0, 0},
                 {{10, 1, 0, 0}, {13, 1, 0, 0}, {13, 2, 0, 0}}, "..."},
        TickCase{"ForwardJumpOverThreeHours", "12", "00", {9, 0, 0, 0},
                 {{9, 1, 0, 0}, {12, 30, 0, 0}, {12, 31, 0, 0}}, "..."},
        TickCase{"ClockSetBackAfterARun", "12", "00", {11, 59, 30, 0},
                 {{12, 0, 30, 0}, {11, 58, 0, 0}, {11, 59, 0, 0}, {12, 0, 0, 0}, {12, 1, 0, 0}},
                 "1...."},
        TickCase{"ClockSetBackBeforeAnyRun", "12", "00", {11, 0, 0, 0},
                 {{11, 30, 0, 0}, {11, 0, 0, 0}, {11, 59, 50, 0}, {12, 0, 50, 0}}, "...1"},
        TickCase{"MidnightAndYearEnd", "00", "00", {23, 59, 30, 0},
                 {{0, 0, 30, 1}, {0, 1, 30, 1}}, "1."},
        TickCase{"LastMinuteOfTheDay", "23", "59", {23, 58, 40, 0},
                 {{23, 59, 40, 0}, {0, 0, 40, 1}}, "1."},
        TickCase{"LateTickAcrossMidnight", "00", "00", {23, 59, 30, 0}, {{0, 1, 10, 1}}, "1"}),
    CaseName<TickCase>);

TEST_F(ScheduleTest, StatusClockIsTheFirstReadingAndTheComparisonTheSecond) {
  SwitchOnAt(At(2027, 3, 15, 11, 59, 30));
  clock.queued = {At(2027, 3, 15, 11, 59, 59), At(2027, 3, 15, 12, 0, 0)};
  Tick();
  EXPECT_EQ(StatusPrefixGbk + "11:59", view.status);
  EXPECT_EQ(1u, Starts());
  EXPECT_EQ("status", view.calls.back());
}

// The separator belongs to the displayed text only; the target is compared with the clock reading,
// so 12.00 still matches the boxes.
TEST_F(ScheduleTest, ForeignSeparatorShowsInTheStatusClockAndStillRuns) {
  clock.separator = ".";
  SwitchOnAt(At(2027, 3, 15, 11, 59, 30));
  TickAt(At(2027, 3, 15, 12, 0, 30));
  EXPECT_EQ("\xB5\xB1\xC7\xB0\xCA\xB1\xBC\xE4:12.00", view.status);  // 当前时间:12.00
  EXPECT_EQ(1u, Starts());
}

TEST_F(ScheduleTest, WriteStatusClockUsesTheClocksFormat) {
  clock.separator = "";
  clock.Set(At(2027, 3, 15, 7, 5, 0));
  // Called while the schedule is stopped, and it writes all the same. With no separator, 7:05
  // shows as 0705, both parts keeping two digits.
  schedule.WriteStatusClock();
  EXPECT_EQ(StatusPrefixGbk + "0705", view.status);
}

TEST_F(ScheduleTest, TheBoxesAreReadAtEveryTick) {
  SwitchOnAt(At(2027, 3, 15, 11, 0, 0));
  // Changed while running, with no new switch-on. Had the hour been remembered from then, the tick
  // at 12:00:30 would have started the default 12:00.
  view.hour = "13";
  TickAt(At(2027, 3, 15, 12, 0, 30));
  EXPECT_EQ(0u, Starts());
  TickAt(At(2027, 3, 15, 13, 0, 30));
  EXPECT_EQ(1u, Starts());
}

// The record of what ran must survive switching off, or the 12:00 crossed again after the restart
// would start a second backup.
TEST_F(ScheduleTest, StopAndStartTheSameDayRunsOnce) {
  SwitchOnAt(At(2027, 3, 15, 11, 59, 30));
  TickAt(At(2027, 3, 15, 12, 0, 30));
  ASSERT_EQ(1u, Starts());
  clock.Set(At(2027, 3, 15, 12, 5, 0));
  schedule.Toggle();
  // Clock corrected back while stopped; switched on before the target minute again.
  SwitchOnAt(At(2027, 3, 15, 11, 59, 0));
  TickAt(At(2027, 3, 15, 12, 0, 0));
  TickAt(At(2027, 3, 15, 12, 1, 0));
  EXPECT_EQ(1u, Starts());
  // The next day runs as usual.
  TickAt(At(2027, 3, 15, 23, 0, 0));
  // These sparse ticks carry the clock over midnight without passing a 12:00, so none of them can
  // start anything.
  TickAt(At(2027, 3, 16, 1, 59, 0));
  TickAt(At(2027, 3, 16, 4, 0, 0));
  // Ticks each minute from 11:00:20 to 13:00:20. The one at 12:00:20, m = 60, brings the second
  // start.
  for (int m = 0; m <= 120; ++m) TickAt(FromSeconds(ToSeconds(At(2027, 3, 16, 11, 0, 20)) + m * 60));
  EXPECT_EQ(2u, Starts());
}

// Stopping before the target records nothing for that day, so the later switch-on at 11:59 is free
// to run it.
TEST_F(ScheduleTest, StopBeforeTheTargetAndStartAgainStillRuns) {
  SwitchOnAt(At(2027, 3, 15, 11, 50, 0));
  TickAt(At(2027, 3, 15, 11, 51, 0));
  schedule.Toggle();
  SwitchOnAt(At(2027, 3, 15, 11, 59, 0));
  TickAt(At(2027, 3, 15, 12, 0, 0));
  EXPECT_EQ(1u, Starts());
}

TEST_F(ScheduleTest, RunsOnceADayWithTicksOnTime) {
  SwitchOnAt(At(2027, 3, 15, 12, 0, 10));
  // The last of the 4320 ticks falls at 12:00:10 on the 18th and brings the third start, so a
  // shorter loop would count two.
  for (int tick = 1; tick <= 3 * 1440; ++tick) TickAt(FromSeconds(ToSeconds(At(2027, 3, 15, 12, 0, 10)) + tick * 60));
  EXPECT_EQ(3u, Starts());  // the 16th, 17th and 18th, none on the 15th
}

// A start is remembered by day and target time together. By day alone only one of the twenty
// targets would run; with no memory the second round would bring the count to forty.
TEST_F(ScheduleTest, ManyTargetsOfOneDayEachRunOnceDespiteSetBacks) {
  // Each target of the day passed twice, by switching on again with the clock set back.
  view.hour = "11";
  for (int round = 0; round < 2; ++round) {
    for (int minute = 10; minute < 30; ++minute) {
      // Switches off first, so that SwitchOnAt below switches on. The very first pass is already
      // stopped.
      if (autoBackupOff == 0) schedule.Toggle();
      view.minute = std::to_string(minute);
      SwitchOnAt(At(2027, 3, 15, 11, minute - 1, 30));
      TickAt(At(2027, 3, 15, 11, minute, 30));
    }
  }
  EXPECT_EQ(20u, Starts());
}

TEST_F(ScheduleTest, AClockCorrectedBackAfterManyDaysAheadStillRunsTheDaysThatNeverRan) {
  // The clock stood a month ahead for longer than the record of starts holds, then was corrected.
  const std::int64_t ahead = ToSeconds(At(2027, 3, 1, 11, 59, 30));
  SwitchOnAt(FromSeconds(ahead));
  for (int tick = 1; tick <= 9 * 1440; ++tick) TickAt(FromSeconds(ahead + tick * 60));
  ASSERT_EQ(9u, Starts());  // 1 to 9 March
  // The first tick here goes back in time and starts nothing. Later ones must be judged by whether
  // their own day ran, not by being earlier than the newest start, or February would stay without
  // backups.
  const std::int64_t corrected = ToSeconds(At(2027, 2, 10, 11, 0, 20));
  for (int tick = 0; tick <= 5 * 1440; ++tick) TickAt(FromSeconds(corrected + tick * 60));
  EXPECT_EQ(14u, Starts());  // 10 to 14 February, which never ran
}

TEST_F(ScheduleTest, ManySeparateSetBacksNeverRunADayTwice) {
  // Ten stretches of ten daily runs, each a month after the last (hourly ticks, still inside the
  // catch-up limit), more stretches than the record keeps apart; then every stretch is lived again.
  const std::int64_t first = ToSeconds(At(2027, 1, 1, 11, 59, 30));
  SwitchOnAt(FromSeconds(first));
  for (int round = 0; round < 2; ++round) {
    for (int stretch = 0; stretch < 10; ++stretch) {
      // Each stretch begins 30 days after the one before, leaving 20 days between the last tick of
      // one and the first of the next. That gap is far over three hours and starts nothing.
      const std::int64_t begin = first + stretch * 30 * 86400;
      for (int tick = 0; tick <= 10 * 24; ++tick) TickAt(FromSeconds(begin + tick * 3600));
    }
    // Ten starts in each of ten stretches give 100 in the first round. The second round crosses
    // the same targets and must add none.
    EXPECT_EQ(100u, Starts()) << "round " << round;
  }
}

TEST_F(ScheduleTest, TheMinuteTakenNowRunsOnceAndNeverAMinuteThatRanBefore) {
  view.hour = "02";
  view.minute = "30";
  SwitchOnAt(At(2027, 3, 15, 2, 30, 20));
  EXPECT_TRUE(schedule.TakeMinuteNow(At(2027, 3, 15, 2, 30, 0)));
  EXPECT_FALSE(schedule.TakeMinuteNow(At(2027, 3, 15, 2, 30, 0)));
  TickAt(At(2027, 3, 15, 2, 31, 20));
  EXPECT_EQ(0u, Starts());
  // A clock set back below the minute after it: the tick does not start it again.
  TickAt(At(2027, 3, 15, 2, 29, 0));
  TickAt(At(2027, 3, 15, 2, 30, 5));
  EXPECT_EQ(0u, Starts());
  // Switched off, nothing starts.
  schedule.Toggle();
  EXPECT_FALSE(schedule.TakeMinuteNow(At(2027, 3, 16, 2, 30, 0)));
}

TEST_F(ScheduleTest, RefusedTimerReturnsToStopped) {
  view.refuseTimer = true;
  clock.Set(At(2027, 3, 15, 11, 59, 30));
  EXPECT_TRUE(schedule.Toggle()) << "no time refused: the framework has said why";
  EXPECT_EQ(1, autoBackupOff);
  EXPECT_EQ(StartCaptionGbk, view.caption);
  EXPECT_TRUE(view.hourEnabled);
  EXPECT_TRUE(view.minuteEnabled);
  EXPECT_FALSE(view.timerEnabled);

  view.refuseTimer = false;
  schedule.Toggle();
  EXPECT_EQ(0, autoBackupOff);
  EXPECT_TRUE(view.timerEnabled);
  TickAt(At(2027, 3, 15, 12, 0, 30));
  EXPECT_EQ(1u, Starts());
}

struct BoxCase {
  const char* name;
  const char* hour;
  const char* minute;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class InvalidTime : public ScheduleTest, public ::testing::WithParamInterface<BoxCase> {};

// Refused, and said so by the owner once it has acted (policy_control_test.cpp): the schedule
// itself changes and shows nothing.
TEST_P(InvalidTime, IsRefusedLeavingEverythingAsItWas) {
  view.hour = GetParam().hour;
  view.minute = GetParam().minute;
  EXPECT_FALSE(schedule.Toggle());
  EXPECT_EQ(1, autoBackupOff);
  EXPECT_TRUE(view.messages.empty());
  EXPECT_TRUE(view.calls.empty());  // nothing changed
  EXPECT_EQ(GetParam().hour, view.hour);
  EXPECT_EQ(GetParam().minute, view.minute);
}

// Hour 24 and minute 60 are the first values out of range. A leading space or a minus sign would
// get past a plain number conversion, and the colon is the character just after 9, so it tests the
// upper end of the digit check. The pasted character is two bytes long and passes a length check,
// so it has to fail as non-digits.
INSTANTIATE_TEST_SUITE_P(Schedule, InvalidTime,
                         ::testing::Values(BoxCase{"EmptyHour", "", "00"},
                                           BoxCase{"EmptyMinute", "12", ""},
                                           BoxCase{"Hour24", "24", "00"},
                                           BoxCase{"Minute60", "12", "60"},
                                           BoxCase{"Both99", "99", "99"},
                                           BoxCase{"Letters", "ab", "00"},
                                           BoxCase{"DigitAndLetter", "1a", "00"},
                                           BoxCase{"LeadingSpace", " 1", "00"},
                                           BoxCase{"Negative", "-1", "00"},
                                           BoxCase{"Colon", "12", "5:"},
                                           BoxCase{"ThreeDigits", "123", "00"},
                                           BoxCase{"PastedChinese", "\xB0\xA1", "00"}),  // 啊
                         CaseName<BoxCase>);

struct PadCase {
  const char* name;
  const char* hour;
  const char* minute;
  const char* paddedHour;
  const char* paddedMinute;
  // The expected text writes in order. An empty list means that boxes with two digits are not
  // written at all.
  std::vector<std::string> textCalls;
};

void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }

class Padding : public ScheduleTest, public ::testing::WithParamInterface<PadCase> {};

TEST_P(Padding, OneDigitGetsItsLeadingZero) {
  const PadCase& c = GetParam();
  view.hour = c.hour;
  view.minute = c.minute;
  schedule.Toggle();
  EXPECT_EQ(0, autoBackupOff);
  EXPECT_EQ(c.paddedHour, view.hour);
  EXPECT_EQ(c.paddedMinute, view.minute);
  std::vector<std::string> textCalls;
  for (const auto& call : view.calls) {
    // Keeps only the text writes, since a switch-on also logs its caption, box and timer calls.
    if (call.compare(0, 5, "text ") == 0) textCalls.push_back(call);
  }
  EXPECT_EQ(c.textCalls, textCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Schedule, Padding,
    ::testing::Values(PadCase{"Both", "9", "5", "09", "05", {"text hour 09", "text minute 05"}},
                      PadCase{"HourZero", "0", "00", "00", "00", {"text hour 00"}},
                      PadCase{"Minute", "23", "7", "23", "07", {"text minute 07"}},
                      PadCase{"TwoDigitsUntouched", "00", "59", "00", "59", {}}),
    CaseName<PadCase>);

TEST_F(ScheduleTest, PaddedOneDigitHourRuns) {
  view.hour = "9";
  SwitchOnAt(At(2027, 3, 15, 8, 59, 30));
  TickAt(At(2027, 3, 15, 9, 0, 30));
  EXPECT_EQ(1u, Starts());
}

// Both texts are accepted or neither is touched: 7 alone would become 07, but the refused 61 keeps
// it as typed.
TEST(NormalizeTimeBoxes, LeavesRefusedTextsAlone) {
  std::string hour = "7";
  std::string minute = "61";
  EXPECT_FALSE(backup::NormalizeTimeBoxes(hour, minute));
  EXPECT_EQ("7", hour);
  EXPECT_EQ("61", minute);
}

struct KeyCase {
  // An int, so that codes up to 0xFF can be listed even where char is signed and ends at 127.
  int key;
  bool passes;
};

TEST(FilterTimeKey, PassesDigitsAndBackspaceOnly) {
  const KeyCase cases[] = {
      {'0', true},   {'5', true},   {'9', true},  {8, true},      // Backspace
      {'/', false},  {':', false},  {'a', false}, {'A', false},  {' ', false}, {'-', false},
      {'.', false},  {0, false},    {3, false},   {22, false},   {24, false},  {26, false},  // ^C ^V ^X ^Z
      {9, false},    {13, false},   {27, false},  {127, false},  {0xB0, false}, {0xA3, false},
      {0xFF, false},
  };
  for (const KeyCase& c : cases) {
    char key = static_cast<char>(c.key);
    FilterTimeKey(key);
    // A refused key is replaced by the null character through the reference; a passed one comes
    // back unchanged. The expected code gets the same cast, so bytes over 127 compare equal on
    // either kind of char.
    EXPECT_EQ(c.passes ? static_cast<char>(c.key) : '\0', key) << "character " << c.key;
  }
}

TEST(FilterTimeKey, NothingButElevenCharactersPasses) {
  int passed = 0;
  // The counter is an int because a char could never reach 256 and the loop would not end.
  for (int c = 0; c < 256; ++c) {
    char key = static_cast<char>(c);
    FilterTimeKey(key);
    if (key != '\0') ++passed;
  }
  // Ten digits and Backspace. Code 0 is not counted, as it looks the same as a refused key.
  EXPECT_EQ(11, passed);
}

}  // namespace
}  // namespace backup_test
