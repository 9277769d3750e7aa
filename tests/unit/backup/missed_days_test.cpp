#include "backup/missed_days.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "backup/backup_control.h"
#include "backup/runs.h"
#include "fakes.h"
#include "owner_fixture.h"

namespace backup_test {
namespace {

using backup::Due;
using backup::DueInput;
using backup::DailyOutcome;
using backup::HandledDaily;
using backup::LookReason;
using Action = backup::Due::Action;

// Drops the seconds, so tests that care about them compare the second field separately.
std::string Minute(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

// --- the stored form ---

TEST(HandledDailyText, RoundTripsEveryOutcome) {
  // The checks on texts after the loop pick entries by position in this array, so a reordering
  // must change those indexes too.
  const DailyOutcome outcomes[] = {DailyOutcome::Adopted,        DailyOutcome::Started,    DailyOutcome::Succeeded,
                                   DailyOutcome::Failed,         DailyOutcome::ScriptNotFound,
                                   DailyOutcome::NotStarted,     DailyOutcome::Skipped,    DailyOutcome::PossiblyStuck,
                                   DailyOutcome::Missed,         DailyOutcome::CaughtUp};
  std::vector<std::string> texts;
  for (DailyOutcome outcome : outcomes) {
    HandledDaily record;
    record.scheduled = At(2026, 12, 19, 2, 30, 0);
    record.outcome = outcome;
    const std::string text = backup::FormatHandledDaily(record);
    HandledDaily back;
    ASSERT_TRUE(backup::ParseHandledDaily(text, back)) << text;
    EXPECT_EQ(outcome, back.outcome) << text;
    EXPECT_EQ("2026-12-19 02:30", Minute(back.scheduled));
    // The text ends at the minute, so parsing has to set the seconds to zero instead of leaving
    // whatever the record held.
    EXPECT_EQ(0, back.scheduled.second);
    EXPECT_LE(text.size(), backup::HandledDailyMaxLength);
    texts.push_back(text);
  }
  EXPECT_EQ("2026-12-19 02:30 adopted", texts[0]);
  EXPECT_EQ("2026-12-19 02:30 succeeded", texts[2]);
  EXPECT_EQ("2026-12-19 02:30 notfound", texts[4]);
  EXPECT_EQ("2026-12-19 02:30 caughtup", texts[9]);
}

// The parser must accept nothing but the exact form that FormatHandledDaily writes: fixed widths,
// one space before the outcome, a lower-case word and a real calendar date. A value accepted by
// mistake would count as a handled day and could hide a missed one.
TEST(HandledDailyText, RefusesAnythingElse) {
  const char* const foreign[] = {
      "",
      "2026-12-19 02:30",              // no outcome
      "2026-12-19 02:30 ",             // empty outcome
      "2026-12-19 02:30 Succeeded",    // words are lower case
      "2026-12-19 02:30 succeeded ",   // trailing space
      "2026-12-19 02:30 succeededx",
      "2026-12-19 02:30  succeeded",
      " 2026-12-19 02:30 succeeded",
      "2026-12-19T02:30 succeeded",
      "2026-12-19 2:30 succeeded",
      "2026-12-19 24:00 succeeded",
      "2026-12-19 02:60 succeeded",
      "2026-13-01 02:30 succeeded",
      "2026-00-01 02:30 succeeded",
      "2026-02-29 02:30 succeeded",    // not a leap year
      "2026-04-31 02:30 succeeded",
      "2026-12-00 02:30 succeeded",
      "1969-12-31 02:30 succeeded",
      "+026-12-19 02:30 succeeded",
      "2026-12-19 02:30 missed\r\n",
      "2026-12-19 02:30 caughtup and then some more",
      "\xB3\xC9\xB9\xA6",              // 成功
  };
  for (const char* text : foreign) {
    HandledDaily record;
    EXPECT_FALSE(backup::ParseHandledDaily(text, record)) << text;
  }
  // The counterpart of the refused 2026-02-29: 2028 is a leap year, so the same day is valid. It
  // also covers 00:00, the lowest time of day.
  HandledDaily leap;
  EXPECT_TRUE(backup::ParseHandledDaily("2028-02-29 00:00 missed", leap));
}

// The words the docs promise never change: each stored text reads as its outcome and is written
// back exactly as it was.
TEST(HandledDailyText, EveryStoredWordReadsAndWritesBackByteForByte) {
  const struct {
    const char* text;
    DailyOutcome outcome;
  } stored[] = {
      {"2026-12-19 02:30 adopted", DailyOutcome::Adopted},
      {"2026-12-19 02:30 started", DailyOutcome::Started},
      {"2026-12-19 02:30 succeeded", DailyOutcome::Succeeded},
      {"2026-12-19 02:30 failed", DailyOutcome::Failed},
      {"2026-12-19 02:30 notfound", DailyOutcome::ScriptNotFound},
      {"2026-12-19 02:30 notstarted", DailyOutcome::NotStarted},
      {"2026-12-19 02:30 skipped", DailyOutcome::Skipped},
      {"2026-12-19 02:30 stuck", DailyOutcome::PossiblyStuck},
      {"2026-12-19 02:30 missed", DailyOutcome::Missed},
      {"2026-12-19 02:30 caughtup", DailyOutcome::CaughtUp},
  };
  for (const auto& s : stored) {
    HandledDaily record;
    ASSERT_TRUE(backup::ParseHandledDaily(s.text, record)) << s.text;
    EXPECT_EQ(static_cast<int>(s.outcome), static_cast<int>(record.outcome)) << s.text;
    EXPECT_EQ(std::string(s.text), backup::FormatHandledDaily(record));
  }
}

TEST(GoingRunText, ReadsAndWritesBackItsOneForm) {
  const char* const stored[] = {"4321 133476543210000000 2026-12-19 02:30 daily",
                                "4294967295 18446744073709551615 2026-12-19 23:59 catchup", "1 1 1970-01-01 00:00 daily"};
  for (const char* text : stored) {
    backup::GoingRun run;
    ASSERT_TRUE(backup::ParseGoingRun(text, run)) << text;
    EXPECT_EQ(std::string(text), backup::FormatGoingRun(run));
    EXPECT_LE(std::string(text).size(), backup::GoingRunMaxLength);
  }
  backup::GoingRun run;
  ASSERT_TRUE(backup::ParseGoingRun("4321 133476543210000000 2026-12-19 02:30 catchup", run));
  EXPECT_EQ(4321u, run.processId);
  EXPECT_EQ(133476543210000000ull, run.created);
  EXPECT_EQ("2026-12-19 02:30", Minute(run.scheduled));
  EXPECT_EQ(backup::Trigger::CatchUp, run.trigger);

  const char* const foreign[] = {
      "",                                                   // no run going
      "4321",                                               // the id alone
      "4321 133476543210000000",                            // no daily time
      "0 133476543210000000 2026-12-19 02:30 daily",        // no process has id 0
      "4321 0 2026-12-19 02:30 daily",
      "4294967296 133476543210000000 2026-12-19 02:30 daily",  // over 32 bits
      "4321 18446744073709551616 2026-12-19 02:30 daily",   // over 64 bits
      "04321 133476543210000000 2026-12-19 02:30 daily",
      "4321  133476543210000000 2026-12-19 02:30 daily",
      "-4321 133476543210000000 2026-12-19 02:30 daily",
      "4321 133476543210000000 2026-12-19 02:30 button",
      "4321 133476543210000000 2026-12-19 02:30 daily ",
      "4321 133476543210000000 2026-02-30 02:30 daily",
      "4321 133476543210000000 2026-12-19 24:00 daily",
      "4321 133476543210000000 2026-12-19 02:30",
  };
  for (const char* text : foreign) EXPECT_FALSE(backup::ParseGoingRun(text, run)) << text;
}

TEST(WallSeconds, FromWallSecondsIsItsInverse) {
  // The dates sit on the edges of calendar arithmetic: the two neighbouring seconds around the
  // start of 1970, the leap day of 2000, a year's end, and 1 March 2100, which follows 28 February
  // because 2100 is no leap year.
  const LocalTime times[] = {At(1970, 1, 1, 0, 0, 0),  At(1969, 12, 31, 23, 59, 59), At(2000, 2, 29, 12, 0, 0),
                             At(2026, 12, 31, 23, 59, 0), At(2027, 1, 1, 0, 0, 0),     At(2100, 3, 1, 2, 30, 7)};
  for (const LocalTime& t : times) {
    const LocalTime back = backup::FromWallSeconds(backup::WallSeconds(t));
    EXPECT_EQ(Minute(t), Minute(back));
    EXPECT_EQ(t.second, back.second);
  }
  // Ties the program's count to the tests' own ToSeconds, which the watch tests below use to step
  // the clock minute by minute.
  EXPECT_EQ(ToSeconds(At(2026, 12, 19, 2, 30, 0)), backup::WallSeconds(At(2026, 12, 19, 2, 30, 0)));
}

// --- what is due ---

struct DueCase {
  const char* name;
  const char* last;  // the stored text; null: no record
  LocalTime now;
  int hour, minute;
  bool catchUp;
  LookReason why;
  Action action;
  const char* day;  // the daily time concerned, "YYYY-MM-DD HH:MM"; null for Nothing
  bool future = false;  // the record is taken as none: it lies on a date after today's
  bool cutOff = false;  // the last record's run was cut off by a restart of the system
};

// GoogleTest finds this through the argument's namespace and prints the row's name on a failure;
// without it the struct would be dumped as raw bytes.
void PrintTo(const DueCase& c, std::ostream* os) { *os << c.name; }

// The fixture has the same name as the function under test, so the test body must write
// backup::WhatIsDue to reach the function.
class WhatIsDue : public ::testing::TestWithParam<DueCase> {};

TEST_P(WhatIsDue, FollowsTheTable) {
  const DueCase& c = GetParam();
  DueInput in;
  in.haveRecord = c.last != nullptr;
  if (c.last) {
    ASSERT_TRUE(backup::ParseHandledDaily(c.last, in.last)) << c.last;
  }
  in.now = c.now;
  in.hour = c.hour;
  in.minute = c.minute;
  in.catchUp = c.catchUp;
  in.why = c.why;
  in.lastCutOff = c.cutOff;
  const Due due = backup::WhatIsDue(in);
  EXPECT_EQ(static_cast<int>(c.action), static_cast<int>(due.action));
  EXPECT_EQ(c.future, due.recordInFuture);
  if (c.day) {
    EXPECT_EQ(c.day, Minute(due.day));
    EXPECT_EQ(0, due.day.second);
  }
}

constexpr LookReason Start = LookReason::Start;
constexpr LookReason SwitchOn = LookReason::SwitchOn;
constexpr LookReason Resume = LookReason::Resume;
constexpr LookReason ClockChange = LookReason::ClockChange;
constexpr LookReason Tick = LookReason::Tick;

INSTANTIATE_TEST_SUITE_P(
    MissedDays, WhatIsDue,
    ::testing::Values(
        // The daily time 02:30, the record of yesterday's run unless a row says otherwise.
        // Inside the daily minute the minute is now: it runs, for every look but the switch-on.
        DueCase{"ExactMinuteAtStart", "2026-12-18 02:30 succeeded", At(2026, 12, 19, 2, 30, 20), 2, 30, false, Start,
                Action::RunNow, "2026-12-19 02:30"},
        DueCase{"ExactFirstSecondAtStart", "2026-12-18 02:30 succeeded", At(2026, 12, 19, 2, 30, 0), 2, 30, true, Start,
                Action::RunNow, "2026-12-19 02:30"},
        DueCase{"LastSecondOfTheMinuteAtStart", "2026-12-18 02:30 succeeded", At(2026, 12, 19, 2, 30, 59), 2, 30, true,
                Start, Action::RunNow, "2026-12-19 02:30"},
        DueCase{"FirstSecondAfterTheMinuteAtStart", "2026-12-18 02:30 succeeded", At(2026, 12, 19, 2, 31, 0), 2, 30,
                false, Start, Action::RecordMissed, "2026-12-19 02:30"},
        DueCase{"ResumeInsideTheMinute", "2026-12-18 02:30 succeeded", At(2026, 12, 19, 2, 30, 20), 2, 30, false, Resume,
                Action::RunNow, "2026-12-19 02:30"},
        DueCase{"TickAfterAGapInsideTheMinute", "2026-12-18 02:30 succeeded", At(2026, 12, 19, 2, 30, 20), 2, 30, true,
                Tick, Action::RunNow, "2026-12-19 02:30"},
        DueCase{"ClockChangeInsideTheMinute", "2026-12-18 02:30 succeeded", At(2026, 12, 19, 2, 30, 20), 2, 30, false,
                ClockChange, Action::RunNow, "2026-12-19 02:30"},
        DueCase{"SwitchOnInsideTheMinuteAdopts", "2026-12-18 02:30 succeeded", At(2026, 12, 19, 2, 30, 20), 2, 30, true,
                SwitchOn, Action::Adopt, "2026-12-19 02:30"},
        DueCase{"FirstSwitchOnInsideTheMinuteAdopts", nullptr, At(2026, 12, 19, 2, 30, 20), 2, 30, true, SwitchOn,
                Action::Adopt, "2026-12-19 02:30"},
        DueCase{"SwitchOnInsideTheMinuteOfAMissedDay", "2026-12-19 02:30 missed", At(2026, 12, 19, 2, 30, 20), 2, 30,
                true, SwitchOn, Action::Nothing, nullptr},
        DueCase{"FirstStartInsideTheMinute", nullptr, At(2026, 12, 19, 2, 30, 20), 2, 30, false, Start, Action::RunNow,
                "2026-12-19 02:30"},
        DueCase{"TodaysRunGoingInsideTheMinute", "2026-12-19 02:30 started", At(2026, 12, 19, 2, 30, 40), 2, 30, true,
                Resume, Action::Nothing, nullptr},
        DueCase{"MissedThenClockBackInsideTheMinute", "2026-12-19 02:30 missed", At(2026, 12, 19, 2, 30, 20), 2, 30,
                false, ClockChange, Action::RunNow, "2026-12-19 02:30"},
        DueCase{"MidnightInsideTheMinute", "2026-12-18 00:00 succeeded", At(2026, 12, 19, 0, 0, 30), 0, 0, false, Start,
                Action::RunNow, "2026-12-19 00:00"},
        DueCase{"BeforeTodaysTime", "2026-12-18 02:30 succeeded", At(2026, 12, 19, 2, 29, 59), 2, 30, true, Start,
                Action::Nothing, nullptr},
        DueCase{"TwoHoursOffWithoutCatchUp", "2026-12-18 02:30 succeeded", At(2026, 12, 19, 4, 30, 0), 2, 30, false,
                Start, Action::RecordMissed, "2026-12-19 02:30"},
        DueCase{"TwoHoursOffWithCatchUp", "2026-12-18 02:30 succeeded", At(2026, 12, 19, 4, 30, 0), 2, 30, true, Start,
                Action::RecordMissedAndCatchUp, "2026-12-19 02:30"},
        DueCase{"ThreeDaysOffIsOneMissedDay", "2026-12-16 02:30 failed", At(2026, 12, 19, 10, 0, 0), 2, 30, false,
                Start, Action::RecordMissed, "2026-12-19 02:30"},
        DueCase{"ThreeDaysOffCatchesUpOnce", "2026-12-16 02:30 succeeded", At(2026, 12, 19, 10, 0, 0), 2, 30, true,
                Start, Action::RecordMissedAndCatchUp, "2026-12-19 02:30"},
        DueCase{"DaysOffBeforeTodaysTime", "2026-12-16 02:30 succeeded", At(2026, 12, 19, 1, 0, 0), 2, 30, true, Start,
                Action::RecordMissedAndCatchUp, "2026-12-18 02:30"},
        DueCase{"FirstStart", nullptr, At(2026, 12, 19, 4, 30, 0), 2, 30, false, Start, Action::Adopt,
                "2026-12-19 02:30"},
        DueCase{"FirstStartWithCatchUp", nullptr, At(2026, 12, 19, 4, 30, 0), 2, 30, true, Start, Action::Adopt,
                "2026-12-19 02:30"},
        DueCase{"FirstStartBeforeTheTime", nullptr, At(2026, 12, 19, 1, 0, 0), 2, 30, true, Start, Action::Adopt,
                "2026-12-18 02:30"},
        DueCase{"NoRecordAtResume", nullptr, At(2026, 12, 19, 9, 0, 0), 2, 30, true, Resume, Action::Adopt,
                "2026-12-19 02:30"},
        // A record on a later date than today's is none: the latest daily time is adopted, nothing runs.
        DueCase{"ClockBackADay", "2026-12-19 02:30 succeeded", At(2026, 12, 18, 23, 0, 0), 2, 30, true, ClockChange,
                Action::Adopt, "2026-12-18 02:30", true},
        DueCase{"ClockBackAfterAMissedDay", "2026-12-19 02:30 missed", At(2026, 12, 18, 10, 0, 0), 2, 30, true, Tick,
                Action::Adopt, "2026-12-18 02:30", true},
        DueCase{"StoredDateFarAhead", "2099-01-01 02:30 succeeded", At(2026, 12, 19, 4, 30, 0), 2, 30, true, Start,
                Action::Adopt, "2026-12-19 02:30", true},
        DueCase{"StoredTomorrowAtTheLastSecondOfToday", "2026-12-20 02:30 succeeded", At(2026, 12, 19, 23, 59, 59), 2, 30,
                true, Resume, Action::Adopt, "2026-12-19 02:30", true},
        DueCase{"StoredTodayIsNotAhead", "2026-12-19 02:30 succeeded", At(2026, 12, 19, 0, 0, 0), 2, 30, true, Start,
                Action::Nothing, nullptr},
        DueCase{"StoredDateAheadInsideTheMinute", "2099-01-01 02:30 missed", At(2026, 12, 19, 2, 30, 20), 2, 30, false,
                Start, Action::RunNow, "2026-12-19 02:30", true},
        DueCase{"ClockBackBeforeTheTimeOfTheSameDay", "2026-12-19 02:30 succeeded", At(2026, 12, 19, 1, 0, 0), 2, 30,
                true, Start, Action::Nothing, nullptr},
        DueCase{"ClockBackAMonth", "2026-12-19 02:30 succeeded", At(2026, 11, 19, 9, 0, 0), 2, 30, true, Start,
                Action::Adopt, "2026-11-19 02:30", true},
        DueCase{"TimeChangedLaterAfterTodaysRun", "2026-12-19 02:30 succeeded", At(2026, 12, 19, 10, 0, 0), 4, 0, true,
                Start, Action::Nothing, nullptr},
        DueCase{"TimeChangedEarlierAfterTodaysRun", "2026-12-19 02:30 succeeded", At(2026, 12, 19, 10, 0, 0), 1, 0,
                true, Start, Action::Nothing, nullptr},
        DueCase{"TimeChangedAndTheNewTimeMissedNextDay", "2026-12-18 02:30 succeeded", At(2026, 12, 19, 5, 0, 0), 4, 0,
                false, Start, Action::RecordMissed, "2026-12-19 04:00"},
        DueCase{"TodaysRunGoing", "2026-12-19 02:30 started", At(2026, 12, 19, 2, 31, 0), 2, 30, true, Resume,
                Action::Nothing, nullptr},
        DueCase{"TodaySkipped", "2026-12-19 02:30 skipped", At(2026, 12, 19, 6, 0, 0), 2, 30, true, Start,
                Action::Nothing, nullptr},
        DueCase{"AdoptedToday", "2026-12-19 02:30 adopted", At(2026, 12, 19, 6, 0, 0), 2, 30, true, Start,
                Action::Nothing, nullptr},
        DueCase{"MissedEarlierCaughtUpNow", "2026-12-19 02:30 missed", At(2026, 12, 19, 6, 0, 0), 2, 30, true, Start,
                Action::CatchUp, "2026-12-19 02:30"},
        DueCase{"MissedEarlierWithoutCatchUp", "2026-12-19 02:30 missed", At(2026, 12, 19, 6, 0, 0), 2, 30, false,
                Start, Action::Nothing, nullptr},
        DueCase{"MissedEarlierAndTheTimeChanged", "2026-12-19 02:30 missed", At(2026, 12, 19, 6, 0, 0), 4, 0, true,
                Resume, Action::CatchUp, "2026-12-19 02:30"},
        DueCase{"CaughtUpAlready", "2026-12-19 02:30 caughtup", At(2026, 12, 19, 6, 0, 0), 2, 30, true, Start,
                Action::Nothing, nullptr},
        DueCase{"CatchUpEndedAlready", "2026-12-19 02:30 failed", At(2026, 12, 19, 9, 0, 0), 2, 30, true, Resume,
                Action::Nothing, nullptr},
        DueCase{"SwitchOnAfterDaysOff", "2026-12-16 02:30 succeeded", At(2026, 12, 19, 10, 0, 0), 2, 30, true,
                SwitchOn, Action::Adopt, "2026-12-19 02:30"},
        DueCase{"SwitchOnAfterTodaysRunKeepsItsOutcome", "2026-12-19 02:30 failed", At(2026, 12, 19, 10, 0, 0), 2, 30,
                true, SwitchOn, Action::Nothing, nullptr},
        DueCase{"SwitchOnDoesNotCatchUp", "2026-12-19 02:30 missed", At(2026, 12, 19, 10, 0, 0), 2, 30, true, SwitchOn,
                Action::Nothing, nullptr},
        DueCase{"ResumeAfterALongSleep", "2026-12-18 02:30 succeeded", At(2026, 12, 19, 7, 0, 0), 2, 30, false, Resume,
                Action::RecordMissed, "2026-12-19 02:30"},
        DueCase{"ClockSetForward", "2026-12-18 02:30 succeeded", At(2026, 12, 19, 9, 0, 0), 2, 30, true, ClockChange,
                Action::RecordMissedAndCatchUp, "2026-12-19 02:30"},
        DueCase{"JumpBetweenTicks", "2026-12-18 02:30 succeeded", At(2026, 12, 19, 6, 0, 0), 2, 30, false, Tick,
                Action::RecordMissed, "2026-12-19 02:30"},
        DueCase{"Midnight", "2026-12-18 00:00 succeeded", At(2026, 12, 19, 0, 1, 0), 0, 0, false, Start,
                Action::RecordMissed, "2026-12-19 00:00"},
        // A run whose end was never seen, the system started since: with catch-up its day is not done.
        DueCase{"CutOffWithCatchUp", "2026-12-19 02:30 started", At(2026, 12, 19, 9, 0, 0), 2, 30, true, Start,
                Action::CatchUp, "2026-12-19 02:30", false, true},
        DueCase{"CutOffCatchUpOfACatchUp", "2026-12-19 02:30 caughtup", At(2026, 12, 19, 9, 0, 0), 2, 30, true, Start,
                Action::CatchUp, "2026-12-19 02:30", false, true},
        DueCase{"CutOffWithoutCatchUp", "2026-12-19 02:30 started", At(2026, 12, 19, 9, 0, 0), 2, 30, false, Start,
                Action::Nothing, nullptr, false, true},
        DueCase{"CutOffAtSwitchOn", "2026-12-19 02:30 started", At(2026, 12, 19, 9, 0, 0), 2, 30, true, SwitchOn,
                Action::Nothing, nullptr, false, true},
        DueCase{"CutOffAndTheNextDayMissedToo", "2026-12-18 02:30 started", At(2026, 12, 19, 9, 0, 0), 2, 30, true,
                Start, Action::RecordMissedAndCatchUp, "2026-12-19 02:30", false, true},
        DueCase{"StartedNotCutOffCountsAsRun", "2026-12-19 02:30 started", At(2026, 12, 19, 9, 0, 0), 2, 30, true,
                Start, Action::Nothing, nullptr},
        DueCase{"LastMinuteOfTheDay", "2026-12-18 23:59 succeeded", At(2026, 12, 19, 23, 58, 0), 23, 59, false, Start,
                Action::Nothing, nullptr},
        DueCase{"YearEnd", "2026-12-31 02:30 succeeded", At(2027, 1, 1, 5, 0, 0), 2, 30, false, Resume,
                Action::RecordMissed, "2027-01-01 02:30"},
        DueCase{"LeapDay", "2028-02-28 02:30 succeeded", At(2028, 3, 1, 1, 0, 0), 2, 30, false, Start,
                Action::RecordMissed, "2028-02-29 02:30"}),
    [](const ::testing::TestParamInfo<DueCase>& info) { return std::string(info.param.name); });

// --- the watch, with the schedule, a store and the reports ---

// One run of the program, started with /auto HH:MM (and /catchup where this run was given it).
struct ProgramRun : Program {
  bool catchUp;
  ProgramRun(FakeClock& c, FakeLauncher& launcher, FakeStore& store, bool withCatchUp)
      : Program(c, launcher, store), catchUp(withCatchUp) {}
  void StartAuto(const LocalTime& t, int hour = 2, int minute = 30) {
    Start(t, CommandLine(hour, minute, catchUp));
  }
};

using Watch = WorkstationTest;

TEST_F(Watch, TheFirstStartAdoptsTheLastTimeQuietly) {
  ProgramRun run(clock, launcher, store, true);
  run.StartAuto(At(2026, 12, 19, 4, 30, 0));
  EXPECT_EQ("2026-12-19 02:30 adopted", store.text);
  EXPECT_TRUE(run.reporter.missed.empty());
  EXPECT_EQ(0, run.catchUpTimer.timersStarted);
  for (int m = 1; m <= 10; ++m) run.TickAt(At(2026, 12, 19, 4, 30 + m, 0));
  EXPECT_EQ(0u, Starts());
  // The next day runs at its minute as before.
  run.TickAt(At(2026, 12, 20, 2, 29, 30));
  run.TickAt(At(2026, 12, 20, 2, 30, 30));
  EXPECT_EQ(1u, Starts());
  EXPECT_EQ("2026-12-20 02:30 started", store.text);
}

// /auto with the time the boxes hold already (12:00, as every start begins): the start switches
// the daily backup on all the same, and looks for the day missed since.
TEST_F(Watch, TheStartWithTheBoxesOwnTimeLooksForTheMissedDayToo) {
  Seed("2026-12-18 12:00 succeeded");
  ProgramRun run(clock, launcher, store, true);
  run.StartAuto(At(2026, 12, 19, 13, 0, 0), 12, 0);
  ASSERT_EQ(1u, run.reporter.missed.size());
  EXPECT_EQ("2026-12-19 12:00", run.reporter.missed[0].day);
  EXPECT_TRUE(run.reporter.missed[0].catchUpPlanned);
  EXPECT_EQ("2026-12-19 12:00 missed", store.text);
  run.TimerFiresAt(At(2026, 12, 19, 13, 2, 0));
  EXPECT_EQ(std::vector<std::string>{"2026-12-19 12:00"}, run.reporter.caughtUp);
}

TEST_F(Watch, AForeignOrDamagedValueIsTakenAsNoRecord) {
  const char* const foreign[] = {"", "yesterday", "2026-12-18 02:30 ok", "2026-12-18 02:30", "2026-02-30 02:30 missed",
                                 "\xFF\xFE\x00", "2026-12-18 02:30 succeeded; del *.*"};
  for (const char* text : foreign) {
    FakeStore damaged;
    damaged.present = true;
    damaged.text = text;
    FakeLauncher noRuns;
    ProgramRun run(clock, noRuns, damaged, true);
    run.StartAuto(At(2026, 12, 19, 4, 30, 0));
    EXPECT_EQ("2026-12-19 02:30 adopted", damaged.text) << text;
    EXPECT_TRUE(run.reporter.missed.empty()) << text;
    EXPECT_FALSE(run.catchUpTimer.timerOn) << text;
    EXPECT_TRUE(noRuns.started.empty()) << text;
  }
}

TEST_F(Watch, AMissedDayWithoutCatchUpIsReportedOnceAndNeverRun) {
  Seed("2026-12-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, false);
  run.StartAuto(At(2026, 12, 19, 4, 30, 0));
  ASSERT_EQ(1u, run.reporter.missed.size());
  EXPECT_EQ("2026-12-19 02:30", run.reporter.missed[0].day);
  EXPECT_FALSE(run.reporter.missed[0].catchUpPlanned);
  EXPECT_EQ("2026-12-19 02:30 missed", store.text);
  EXPECT_FALSE(run.catchUpTimer.timerOn);
  // Resumes and clock changes the same day find nothing new.
  run.control.Resumed();
  run.control.ClockChanged();
  for (int m = 1; m <= 180; ++m) run.TickAt(FromSeconds(ToSeconds(At(2026, 12, 19, 4, 30, 0)) + m * 60));
  EXPECT_EQ(1u, run.reporter.missed.size());
  EXPECT_EQ(0u, Starts());
}

TEST_F(Watch, CatchUpRunsTheMissedDayOnceAfterTheDelayHoweverManyDays) {
  Seed("2026-12-16 02:30 succeeded");
  {
    ProgramRun run(clock, launcher, store, true);
    run.StartAuto(At(2026, 12, 19, 9, 0, 0));
    ASSERT_EQ(1u, run.reporter.missed.size());
    EXPECT_TRUE(run.reporter.missed[0].catchUpPlanned);
    EXPECT_TRUE(run.catchUpTimer.timerOn);
    EXPECT_EQ(0u, Starts());  // not before the delay
    // A resume during the delay plans nothing more.
    run.control.Resumed();
    EXPECT_EQ(1, run.catchUpTimer.timersStarted);
    EXPECT_EQ(1u, run.reporter.missed.size());

    run.TimerFiresAt(At(2026, 12, 19, 9, 2, 0));
    ASSERT_EQ(1u, Starts());
    EXPECT_EQ("cmd.exe /c autoexpdata.cmd", launcher.started[0].commandLine);
    EXPECT_EQ(ShowMode::Hidden, launcher.started[0].mode);
    EXPECT_EQ(std::vector<std::string>{"2026-12-19 02:30"}, run.reporter.caughtUp);
    EXPECT_EQ("2026-12-19 02:30 caughtup", store.text);
    EXPECT_FALSE(run.catchUpTimer.timerOn);

    run.control.CatchUpTimerFired();  // a stray timer message
    run.control.Resumed();
    run.control.ClockChanged();
    run.control.RunEnded(1, 0, 600);  // the catch-up run's end
    EXPECT_EQ(1u, Starts());
    EXPECT_EQ("2026-12-19 02:30 succeeded", store.text);
    // The clock set back below the minute caught up: the tick does not run that day again.
    run.TickAt(At(2026, 12, 19, 2, 20, 0));
    run.TickAt(At(2026, 12, 19, 2, 29, 30));
    run.TickAt(At(2026, 12, 19, 2, 30, 30));
    EXPECT_EQ(1u, Starts());
  }
  // Started again the same day: nothing to catch up.
  ProgramRun again(clock, launcher, store, true);
  again.StartAuto(At(2026, 12, 19, 11, 0, 0));
  EXPECT_TRUE(again.reporter.missed.empty());
  EXPECT_FALSE(again.catchUpTimer.timerOn);
  EXPECT_EQ(1u, Starts());
}

TEST_F(Watch, AMissedDayLeftByAnEarlierStartIsCaughtUpWhenCatchUpIsOn) {
  Seed("2026-12-18 02:30 succeeded");
  {
    ProgramRun run(clock, launcher, store, true);
    run.StartAuto(At(2026, 12, 19, 4, 30, 0));
    ASSERT_EQ("2026-12-19 02:30 missed", store.text);
  }  // ended before the delay was over
  ProgramRun again(clock, launcher, store, true);
  again.StartAuto(At(2026, 12, 19, 4, 31, 0));
  EXPECT_TRUE(again.reporter.missed.empty());  // reported already
  again.TimerFiresAt(At(2026, 12, 19, 4, 33, 0));
  EXPECT_EQ(1u, Starts());
  EXPECT_EQ("2026-12-19 02:30 caughtup", store.text);
}

TEST_F(Watch, ADailyMinuteDuringTheDelayReplacesTheCatchUp) {
  Seed("2026-12-16 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  run.StartAuto(At(2026, 12, 19, 2, 29, 10));
  ASSERT_EQ(1u, run.reporter.missed.size());
  EXPECT_EQ("2026-12-18 02:30", run.reporter.missed[0].day);
  run.TickAt(At(2026, 12, 19, 2, 30, 10));
  ASSERT_EQ(1u, Starts());
  run.TimerFiresAt(At(2026, 12, 19, 2, 31, 10));
  EXPECT_EQ(1u, Starts());
  EXPECT_TRUE(run.reporter.caughtUp.empty());
  EXPECT_EQ("2026-12-19 02:30 started", store.text);
}

TEST_F(Watch, SwitchingOffDropsThePendingCatchUp) {
  Seed("2026-12-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  run.StartAuto(At(2026, 12, 19, 4, 30, 0));
  ASSERT_TRUE(run.catchUpTimer.timerOn);
  run.control.Toggle();
  EXPECT_FALSE(run.catchUpTimer.timerOn);
  run.control.CatchUpTimerFired();  // one already queued
  EXPECT_EQ(0u, Starts());
  // Nothing of the schedule is written while off: neither a resume nor a clock change. The end of
  // a daily run that went on past the switch-off is that run's, and kept.
  run.control.Toggle();
  for (int m = 1; m <= 22 * 60 + 1; ++m) run.TickAt(FromSeconds(ToSeconds(At(2026, 12, 19, 4, 30, 0)) + m * 60));
  ASSERT_EQ(1u, Starts());
  ASSERT_EQ("2026-12-20 02:30 started", store.text);
  run.control.Toggle();
  const int saves = store.saves;
  run.control.Resumed();
  run.control.ClockChanged();
  EXPECT_EQ(saves, store.saves);
  EXPECT_EQ("2026-12-20 02:30 started", store.text);
  run.control.RunEnded(1, 3, 600);
  EXPECT_EQ("2026-12-20 02:30 failed", store.text);
  EXPECT_EQ("", store.going);
}

TEST_F(Watch, ARefusedTimerReportsTheMissedDayWithoutCatchUp) {
  Seed("2026-12-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  run.catchUpTimer.refuseTimer = true;
  run.StartAuto(At(2026, 12, 19, 4, 30, 0));
  ASSERT_EQ(1u, run.reporter.missed.size());
  EXPECT_FALSE(run.reporter.missed[0].catchUpPlanned);
  // Nothing waits: a timer message that came all the same runs nothing.
  run.TickAt(At(2026, 12, 19, 4, 31, 0));
  run.control.CatchUpTimerFired();
  EXPECT_EQ(0u, Starts());
}

TEST_F(Watch, ALongCatchUpEndingAfterTheNextDailyMinuteKeepsThatMinute) {
  Seed("2026-12-18 05:00 succeeded");
  ProgramRun run(clock, launcher, store, true);
  run.StartAuto(At(2026, 12, 20, 0, 10, 0), 5, 0);
  run.TimerFiresAt(At(2026, 12, 20, 0, 12, 0));
  ASSERT_EQ("2026-12-19 05:00 caughtup", store.text);
  // The catch-up runs on past the next daily minute, 4 h 48 min after its start: skipped.
  launcher.going = {1};
  for (int m = 0; m <= 24 * 60; ++m) run.TickAt(FromSeconds(ToSeconds(At(2026, 12, 20, 0, 12, 30)) + m * 60));
  ASSERT_EQ("2026-12-20 05:00 skipped", store.text);
  run.control.RunEnded(1, 0, 86400);
  EXPECT_EQ("2026-12-20 05:00 skipped", store.text);
  run.control.Resumed();
  EXPECT_EQ(1u, run.reporter.missed.size());
}

TEST_F(Watch, ASwitchOnByHandAdoptsTheDaysItWasOff) {
  Seed("2026-12-10 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  run.view.hour = "02";
  run.view.minute = "30";
  clock.Set(At(2026, 12, 19, 9, 0, 0));
  run.control.Toggle();
  EXPECT_EQ("2026-12-19 02:30 adopted", store.text);
  EXPECT_TRUE(run.reporter.missed.empty());
  EXPECT_FALSE(run.catchUpTimer.timerOn);
}

TEST_F(Watch, ALongSleepOverTheMinuteIsMissedAShortOneRunsByTheTick) {
  Seed("2026-12-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, false);
  run.StartAuto(At(2026, 12, 19, 0, 50, 0));
  run.TickAt(At(2026, 12, 19, 0, 51, 0));
  EXPECT_TRUE(run.reporter.missed.empty());
  // Asleep 01:00 to 05:00: the tick's readings are too far apart to catch up.
  run.TickAt(At(2026, 12, 19, 5, 0, 0));
  EXPECT_EQ(0u, Starts());
  ASSERT_EQ(1u, run.reporter.missed.size());
  EXPECT_EQ("2026-12-19 02:30", run.reporter.missed[0].day);
  run.control.Resumed();  // the resume message after the tick
  EXPECT_EQ(1u, run.reporter.missed.size());

  // The next night: asleep 01:00 to 02:45, under three hours: the tick runs it, nothing is missed.
  run.TickAt(At(2026, 12, 20, 1, 0, 0));
  run.TickAt(At(2026, 12, 20, 2, 45, 0));
  run.control.Resumed();
  EXPECT_EQ(1u, Starts());
  EXPECT_EQ(1u, run.reporter.missed.size());
  EXPECT_EQ("2026-12-20 02:30 started", store.text);
}

TEST_F(Watch, AClockSetBackBetweenTicksReportsNothing) {
  Seed("2026-12-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  run.StartAuto(At(2026, 12, 19, 2, 29, 30));
  run.TickAt(At(2026, 12, 19, 2, 30, 30));
  ASSERT_EQ(1u, Starts());
  run.TickAt(At(2026, 12, 18, 23, 0, 0));  // set back
  run.control.ClockChanged();
  for (int m = 0; m <= 240; ++m) run.TickAt(FromSeconds(ToSeconds(At(2026, 12, 18, 23, 1, 0)) + m * 60));
  EXPECT_EQ(1u, Starts());
  EXPECT_TRUE(run.reporter.missed.empty());
  EXPECT_FALSE(run.catchUpTimer.timerOn);
}

TEST_F(Watch, AClockSetBackBeforeARestartNeverRunsTheDayTwice) {
  Seed("2026-12-19 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  // Started again after today's run, the clock then set back below the minute.
  run.StartAuto(At(2026, 12, 19, 2, 20, 0));
  run.TickAt(At(2026, 12, 19, 2, 29, 30));
  run.TickAt(At(2026, 12, 19, 2, 30, 30));
  EXPECT_EQ(0u, Starts());
  EXPECT_TRUE(run.reporter.missed.empty());
  EXPECT_EQ("2026-12-19 02:30 succeeded", store.text);
  // The next day runs.
  for (int m = 0; m <= 24 * 60; ++m) run.TickAt(FromSeconds(ToSeconds(At(2026, 12, 19, 2, 31, 0)) + m * 60));
  EXPECT_EQ(1u, Starts());
}

TEST_F(Watch, AWorkingFolderThatCannotBeReadIsKeptAsAStartTheSystemRefused) {
  Seed("2026-12-18 02:30 succeeded");
  launcher.folderUnreadable = 5;
  ProgramRun run(clock, launcher, store, true);
  run.StartAuto(At(2026, 12, 19, 2, 20, 0));
  run.TickAt(At(2026, 12, 19, 2, 29, 30));
  run.TickAt(At(2026, 12, 19, 2, 30, 30));
  EXPECT_EQ("2026-12-19 02:30 notstarted", store.text);
  // Handled: neither missed nor run again by a later start that day.
  launcher.folderUnreadable = 0;
  ProgramRun again(clock, launcher, store, true);
  again.StartAuto(At(2026, 12, 19, 4, 0, 0));
  again.TickAt(At(2026, 12, 19, 4, 1, 0));
  EXPECT_TRUE(again.reporter.missed.empty());
  EXPECT_EQ(0u, Starts());
}

TEST_F(Watch, AMissedDayIsNoStartTheTickMustAvoidAfterAClockSetBack) {
  // The tick's own clock-back rule still runs a day that never ran.
  Seed("2026-12-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, false);
  run.StartAuto(At(2026, 12, 19, 4, 30, 0));
  ASSERT_EQ("2026-12-19 02:30 missed", store.text);
  run.TickAt(At(2026, 12, 19, 2, 20, 0));  // set back
  run.TickAt(At(2026, 12, 19, 2, 29, 30));
  run.TickAt(At(2026, 12, 19, 2, 30, 30));
  EXPECT_EQ(1u, Starts());
  EXPECT_EQ("2026-12-19 02:30 started", store.text);
}

TEST_F(Watch, TwoNightsMissedInOneRunAreEachCaughtUpOnceTwoMinutesAfterTheyWereNoticed) {
  EXPECT_EQ(120, backup::CatchUpDelaySeconds);
  Seed("2026-12-17 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  // The first night: found at the start, 09:00:00; caught up at 09:02:00.
  run.StartAuto(At(2026, 12, 18, 9, 0, 0));
  ASSERT_EQ(1u, run.reporter.missed.size());
  EXPECT_EQ("2026-12-18 02:30", run.reporter.missed[0].day);
  EXPECT_EQ("2026-12-18 09:00", Minute(run.catchUpTimer.timerStartedAt));
  run.TickAt(At(2026, 12, 18, 9, 1, 0));
  run.TimerFiresAt(At(2026, 12, 18, 9, 2, 0));
  ASSERT_EQ(1u, Starts());
  run.control.RunEnded(1, 0, 600);
  EXPECT_EQ("2026-12-18 02:30 succeeded", store.text);
  // Ticks on time until 01:00 the next night, then asleep until 05:00:00.
  for (int m = 3; m <= 16 * 60; ++m) run.TickAt(FromSeconds(ToSeconds(At(2026, 12, 18, 9, 0, 0)) + m * 60));
  run.TickAt(At(2026, 12, 19, 5, 0, 0));
  run.control.Resumed();
  ASSERT_EQ(2u, run.reporter.missed.size());
  EXPECT_EQ("2026-12-19 02:30", run.reporter.missed[1].day);
  EXPECT_TRUE(run.reporter.missed[1].catchUpPlanned);
  EXPECT_EQ("2026-12-19 05:00", Minute(run.catchUpTimer.timerStartedAt));
  EXPECT_EQ(1u, Starts());
  run.TickAt(At(2026, 12, 19, 5, 1, 0));
  run.TimerFiresAt(At(2026, 12, 19, 5, 2, 0));
  ASSERT_EQ(2u, Starts());
  run.control.RunEnded(2, 0, 600);
  // Neither runs again: later looks, ticks and stray timer messages.
  for (int m = 3; m <= 120; ++m) run.TickAt(FromSeconds(ToSeconds(At(2026, 12, 19, 5, 0, 0)) + m * 60));
  run.control.Resumed();
  run.control.CatchUpTimerFired();
  EXPECT_EQ(2u, Starts());
  EXPECT_EQ((std::vector<std::string>{"2026-12-18 02:30", "2026-12-19 02:30"}), run.reporter.caughtUp);
  // Each started 120 s after it was noticed, as its record says.
  std::vector<std::string> caughtUpAt;
  for (const backup::RunRecord& r : run.reporter.records) {
    if (r.outcome == backup::Outcome::CaughtUp) caughtUpAt.push_back(backup::EventTime(r.started));
  }
  EXPECT_EQ((std::vector<std::string>{"2026-12-18 09:02:00", "2026-12-19 05:02:00"}), caughtUpAt);
  EXPECT_EQ(2, run.catchUpTimer.timersStarted);
}

TEST_F(Watch, ACatchUpStillGoingAtTheNextDailyMinuteThenStuckKeepsThatMinuteSkipped) {
  Seed("2026-12-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  run.StartAuto(At(2026, 12, 19, 21, 58, 0));
  run.TimerFiresAt(At(2026, 12, 19, 22, 0, 0));
  ASSERT_EQ("2026-12-19 02:30 caughtup", store.text);
  launcher.going = {1};
  // 02:30 the next day: skipped, the catch-up still going; 04:00:00 is six hours of it.
  for (int m = 0; m < 6 * 60; ++m) run.TickAt(FromSeconds(ToSeconds(At(2026, 12, 19, 22, 0, 30)) + m * 60));
  ASSERT_EQ("2026-12-20 02:30 skipped", store.text);
  const std::size_t before = run.reporter.records.size();
  run.TickAt(At(2026, 12, 20, 4, 0, 0));
  ASSERT_EQ(before + 1, run.reporter.records.size());
  const backup::RunRecord& stuck = run.reporter.records.back();
  EXPECT_EQ(backup::Outcome::PossiblyStuck, stuck.outcome);
  EXPECT_EQ(backup::Trigger::CatchUp, stuck.trigger);
  EXPECT_EQ(21600, stuck.seconds);
  EXPECT_EQ("2026-12-20 02:30 skipped", store.text);
  run.control.Resumed();
  EXPECT_EQ(before + 1, run.reporter.records.size());
  EXPECT_EQ(1u, run.reporter.missed.size());
  EXPECT_EQ(1, run.catchUpTimer.timersStarted);
  EXPECT_EQ("2026-12-20 02:30 skipped", store.text);
}

TEST_F(Watch, ACatchUpWhileAnotherDailyRunHoldsTheObjectIsReportedSkippedAsACatchUp) {
  Seed("2026-12-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  run.StartAuto(At(2026, 12, 19, 2, 29, 30));
  run.TickAt(At(2026, 12, 19, 2, 30, 30));
  ASSERT_EQ(1u, Starts());
  // The next night asleep from 01:00 to 05:00; meanwhile another session's daily run took the
  // machine-wide object, first seen by the tick at 05:00.
  for (int m = 1; m <= 22 * 60 + 29; ++m) run.TickAt(FromSeconds(ToSeconds(At(2026, 12, 19, 2, 30, 30)) + m * 60));
  launcher.heldElsewhere = true;
  run.TickAt(At(2026, 12, 20, 5, 0, 0));
  ASSERT_EQ(1u, run.reporter.missed.size());
  run.TimerFiresAt(At(2026, 12, 20, 5, 2, 0));
  EXPECT_EQ(1u, Starts());
  const backup::RunRecord& skipped = run.reporter.records.back();
  EXPECT_EQ(backup::Outcome::Skipped, skipped.outcome);
  EXPECT_EQ(backup::Trigger::CatchUp, skipped.trigger);
  EXPECT_EQ("catchup", backup::EventFor(skipped).strings[1]);
  EXPECT_EQ("2026-12-20 02:30 skipped", store.text);
}

TEST_F(Watch, ARestartWithAStoredMissedDayAndTheClockSetBackBelowItsMinuteRunsThatDay) {
  for (bool catchUp : {false, true}) {
    FakeStore kept;
    kept.present = true;
    kept.text = "2026-12-19 02:30 missed";
    FakeLauncher runs;
    ProgramRun run(clock, runs, kept, catchUp);
    run.StartAuto(At(2026, 12, 19, 2, 20, 0));
    EXPECT_TRUE(run.reporter.missed.empty());
    run.TickAt(At(2026, 12, 19, 2, 29, 30));
    EXPECT_TRUE(runs.started.empty());
    run.TickAt(At(2026, 12, 19, 2, 30, 30));
    EXPECT_EQ(1u, runs.started.size()) << catchUp;
    EXPECT_EQ("2026-12-19 02:30 started", kept.text);
    run.TimerFiresAt(At(2026, 12, 19, 2, 32, 0));
    EXPECT_EQ(1u, runs.started.size()) << catchUp;
  }
}

TEST_F(Watch, AStoredDayAfterTodayIsReportedOnceAndMissedDaysAreFoundAgain) {
  Seed("2099-01-01 02:30 succeeded");
  {
    ProgramRun run(clock, launcher, store, true);
    run.StartAuto(At(2026, 12, 19, 4, 30, 0));
    EXPECT_EQ(std::vector<std::string>{"2099-01-01 02:30"}, run.reporter.future);
    EXPECT_EQ("2026-12-19 02:30 adopted", store.text);
    EXPECT_TRUE(run.reporter.missed.empty());
    run.control.Resumed();
    run.control.ClockChanged();
    EXPECT_EQ(1u, run.reporter.future.size());
    EXPECT_EQ(0u, Starts());
    // The next daily time runs at its minute.
    for (int m = 1; m <= 22 * 60 + 1; ++m) run.TickAt(FromSeconds(ToSeconds(At(2026, 12, 19, 4, 30, 0)) + m * 60));
    EXPECT_EQ(1u, Starts());
    EXPECT_EQ("2026-12-20 02:30 started", store.text);
  }
  // Not reported by the next start; the day after, asleep over the minute, is found missed.
  ProgramRun again(clock, launcher, store, true);
  again.StartAuto(At(2026, 12, 20, 23, 0, 0));
  EXPECT_TRUE(again.reporter.future.empty());
  again.TickAt(At(2026, 12, 21, 1, 0, 0));
  again.TickAt(At(2026, 12, 21, 5, 0, 0));
  ASSERT_EQ(1u, again.reporter.missed.size());
  EXPECT_EQ("2026-12-21 02:30", again.reporter.missed[0].day);
  again.TimerFiresAt(At(2026, 12, 21, 5, 2, 0));
  EXPECT_EQ(2u, Starts());
}

TEST_F(Watch, AClockThatStoodAheadAndIsCorrectedFindsMissedDaysAgain) {
  Seed("2027-06-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  // Half a year ahead by mistake while the program runs: that day's run goes as usual.
  run.StartAuto(At(2027, 6, 19, 2, 29, 30));
  run.TickAt(At(2027, 6, 19, 2, 30, 30));
  ASSERT_EQ(1u, Starts());
  run.control.RunEnded(1, 0, 60);
  ASSERT_EQ("2027-06-19 02:30 succeeded", store.text);
  // Corrected: WM_TIMECHANGE gives a tick, then a look.
  run.TickAt(At(2026, 12, 19, 10, 0, 0));
  run.control.ClockChanged();
  EXPECT_EQ(std::vector<std::string>{"2027-06-19 02:30"}, run.reporter.future);
  EXPECT_EQ("2026-12-19 02:30 adopted", store.text);
  EXPECT_TRUE(run.reporter.missed.empty());
  // The next night asleep over the minute: missed, and caught up.
  for (int m = 1; m <= 15 * 60; ++m) run.TickAt(FromSeconds(ToSeconds(At(2026, 12, 19, 10, 0, 0)) + m * 60));
  run.TickAt(At(2026, 12, 20, 5, 0, 0));
  ASSERT_EQ(1u, run.reporter.missed.size());
  EXPECT_EQ("2026-12-20 02:30", run.reporter.missed[0].day);
  run.TimerFiresAt(At(2026, 12, 20, 5, 2, 0));
  EXPECT_EQ(2u, Starts());
  EXPECT_EQ(1u, run.reporter.future.size());
}

// The missed day's minute met again, the clock moved back into it: it runs then, and the
// catch-up's timer that was waiting runs nothing more, whether that run has ended or not.
TEST_F(Watch, AMissedMinuteTheClockIsMovedBackIntoRunsOnceAndTheWaitingCatchUpNothing) {
  enum class Reading { Tick, Resume, ClockChange };
  for (Reading reading : {Reading::Tick, Reading::Resume, Reading::ClockChange}) {
    for (bool endedFirst : {false, true}) {
      FakeStore kept;
      kept.present = true;
      kept.text = "2026-12-18 02:30 succeeded";
      FakeLauncher runs;
      ProgramRun run(clock, runs, kept, true);
      run.StartAuto(At(2026, 12, 19, 4, 30, 0));
      ASSERT_EQ(1u, run.reporter.missed.size());
      ASSERT_TRUE(run.catchUpTimer.timerOn);
      clock.Set(At(2026, 12, 19, 2, 30, 20));
      if (reading == Reading::Tick) run.control.Tick();
      if (reading == Reading::Resume) run.control.Resumed();
      if (reading == Reading::ClockChange) run.control.ClockChanged();
      ASSERT_EQ(1u, runs.started.size()) << static_cast<int>(reading);
      EXPECT_EQ("2026-12-19 02:30 started", kept.text);
      if (endedFirst) run.control.RunEnded(1, 0, 20);
      run.TimerFiresAt(At(2026, 12, 19, 2, 32, 0));  // 120 s after the start, by the clock moved back
      EXPECT_EQ(1u, runs.started.size()) << static_cast<int>(reading) << " " << endedFirst;
      EXPECT_TRUE(run.reporter.caughtUp.empty());
      EXPECT_EQ(endedFirst ? "2026-12-19 02:30 succeeded" : "2026-12-19 02:30 started", kept.text);
    }
  }
}

// The clock stood a day ahead (that day's minute started a run), then is corrected back into
// today's minute, which had run already: the record lying ahead is reported once, however many
// looks follow, today's minute is not run again, and the end of the run of the day ahead does
// not put the record after today again.
TEST_F(Watch, ARecordAheadSeenInsideAMinuteThatRanIsReportedOnce) {
  Seed("2026-12-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  run.StartAuto(At(2026, 12, 19, 2, 29, 30));
  run.TickAt(At(2026, 12, 19, 2, 30, 5));
  run.control.RunEnded(1, 0, 20);
  ASSERT_EQ("2026-12-19 02:30 succeeded", store.text);
  clock.Set(At(2026, 12, 20, 2, 30, 10));
  run.control.ClockChanged();
  ASSERT_EQ(2u, Starts());
  ASSERT_EQ("2026-12-20 02:30 started", store.text);

  clock.Set(At(2026, 12, 19, 2, 30, 40));
  run.control.ClockChanged();  // a tick (readings apart) and a look
  clock.Set(At(2026, 12, 19, 2, 30, 50));
  run.control.Resumed();
  EXPECT_EQ(std::vector<std::string>{"2026-12-20 02:30"}, run.reporter.future);
  EXPECT_EQ(2u, Starts());
  EXPECT_EQ("2026-12-19 02:30 adopted", store.text);
  // The run of the day ahead ends.
  run.control.RunEnded(2, 0, 40);
  EXPECT_EQ("2026-12-19 02:30 adopted", store.text);
  EXPECT_EQ("", store.going);
  run.TickAt(At(2026, 12, 19, 2, 31, 50));
  run.control.Resumed();
  run.control.ClockChanged();
  EXPECT_EQ(1u, run.reporter.future.size());
  EXPECT_EQ(2u, Starts());
  EXPECT_TRUE(run.reporter.missed.empty());
}

// --- a run whose end the program never saw ---

struct CutOffCase {
  const char* name;
  bool stillGoing;     // its interpreter is still there (the program was ended or killed)
  bool sameCreation;   // the process of that id is the same one (not a reused id)
  bool restarted;      // the system started again since the run did
  bool catchUp;
  bool followed;       // followed again, its end then reported as a run's
  bool systemRestarted;  // reported unknown with the system's restart named
  bool caughtUp;       // the day run again after the catch-up delay
  bool catchUpRun = false;  // the run cut off was the missed day's catch-up (1203), not the daily minute's
};

void PrintTo(const CutOffCase& c, std::ostream* os) { *os << c.name; }

class CutOff : public Watch, public ::testing::WithParamInterface<CutOffCase> {};

TEST_P(CutOff, IsReportedOnceByTheNextStart) {
  const CutOffCase& c = GetParam();
  Seed("2026-12-18 02:30 succeeded");
  {
    ProgramRun first(clock, launcher, store, c.catchUp || c.catchUpRun);
    first.control.Recover();
    if (c.catchUpRun) {
      // Started a minute after it: missed, and caught up two minutes later.
      first.StartAuto(At(2026, 12, 19, 2, 31, 0));
      first.TimerFiresAt(At(2026, 12, 19, 2, 33, 0));
    } else {
      first.StartAuto(At(2026, 12, 19, 2, 29, 30));
      first.TickAt(At(2026, 12, 19, 2, 30, 30));
    }
    ASSERT_EQ(1u, Starts());
    ASSERT_EQ(c.catchUpRun ? "2026-12-19 02:30 caughtup" : "2026-12-19 02:30 started", store.text);
    ASSERT_EQ(std::string("1001 133000000000000001 2026-12-19 02:30 ") + (c.catchUpRun ? "catchup" : "daily"),
              store.going);
  }  // ended with 退出, killed, or the machine went down, while its run went
  if (c.stillGoing) launcher.earlier = {{1001, c.sameCreation ? 133000000000000001ull : 133000000000009999ull, 3600}};
  launcher.restartedSince = c.restarted;

  ProgramRun second(clock, launcher, store, c.catchUp);
  clock.Set(At(2026, 12, 19, 3, 30, 30));
  second.control.Recover();
  second.StartAuto(At(2026, 12, 19, 3, 30, 30));
  std::vector<backup::RunRecord> unknown;
  for (const backup::RunRecord& r : second.reporter.records) {
    if (r.outcome == backup::Outcome::ResultUnknown) unknown.push_back(r);
  }
  EXPECT_TRUE(second.reporter.missed.empty());
  if (c.followed) {
    EXPECT_TRUE(unknown.empty());
    ASSERT_EQ(1u, launcher.followedAgain.size());
    // Followed: its end, with its exit code, as any daily run's.
    second.clock.Set(At(2026, 12, 19, 3, 40, 0));
    second.control.RunEnded(launcher.followedAgain[0], 3, 4170);
    ASSERT_FALSE(second.reporter.records.empty());
    const backup::RunRecord& ended = second.reporter.records.back();
    EXPECT_EQ(backup::Outcome::Failed, ended.outcome);
    EXPECT_EQ(3u, ended.exitCode);
    EXPECT_EQ(1001u, ended.processId);
    EXPECT_EQ(c.catchUpRun ? "catchup" : "daily", backup::EventFor(ended).strings[1]);
    EXPECT_EQ("2026-12-19 02:30:30", backup::EventTime(ended.started));  // an hour before the start
    EXPECT_EQ("2026-12-19 02:30 failed", store.text);
    EXPECT_EQ("", store.going);
  } else {
    ASSERT_EQ(1u, unknown.size());
    EXPECT_EQ(1001u, unknown[0].processId);
    EXPECT_EQ("2026-12-19 02:30", Minute(unknown[0].scheduled));
    EXPECT_EQ(c.systemRestarted, unknown[0].systemRestarted);
    const backup::Event event = backup::EventFor(unknown[0]);
    EXPECT_EQ(1204u, event.id);
    EXPECT_EQ(c.catchUpRun ? "catchup" : "daily", event.strings[1]);
    EXPECT_EQ(c.systemRestarted ? "system-restarted" : "-", event.strings[10]);
    EXPECT_NE(std::string::npos, backup::TipText(unknown[0]).find("结果未知"));
    EXPECT_EQ("", store.going);
    EXPECT_TRUE(launcher.followedAgain.empty());
  }
  second.TimerFiresAt(At(2026, 12, 19, 3, 32, 30));
  EXPECT_EQ(c.caughtUp ? 2u : 1u, Starts());
  // A resume and a clock change later that day catch nothing up again, while a catch-up goes
  // and after its end.
  auto looksAgain = [&](const LocalTime& at) {
    second.clock.Set(at);
    second.control.Resumed();
    second.control.ClockChanged();
    second.TimerFiresAt(FromSeconds(ToSeconds(at) + 120));
  };
  looksAgain(At(2026, 12, 19, 3, 50, 0));
  EXPECT_EQ(c.caughtUp ? 2u : 1u, Starts());
  if (c.caughtUp) {
    EXPECT_EQ(std::vector<std::string>{"2026-12-19 02:30"}, second.reporter.caughtUp);
    EXPECT_EQ("2026-12-19 02:30 caughtup", store.text);
    second.control.RunEnded(launcher.nextRun - 1, 0, 60);  // the catch-up's end, seen
    EXPECT_EQ("2026-12-19 02:30 succeeded", store.text);
  }
  looksAgain(At(2026, 12, 19, 3, 55, 0));
  EXPECT_EQ(c.caughtUp ? 2u : 1u, Starts());
  EXPECT_TRUE(second.reporter.missed.empty());

  // The start after that reports nothing of it again, and runs nothing.
  const std::size_t startsBefore = Starts();
  launcher.earlier.clear();
  ProgramRun third(clock, launcher, store, c.catchUp);
  third.control.Recover();
  third.StartAuto(At(2026, 12, 19, 4, 0, 0));
  third.TimerFiresAt(At(2026, 12, 19, 4, 2, 0));
  for (const backup::RunRecord& r : third.reporter.records) EXPECT_NE(backup::Outcome::ResultUnknown, r.outcome);
  EXPECT_TRUE(third.reporter.missed.empty());
  EXPECT_EQ(startsBefore, Starts());
}

INSTANTIATE_TEST_SUITE_P(
    MissedDays, CutOff,
    ::testing::Values(
        // name, still going, same creation, restarted, catch-up -> followed, system restarted, caught up
        CutOffCase{"EndedOrKilledRunStillGoing", true, true, false, true, true, false, false},
        CutOffCase{"EndedOrKilledRunEndedMeanwhile", false, true, false, true, false, false, false},
        CutOffCase{"ItsProcessIdNowAnotherProgram", true, false, false, true, false, false, false},
        CutOffCase{"MachineWentDownWithCatchUp", false, true, true, true, false, true, true},
        CutOffCase{"MachineWentDownWithoutCatchUp", false, true, true, false, false, true, false},
        // The same for a missed day's catch-up run: LastDailyRun names it too.
        CutOffCase{"CatchUpRunStillGoing", true, true, false, true, true, false, false, true},
        CutOffCase{"CatchUpRunEndedMeanwhile", false, true, false, true, false, false, false, true},
        CutOffCase{"CatchUpRunMachineWentDown", false, true, true, true, false, true, true, true}),
    [](const ::testing::TestParamInfo<CutOffCase>& info) { return std::string(info.param.name); });

TEST_F(Watch, AFollowedAgainRunIsStuckFromItsOwnStartAndTheNextDailyMinuteStartsBesideIt) {
  Seed("2026-12-19 02:30 started");
  store.going = "1001 133000000000000001 2026-12-19 02:30 daily";
  launcher.earlier = {{1001, 133000000000000001ull, 600}};
  ProgramRun run(clock, launcher, store, false);
  clock.Set(At(2026, 12, 19, 2, 40, 30));
  run.control.Recover();
  run.StartAuto(At(2026, 12, 19, 2, 40, 30));
  ASSERT_EQ(1u, launcher.followedAgain.size());
  launcher.going = {launcher.followedAgain[0]};
  launcher.heldElsewhere = true;  // its interpreter keeps the machine-wide object it inherited
  // Six hours after its start (10 min before the start of this copy) it is reported as possibly
  // stuck; still going at the next daily minute, a day on, that minute starts beside it.
  for (int m = 1; m <= 23 * 60 + 50; ++m) run.TickAt(FromSeconds(ToSeconds(At(2026, 12, 19, 2, 40, 30)) + m * 60));
  EXPECT_EQ(1u, Starts());
  EXPECT_EQ("2026-12-20 02:30 started", store.text);
  EXPECT_EQ("1002 133000000000000002 2026-12-20 02:30 daily", store.going);
  std::vector<backup::RunRecord> stuck;
  for (const backup::RunRecord& r : run.reporter.records) {
    if (r.outcome == backup::Outcome::PossiblyStuck) stuck.push_back(r);
  }
  ASSERT_EQ(1u, stuck.size());
  EXPECT_EQ(21600, stuck[0].seconds);
  EXPECT_EQ("2026-12-19 02:30:30", backup::EventTime(stuck[0].started));
  EXPECT_EQ(1001u, stuck[0].processId);
  ASSERT_FALSE(run.reporter.records.empty());
  EXPECT_EQ(backup::Outcome::Running, run.reporter.records.back().outcome);
  EXPECT_TRUE(run.reporter.records.back().lockOverridden);
}

// A daily run that goes on after the daily backup went off, or that a start without it found
// going: its stuck report six hours after its start and its end are still that day's, kept in
// LastDaily, and its LastDailyRun emptied at its end. The minute timer ticks on for it meanwhile.
enum class OffBy { Operator, PolicyOff, PolicyRemoved, PlainRestart };

struct OffCase {
  const char* name;
  OffBy by;
};

void PrintTo(const OffCase& c, std::ostream* os) { *os << c.name; }

class EndWhileOff : public Watch, public ::testing::WithParamInterface<OffCase> {};

TEST_P(EndWhileOff, IsKeptAndItsStuckReportComes) {
  const OffCase& c = GetParam();
  Seed("2026-12-18 02:30 succeeded");
  const bool byPolicy = c.by == OffBy::PolicyOff || c.by == OffBy::PolicyRemoved;
  std::unique_ptr<ProgramRun> run(new ProgramRun(clock, launcher, store, false));
  clock.Set(At(2026, 12, 19, 2, 29, 30));
  run->control.Recover();
  backup::DailySetting own;
  if (!byPolicy) {
    own.on = true;
    own.time = {2, 30};
    own.origin = backup::DailySetting::Origin::CommandLine;
  }
  run->control.Start(own, byPolicy ? AutoTime("02:30") : backup::PolicyReading());
  run->TickAt(At(2026, 12, 19, 2, 30, 30));
  ASSERT_EQ(1u, Starts());
  ASSERT_EQ("1001 133000000000000001 2026-12-19 02:30 daily", store.going);
  std::uint32_t going = 1;
  launcher.going = {going};
  clock.Set(At(2026, 12, 19, 2, 31, 30));
  switch (c.by) {
    case OffBy::Operator: run->control.Toggle(); break;
    case OffBy::PolicyOff: run->control.PolicyChanged(AutoTime("off")); break;
    case OffBy::PolicyRemoved: run->control.PolicyChanged(backup::PolicyReading()); break;
    case OffBy::PlainRestart:
      // Ended (退出, or killed), then started without /auto: the same process found again.
      run.reset();
      launcher.going.clear();
      launcher.earlier = {{1001, 133000000000000001ull, 60}};
      run.reset(new ProgramRun(clock, launcher, store, false));
      run->control.Recover();
      run->control.Start(backup::DailySetting(), backup::PolicyReading());
      ASSERT_EQ(1u, launcher.followedAgain.size());
      going = launcher.followedAgain[0];
      launcher.going = {going};
      break;
  }
  ASSERT_FALSE(run->On());
  EXPECT_TRUE(run->view.timerEnabled) << "the minute timer goes on for the run";
  EXPECT_EQ("2026-12-19 02:30 started", store.text);

  // The minute timer's ticks, while it is enabled: 08:29:30 is under six hours, 08:30:30 is six.
  auto tickAt = [&](const LocalTime& t) {
    clock.Set(t);
    if (run->view.timerEnabled) run->control.Tick();
  };
  for (int m = 0; m < 6 * 60 - 2; ++m) tickAt(FromSeconds(ToSeconds(At(2026, 12, 19, 2, 31, 30)) + m * 60));
  tickAt(At(2026, 12, 19, 8, 29, 30));
  EXPECT_EQ("2026-12-19 02:30 started", store.text);
  tickAt(At(2026, 12, 19, 8, 30, 30));
  ASSERT_FALSE(run->reporter.records.empty());
  EXPECT_EQ(backup::Outcome::PossiblyStuck, run->reporter.records.back().outcome);
  EXPECT_EQ(21600, run->reporter.records.back().seconds);
  EXPECT_EQ("2026-12-19 02:30 stuck", store.text);
  tickAt(At(2026, 12, 19, 9, 0, 30));
  std::size_t stuck = 0;
  for (const backup::RunRecord& r : run->reporter.records) stuck += r.outcome == backup::Outcome::PossiblyStuck;
  EXPECT_EQ(1u, stuck);
  EXPECT_EQ("1001 133000000000000001 2026-12-19 02:30 daily", store.going) << "kept until its end";

  // Its end, with exit code 3: kept, the run going emptied, the timer stopped with the schedule off.
  launcher.going.clear();
  clock.Set(At(2026, 12, 19, 9, 10, 0));
  run->control.RunEnded(going, 3, 23970);
  EXPECT_EQ(backup::Outcome::Failed, run->reporter.records.back().outcome);
  EXPECT_EQ("2026-12-19 02:30 failed", store.text);
  EXPECT_EQ("", store.going);
  EXPECT_FALSE(run->view.timerEnabled);
  EXPECT_FALSE(run->On());
}

INSTANTIATE_TEST_SUITE_P(MissedDays, EndWhileOff,
                         ::testing::Values(OffCase{"SwitchedOffByTheOperator", OffBy::Operator},
                                           OffCase{"PolicySetToOff", OffBy::PolicyOff},
                                           OffCase{"PolicyRemovedBackToThePlainStart", OffBy::PolicyRemoved},
                                           OffCase{"FoundAgainByAPlainStart", OffBy::PlainRestart}),
                         [](const ::testing::TestParamInfo<OffCase>& info) { return std::string(info.param.name); });

// A switch-on that cannot get the minute timer switches off again, stopping it: the timer is
// asked again for the daily run still followed.
TEST_F(Watch, ASwitchOnRefusedItsTimerLeavesTheTimerToTheFollowedRun) {
  Seed("2026-12-19 02:30 started");
  store.going = "1001 133000000000000001 2026-12-19 02:30 daily";
  launcher.earlier = {{1001, 133000000000000001ull, 60}};
  ProgramRun run(clock, launcher, store, false);
  clock.Set(At(2026, 12, 19, 2, 31, 30));
  run.control.Recover();
  run.control.Start(backup::DailySetting(), backup::PolicyReading());
  ASSERT_EQ(1u, launcher.followedAgain.size());
  launcher.going = {launcher.followedAgain[0]};
  ASSERT_TRUE(run.view.timerEnabled);
  run.view.refuseTimers = 1;
  run.control.Toggle();
  EXPECT_FALSE(run.On());
  EXPECT_TRUE(run.view.timerEnabled);
  run.TickAt(At(2026, 12, 19, 8, 30, 30));
  ASSERT_FALSE(run.reporter.records.empty());
  EXPECT_EQ(backup::Outcome::PossiblyStuck, run.reporter.records.back().outcome);
}

struct InsideCase {
  const char* name;
  bool bySwitchOn;   // the operator's own switch-on at 02:30:20: no backup that day
  bool asleepFirst;  // a reading at 23:00:00 the evening before, then 02:30:20
  LookReason look;   // what gives the reading at 02:30:20
  bool runs;
};

void PrintTo(const InsideCase& c, std::ostream* os) { *os << c.name; }

class InsideTheDailyMinute : public Watch, public ::testing::WithParamInterface<InsideCase> {};

TEST_P(InsideTheDailyMinute, RunsThatDay) {
  const InsideCase& c = GetParam();
  Seed("2026-12-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, false);
  if (c.asleepFirst) {
    run.StartAuto(At(2026, 12, 18, 22, 59, 0));
    run.TickAt(At(2026, 12, 18, 23, 0, 0));
    // 3 h 30 min 20 s later, the first reading: a tick, or the message of a resume or of a
    // clock change.
    clock.Set(At(2026, 12, 19, 2, 30, 20));
    if (c.look == LookReason::Resume) {
      run.control.Resumed();
    } else if (c.look == LookReason::ClockChange) {
      run.control.ClockChanged();
    } else {
      run.control.Tick();
    }
  } else if (c.bySwitchOn) {
    run.view.hour = "02";
    run.view.minute = "30";
    clock.Set(At(2026, 12, 19, 2, 30, 20));
    run.control.Toggle();
  } else {
    run.StartAuto(At(2026, 12, 19, 2, 30, 20));  // /auto 02:30
  }
  run.TickAt(At(2026, 12, 19, 2, 31, 20));
  run.control.Resumed();
  EXPECT_EQ(c.runs ? 1u : 0u, Starts());
  EXPECT_TRUE(run.reporter.missed.empty());
  EXPECT_EQ(c.runs ? "2026-12-19 02:30 started" : "2026-12-19 02:30 adopted", store.text);
  if (c.runs && !run.reporter.records.empty()) {
    EXPECT_EQ("2026-12-19 02:30:00", backup::EventTime(run.reporter.records.back().scheduled));
    EXPECT_EQ("2026-12-19 02:30:20", backup::EventTime(run.reporter.records.back().started));
  }
}

INSTANTIATE_TEST_SUITE_P(
    MissedDays, InsideTheDailyMinute,
    ::testing::Values(InsideCase{"Start", false, false, LookReason::Start, true},
                      InsideCase{"ResumeAfterAGap", false, true, LookReason::Resume, true},
                      InsideCase{"TickAfterAGap", false, true, LookReason::Tick, true},
                      InsideCase{"ClockMovedInto", false, true, LookReason::ClockChange, true},
                      InsideCase{"TheOperatorsSwitchOn", true, false, LookReason::SwitchOn, false}),
    [](const ::testing::TestParamInfo<InsideCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace backup_test
