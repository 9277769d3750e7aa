#include "backup/missed_days.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "backup/runs.h"
#include "fakes.h"

namespace backup_test {
namespace {

using backup::Due;
using backup::DueInput;
using backup::DailyOutcome;
using backup::HandledDaily;
using backup::LookReason;
using Action = backup::Due::Action;

std::string Minute(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

// --- the stored form ---

TEST(HandledDailyText, RoundTripsEveryOutcome) {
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
    EXPECT_EQ(0, back.scheduled.second);
    EXPECT_LE(text.size(), backup::HandledDailyMaxLength);
    texts.push_back(text);
  }
  EXPECT_EQ("2026-12-19 02:30 adopted", texts[0]);
  EXPECT_EQ("2026-12-19 02:30 succeeded", texts[2]);
  EXPECT_EQ("2026-12-19 02:30 notfound", texts[4]);
  EXPECT_EQ("2026-12-19 02:30 caughtup", texts[9]);
}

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
  HandledDaily leap;
  EXPECT_TRUE(backup::ParseHandledDaily("2028-02-29 00:00 missed", leap));
}

TEST(WallSeconds, FromWallSecondsIsItsInverse) {
  const LocalTime times[] = {At(1970, 1, 1, 0, 0, 0),  At(1969, 12, 31, 23, 59, 59), At(2000, 2, 29, 12, 0, 0),
                             At(2026, 12, 31, 23, 59, 0), At(2027, 1, 1, 0, 0, 0),     At(2100, 3, 1, 2, 30, 7)};
  for (const LocalTime& t : times) {
    const LocalTime back = backup::FromWallSeconds(backup::WallSeconds(t));
    EXPECT_EQ(Minute(t), Minute(back));
    EXPECT_EQ(t.second, back.second);
  }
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

void PrintTo(const DueCase& c, std::ostream* os) { *os << c.name; }

class WhatIsDue : public ::testing::TestWithParam<DueCase> {};

TEST_P(WhatIsDue, FollowsTheTable) {
  const DueCase& c = GetParam();
  DueInput in;
  in.haveRecord = c.last != nullptr;
  if (c.last) ASSERT_TRUE(backup::ParseHandledDaily(c.last, in.last)) << c.last;
  in.now = c.now;
  in.hour = c.hour;
  in.minute = c.minute;
  in.catchUp = c.catchUp;
  in.why = c.why;
  in.lastCutOff = c.cutOff;
  const Due due = backup::WhatIsDue(in);
  EXPECT_EQ(static_cast<int>(c.action), static_cast<int>(due.action));
  EXPECT_EQ(c.future, due.recordInFuture);
  if (c.day) EXPECT_EQ(c.day, Minute(due.day));
  if (c.day) EXPECT_EQ(0, due.day.second);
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

class FakeStore : public backup::RunStore {
 public:
  bool present = false;
  std::string text;
  int saves = 0;
  std::string going;  // the run going, as stored; empty: none

  bool Load(HandledDaily& record) override { return present && backup::ParseHandledDaily(text, record); }
  void Save(const HandledDaily& record) override {
    present = true;
    text = backup::FormatHandledDaily(record);
    ++saves;
  }
  bool LoadGoing(backup::GoingRun& run) override { return backup::ParseGoingRun(going, run); }
  void SaveGoing(const backup::GoingRun& run) override { going = backup::FormatGoingRun(run); }
  void ClearGoing() override { going.clear(); }
};

class FakeMissedView : public backup::MissedDayView {
 public:
  struct Missed {
    std::string day;
    bool catchUpPlanned;
  };
  std::vector<Missed> missed;
  std::vector<std::string> caughtUp;
  bool timerOn = false;
  bool refuseTimer = false;
  int timersStarted = 0;
  backup::Runs* runs = nullptr;
  FakeClock* clock = nullptr;

  void ReportMissed(const LocalTime& day, const LocalTime& now, bool planned) override {
    missed.push_back({Minute(day), planned});
    runs->Missed(day, now, planned);
  }
  bool StartCatchUpTimer() override {
    if (refuseTimer) return false;
    timerOn = true;
    ++timersStarted;
    return true;
  }
  void StopCatchUpTimer() override { timerOn = false; }
  void StartCatchUp(const LocalTime& day) override {
    caughtUp.push_back(Minute(day));
    runs->StartDaily(day, clock->Now(), backup::Trigger::CatchUp);
  }
  std::vector<std::string> future;  // the stored daily times reported as lying ahead
  void ReportFutureRecord(const LocalTime& stored, const LocalTime&) override { future.push_back(Minute(stored)); }
  backup::FollowReport::Kind FollowAgain(const backup::RunRecord& started) override {
    return runs->FollowAgain(started, clock->Now());
  }
};

// The records of the runs, and what they tell the watch, as the program's reporter does.
class ForwardingReporter : public backup::RunReporter {
 public:
  std::vector<backup::RunRecord> records;
  backup::MissedDays* watch = nullptr;
  void Report(const backup::RunRecord& record) override {
    records.push_back(record);
    watch->Reported(record);
  }
};

// One run of the program: its schedule and watch over a store that outlives it.
struct ProgramRun {
  FakeView view;
  FakeClock& clock;
  FakeLauncher& launcher;
  FakeMissedView reports;
  ForwardingReporter records;
  backup::Runs runs{launcher, clock, records};
  std::int32_t autoBackupOff = 1;
  backup::DailySchedule schedule{view, clock, runs, autoBackupOff};
  backup::MissedDays watch;

  ProgramRun(FakeClock& c, FakeLauncher& l, FakeStore& store, bool catchUp)
      : clock(c), launcher(l), watch(schedule, clock, store, reports) {
    reports.runs = &runs;
    reports.clock = &clock;
    records.watch = &watch;
    schedule.SetObserver(&watch);
    watch.SetCatchUp(catchUp);
  }
  // The start with /auto HH:MM: the switch-on, then the look.
  void StartAt(const LocalTime& t, const char* hour = "02", const char* minute = "30") {
    view.hour = hour;
    view.minute = minute;
    clock.Set(t);
    schedule.Toggle();
    watch.Look(LookReason::Start);
  }
  void TickAt(const LocalTime& t) {
    clock.Set(t);
    schedule.Tick();
  }
  void TimerFiresAt(const LocalTime& t) {
    clock.Set(t);
    if (reports.timerOn) watch.CatchUpTimer();
  }
};

class Watch : public ::testing::Test {
 protected:
  FakeClock clock;
  FakeLauncher launcher;
  FakeStore store;

  void Seed(const char* text) {
    store.present = true;
    store.text = text;
  }
  std::size_t Starts() const { return launcher.started.size(); }
};

TEST_F(Watch, TheFirstStartAdoptsTheLastTimeQuietly) {
  ProgramRun run(clock, launcher, store, true);
  run.StartAt(At(2026, 12, 19, 4, 30, 0));
  EXPECT_EQ("2026-12-19 02:30 adopted", store.text);
  EXPECT_TRUE(run.reports.missed.empty());
  EXPECT_EQ(0, run.reports.timersStarted);
  for (int m = 1; m <= 10; ++m) run.TickAt(At(2026, 12, 19, 4, 30 + m, 0));
  EXPECT_EQ(0u, Starts());
  // The next day runs at its minute as before.
  run.TickAt(At(2026, 12, 20, 2, 29, 30));
  run.TickAt(At(2026, 12, 20, 2, 30, 30));
  EXPECT_EQ(1u, Starts());
  EXPECT_EQ("2026-12-20 02:30 started", store.text);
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
    run.StartAt(At(2026, 12, 19, 4, 30, 0));
    EXPECT_EQ("2026-12-19 02:30 adopted", damaged.text) << text;
    EXPECT_TRUE(run.reports.missed.empty()) << text;
    EXPECT_FALSE(run.reports.timerOn) << text;
    EXPECT_TRUE(noRuns.started.empty()) << text;
  }
}

TEST_F(Watch, AMissedDayWithoutCatchUpIsReportedOnceAndNeverRun) {
  Seed("2026-12-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, false);
  run.StartAt(At(2026, 12, 19, 4, 30, 0));
  ASSERT_EQ(1u, run.reports.missed.size());
  EXPECT_EQ("2026-12-19 02:30", run.reports.missed[0].day);
  EXPECT_FALSE(run.reports.missed[0].catchUpPlanned);
  EXPECT_EQ("2026-12-19 02:30 missed", store.text);
  EXPECT_FALSE(run.reports.timerOn);
  // Resumes and clock changes the same day find nothing new.
  run.watch.Look(LookReason::Resume);
  run.watch.Look(LookReason::ClockChange);
  for (int m = 1; m <= 180; ++m) run.TickAt(FromSeconds(ToSeconds(At(2026, 12, 19, 4, 30, 0)) + m * 60));
  EXPECT_EQ(1u, run.reports.missed.size());
  EXPECT_EQ(0u, Starts());
}

TEST_F(Watch, CatchUpRunsTheMissedDayOnceAfterTheDelayHoweverManyDays) {
  Seed("2026-12-16 02:30 succeeded");
  {
    ProgramRun run(clock, launcher, store, true);
    run.StartAt(At(2026, 12, 19, 9, 0, 0));
    ASSERT_EQ(1u, run.reports.missed.size());
    EXPECT_TRUE(run.reports.missed[0].catchUpPlanned);
    EXPECT_TRUE(run.reports.timerOn);
    EXPECT_EQ(0u, Starts());  // not before the delay
    // A resume during the delay plans nothing more.
    run.watch.Look(LookReason::Resume);
    EXPECT_EQ(1, run.reports.timersStarted);
    EXPECT_EQ(1u, run.reports.missed.size());

    run.TimerFiresAt(At(2026, 12, 19, 9, 2, 0));
    ASSERT_EQ(1u, Starts());
    EXPECT_EQ("cmd.exe /c autoexpdata.cmd", launcher.started[0].commandLine);
    EXPECT_EQ(ShowMode::Hidden, launcher.started[0].mode);
    EXPECT_EQ(std::vector<std::string>{"2026-12-19 02:30"}, run.reports.caughtUp);
    EXPECT_EQ("2026-12-19 02:30 caughtup", store.text);
    EXPECT_FALSE(run.reports.timerOn);

    run.watch.CatchUpTimer();  // a stray timer message
    run.watch.Look(LookReason::Resume);
    run.watch.Look(LookReason::ClockChange);
    run.runs.Ended(1, 0, 600);  // the catch-up run's end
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
  again.StartAt(At(2026, 12, 19, 11, 0, 0));
  EXPECT_TRUE(again.reports.missed.empty());
  EXPECT_FALSE(again.reports.timerOn);
  EXPECT_EQ(1u, Starts());
}

TEST_F(Watch, AMissedDayLeftByAnEarlierStartIsCaughtUpWhenCatchUpIsOn) {
  Seed("2026-12-18 02:30 succeeded");
  {
    ProgramRun run(clock, launcher, store, true);
    run.StartAt(At(2026, 12, 19, 4, 30, 0));
    ASSERT_EQ("2026-12-19 02:30 missed", store.text);
  }  // ended before the delay was over
  ProgramRun again(clock, launcher, store, true);
  again.StartAt(At(2026, 12, 19, 4, 31, 0));
  EXPECT_TRUE(again.reports.missed.empty());  // reported already
  again.TimerFiresAt(At(2026, 12, 19, 4, 33, 0));
  EXPECT_EQ(1u, Starts());
  EXPECT_EQ("2026-12-19 02:30 caughtup", store.text);
}

TEST_F(Watch, ADailyMinuteDuringTheDelayReplacesTheCatchUp) {
  Seed("2026-12-16 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  run.StartAt(At(2026, 12, 19, 2, 29, 10));
  ASSERT_EQ(1u, run.reports.missed.size());
  EXPECT_EQ("2026-12-18 02:30", run.reports.missed[0].day);
  run.TickAt(At(2026, 12, 19, 2, 30, 10));
  ASSERT_EQ(1u, Starts());
  run.TimerFiresAt(At(2026, 12, 19, 2, 31, 10));
  EXPECT_EQ(1u, Starts());
  EXPECT_TRUE(run.reports.caughtUp.empty());
  EXPECT_EQ("2026-12-19 02:30 started", store.text);
}

TEST_F(Watch, SwitchingOffDropsThePendingCatchUp) {
  Seed("2026-12-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  run.StartAt(At(2026, 12, 19, 4, 30, 0));
  ASSERT_TRUE(run.reports.timerOn);
  run.schedule.Toggle();
  run.watch.SwitchedOff();
  EXPECT_FALSE(run.reports.timerOn);
  run.watch.CatchUpTimer();  // one already queued
  EXPECT_EQ(0u, Starts());
  // Nothing is written while off.
  const int saves = store.saves;
  run.watch.Handled(At(2026, 12, 19, 4, 30, 0), DailyOutcome::Failed);
  run.watch.Look(LookReason::Resume);
  EXPECT_EQ(saves, store.saves);
}

TEST_F(Watch, ARefusedTimerReportsTheMissedDayWithoutCatchUp) {
  Seed("2026-12-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  run.reports.refuseTimer = true;
  run.StartAt(At(2026, 12, 19, 4, 30, 0));
  ASSERT_EQ(1u, run.reports.missed.size());
  EXPECT_FALSE(run.reports.missed[0].catchUpPlanned);
  EXPECT_FALSE(run.watch.CatchUpPending());
}

TEST_F(Watch, ALongCatchUpEndingAfterTheNextDailyMinuteKeepsThatMinute) {
  Seed("2026-12-16 23:50 succeeded");
  ProgramRun run(clock, launcher, store, true);
  run.StartAt(At(2026, 12, 20, 0, 10, 0), "23", "50");
  run.TimerFiresAt(At(2026, 12, 20, 0, 12, 0));
  ASSERT_EQ("2026-12-19 23:50 caughtup", store.text);
  launcher.going = {1};  // the catch-up runs on past the next daily minute, which is skipped
  for (int m = 0; m <= 24 * 60; ++m) run.TickAt(FromSeconds(ToSeconds(At(2026, 12, 20, 0, 12, 30)) + m * 60));
  ASSERT_EQ("2026-12-20 23:50 skipped", store.text);
  run.runs.Ended(1, 0, 86400);
  EXPECT_EQ("2026-12-20 23:50 skipped", store.text);
  run.watch.Look(LookReason::Resume);
  EXPECT_EQ(1u, run.reports.missed.size());
}

TEST_F(Watch, ASwitchOnByHandAdoptsTheDaysItWasOff) {
  Seed("2026-12-10 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  run.view.hour = "02";
  run.view.minute = "30";
  clock.Set(At(2026, 12, 19, 9, 0, 0));
  run.schedule.Toggle();
  run.watch.Look(LookReason::SwitchOn);
  EXPECT_EQ("2026-12-19 02:30 adopted", store.text);
  EXPECT_TRUE(run.reports.missed.empty());
  EXPECT_FALSE(run.reports.timerOn);
}

TEST_F(Watch, ALongSleepOverTheMinuteIsMissedAShortOneRunsByTheTick) {
  Seed("2026-12-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, false);
  run.StartAt(At(2026, 12, 19, 0, 50, 0));
  run.TickAt(At(2026, 12, 19, 0, 51, 0));
  EXPECT_TRUE(run.reports.missed.empty());
  // Asleep 01:00 to 05:00: the tick's readings are too far apart to catch up.
  run.TickAt(At(2026, 12, 19, 5, 0, 0));
  EXPECT_EQ(0u, Starts());
  ASSERT_EQ(1u, run.reports.missed.size());
  EXPECT_EQ("2026-12-19 02:30", run.reports.missed[0].day);
  run.watch.Look(LookReason::Resume);  // the resume message after the tick
  EXPECT_EQ(1u, run.reports.missed.size());

  // The next night: asleep 01:00 to 02:45, under three hours: the tick runs it, nothing is missed.
  run.TickAt(At(2026, 12, 20, 1, 0, 0));
  run.TickAt(At(2026, 12, 20, 2, 45, 0));
  run.watch.Look(LookReason::Resume);
  EXPECT_EQ(1u, Starts());
  EXPECT_EQ(1u, run.reports.missed.size());
  EXPECT_EQ("2026-12-20 02:30 started", store.text);
}

TEST_F(Watch, AClockSetBackBetweenTicksReportsNothing) {
  Seed("2026-12-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  run.StartAt(At(2026, 12, 19, 2, 29, 30));
  run.TickAt(At(2026, 12, 19, 2, 30, 30));
  ASSERT_EQ(1u, Starts());
  run.TickAt(At(2026, 12, 18, 23, 0, 0));  // set back
  run.watch.Look(LookReason::ClockChange);
  for (int m = 0; m <= 240; ++m) run.TickAt(FromSeconds(ToSeconds(At(2026, 12, 18, 23, 1, 0)) + m * 60));
  EXPECT_EQ(1u, Starts());
  EXPECT_TRUE(run.reports.missed.empty());
  EXPECT_FALSE(run.reports.timerOn);
}

TEST_F(Watch, AClockSetBackBeforeARestartNeverRunsTheDayTwice) {
  Seed("2026-12-19 02:30 succeeded");
  ProgramRun run(clock, launcher, store, true);
  // Started again after today's run, the clock then set back below the minute.
  run.StartAt(At(2026, 12, 19, 2, 20, 0));
  run.TickAt(At(2026, 12, 19, 2, 29, 30));
  run.TickAt(At(2026, 12, 19, 2, 30, 30));
  EXPECT_EQ(0u, Starts());
  EXPECT_TRUE(run.reports.missed.empty());
  EXPECT_EQ("2026-12-19 02:30 succeeded", store.text);
  // The next day runs.
  for (int m = 0; m <= 24 * 60; ++m) run.TickAt(FromSeconds(ToSeconds(At(2026, 12, 19, 2, 31, 0)) + m * 60));
  EXPECT_EQ(1u, Starts());
}

TEST_F(Watch, AMissedDayIsNoStartTheTickMustAvoidAfterAClockSetBack) {
  // The tick's own clock-back rule still runs a day that never ran.
  Seed("2026-12-18 02:30 succeeded");
  ProgramRun run(clock, launcher, store, false);
  run.StartAt(At(2026, 12, 19, 4, 30, 0));
  ASSERT_EQ("2026-12-19 02:30 missed", store.text);
  run.TickAt(At(2026, 12, 19, 2, 20, 0));  // set back
  run.TickAt(At(2026, 12, 19, 2, 29, 30));
  run.TickAt(At(2026, 12, 19, 2, 30, 30));
  EXPECT_EQ(1u, Starts());
  EXPECT_EQ("2026-12-19 02:30 started", store.text);
}

}  // namespace
}  // namespace backup_test
