#include "backup/backup_control.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "fakes.h"
#include "owner_fixture.h"

namespace backup_test {
namespace {

using backup::Hive;
using backup::Outcome;
using backup::PolicyName;
using backup::PolicyReading;
using backup::RunKind;

const std::string StopCaptionGbk = "\xB9\xD8\xB1\xD5\xD7\xD4\xB6\xAF\xB1\xB8\xB7\xDD";   // 关闭自动备份
const std::string StartCaptionGbk = "\xC6\xF4\xB6\xAF\xD7\xD4\xB6\xAF\xB1\xB8\xB7\xDD";  // 启动自动备份

class Control : public OwnerTest {
 protected:
  // The events of the program's end.
  std::vector<backup::Event> Ends() const {
    std::vector<backup::Event> ends;
    for (const backup::Event& e : events.written) {
      if (e.id == 1303 || e.id == 1304) ends.push_back(e);
    }
    return ends;
  }
};

// WakeToRun in HKLM beside what reading holds.
PolicyReading WithWakeToRun(PolicyReading reading, std::uint32_t on) {
  reading.At(Hive::Machine, PolicyName::WakeToRun) = Number(on);
  return reading;
}

struct NextCase {
  const char* name;
  LocalTime now;
  const char* hour;  // the boxes at the operator's switch-on
  const char* minute;
  const char* next;  // empty: none, the daily backup is off
};

void PrintTo(const NextCase& c, std::ostream* os) { *os << c.name; }

class TheEnd : public Control, public ::testing::WithParamInterface<NextCase> {};

// 退出 names the next daily moment, when the daily backup would have run: the boxes' time, the
// first daily minute after now (midnight, month and year ends: daily_minute_test.cpp).
TEST_P(TheEnd, NamesTheNextBeginningOfTheTargetMinute) {
  const NextCase& c = GetParam();
  clock.Set(c.now);
  view.hour = c.hour;
  view.minute = c.minute;
  if (*c.next != '\0') control.Toggle();
  control.Ending(backup::ProgramEnd::Operator);
  const std::vector<backup::Event> ends = Ends();
  ASSERT_EQ(*c.next != '\0' ? 1u : 0u, ends.size());
  if (*c.next != '\0') EXPECT_EQ(c.next, ends[0].strings[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Control, TheEnd,
    ::testing::Values(NextCase{"BeforeTheMinute", At(2027, 3, 15, 8, 29, 59), "08", "30", "2027-03-15 08:30:00"},
                      NextCase{"AtTheMinute", At(2027, 3, 15, 8, 30, 0), "08", "30", "2027-03-16 08:30:00"},
                      NextCase{"InsideTheMinute", At(2027, 3, 15, 8, 30, 59), "08", "30", "2027-03-16 08:30:00"},
                      NextCase{"OneDigitBoxes", At(2027, 3, 15, 6, 0, 0), "7", "5", "2027-03-15 07:05:00"},
                      NextCase{"Off", At(2027, 3, 15, 8, 0, 0), "08", "30", ""}),
    [](const ::testing::TestParamInfo<NextCase>& info) { return std::string(info.param.name); });

// From outside the window the daily backup is switched on by the start and moved and switched
// off by a group policy: the window shows each, the tick reads the time the boxes hold, and the
// wake timer (asked for by /wake) a minute before the next daily moment follows.
TEST_F(Control, TheStartAndAPolicySwitchOnMoveTheTimeAndSwitchOff) {
  program.Start(At(2027, 3, 15, 9, 0, 0), CommandLine(7, 5, false, true));
  EXPECT_TRUE(program.On());
  EXPECT_EQ(StopCaptionGbk, view.caption);
  EXPECT_EQ("07", view.hour);
  EXPECT_EQ("05", view.minute);
  EXPECT_FALSE(view.hourEnabled);
  EXPECT_TRUE(view.timerEnabled);
  EXPECT_EQ("set 2027-03-16 07:04:00", wakeTimer.Take());

  // Moved while on: still on, and the tick reads the new time.
  clock.Set(At(2027, 3, 15, 9, 1, 0));
  control.PolicyChanged(AutoTime("09:30"));
  EXPECT_TRUE(program.On());
  EXPECT_EQ("09", view.hour);
  EXPECT_EQ("30", view.minute);
  EXPECT_EQ("set 2027-03-15 09:29:00", wakeTimer.Take());
  TickEachMinuteUntil(At(2027, 3, 15, 9, 30, 0));
  ASSERT_EQ(1u, launcher.started.size());
  EXPECT_EQ("cmd.exe /c autoexpdata.cmd", launcher.started[0].commandLine);
  EXPECT_EQ(ShowMode::Hidden, launcher.started[0].mode);
  control.RunEnded(1, 0, 60);  // ended: no daily run keeps the minute timer going once off

  control.PolicyChanged(AutoTime("off"));
  EXPECT_FALSE(program.On());
  EXPECT_EQ(StartCaptionGbk, view.caption);
  EXPECT_FALSE(view.hourEnabled) << "the organisation's";
  EXPECT_FALSE(view.timerEnabled);
  EXPECT_EQ("set 2027-03-16 09:29:00|cancel", wakeTimer.Take());
  // Off when off changes nothing.
  view.calls.clear();
  control.PolicyChanged(AutoTime("off"));
  EXPECT_TRUE(view.calls.empty());
  TickEachMinuteUntil(At(2027, 3, 16, 9, 31, 0));
  EXPECT_EQ(1u, launcher.started.size());
  EXPECT_EQ("", wakeTimer.Take());
  control.Ending(backup::ProgramEnd::Operator);
  EXPECT_TRUE(Ends().empty()) << "off: no daily moment to name";
}

TEST_F(Control, AMissedDayIsCaughtUpOnlyWhenAskedAndSwitchingOffDropsIt) {
  for (bool catchUp : {false, true}) {
    SCOPED_TRACE(catchUp);
    FakeClock c;
    FakeLauncher l;
    FakeStore s;
    s.present = true;
    s.text = "2027-03-13 02:30 succeeded";
    Program p(c, l, s);
    p.Start(At(2027, 3, 15, 9, 0, 0), CommandLine(2, 30, catchUp));
    ASSERT_FALSE(p.reporter.records.empty());
    EXPECT_EQ(Outcome::Missed, p.reporter.records.back().outcome);
    EXPECT_EQ(catchUp, p.reporter.records.back().catchUpPlanned);
    EXPECT_EQ(catchUp, p.catchUpTimer.timerOn);
    if (catchUp) EXPECT_EQ("2027-03-15 09:00:00", Second(p.catchUpTimer.timerStartedAt));
    p.control.Toggle();  // the operator switches it off
    EXPECT_FALSE(p.On());
    EXPECT_FALSE(p.catchUpTimer.timerOn);
    c.Set(At(2027, 3, 15, 9, 2, 0));
    p.control.CatchUpTimerFired();  // one already queued
    EXPECT_TRUE(l.started.empty());
  }
}

// Switched on by the operator, then a policy gives the same time, or another: a switch-on from
// outside keeps a schedule already on.
TEST_F(Control, ASwitchOnFromOutsideKeepsAScheduleAlreadyOn) {
  clock.Set(At(2027, 3, 15, 9, 0, 0));
  control.Toggle();
  ASSERT_TRUE(program.On());
  for (const char* time : {"12:00", "13:00"}) {
    control.PolicyChanged(AutoTime(time));
    EXPECT_TRUE(program.On()) << time;
    EXPECT_EQ(StopCaptionGbk, view.caption);
    EXPECT_TRUE(view.timerEnabled);
  }
}

TEST_F(Control, TheButtonsRunIsFollowedToItsEndAndTheCreationWritesTheClock) {
  clock.Set(At(2027, 3, 15, 9, 41, 0));
  control.Recover();
  EXPECT_EQ("\xB5\xB1\xC7\xB0\xCA\xB1\xBC\xE4:09:41", view.status);  // 当前时间:09:41
  control.StartButton();
  ASSERT_EQ(1u, launcher.started.size());
  EXPECT_EQ("cmd.exe /c expdata.cmd", launcher.started[0].commandLine);
  EXPECT_EQ(ShowMode::Normal, launcher.started[0].mode);
  ASSERT_EQ(1u, reporter.records.size());
  EXPECT_EQ(Outcome::Running, reporter.records.back().outcome);
  control.RunEnded(1, 3, 42);
  ASSERT_EQ(2u, reporter.records.size());
  EXPECT_EQ(RunKind::Button, reporter.records.back().kind);
  EXPECT_EQ(Outcome::Failed, reporter.records.back().outcome);
  EXPECT_EQ(3u, reporter.records.back().exitCode);
  // No longer followed: the same end again is nobody's.
  control.RunEnded(1, 3, 42);
  EXPECT_EQ(2u, reporter.records.size());
}

TEST_F(Control, ARunsEndNamesWhatItsScriptLeftRunning) {
  program.Start(At(2027, 3, 15, 2, 0, 0), CommandLine(2, 30));
  TickEachMinuteUntil(At(2027, 3, 15, 2, 30, 0));
  ASSERT_EQ(1u, launcher.started.size());
  control.RunEnded(1, 0, 600, 5150);
  EXPECT_EQ(Outcome::Succeeded, reporter.records.back().outcome);
  EXPECT_EQ("left-running 5150", backup::EventFor(reporter.records.back()).strings[10]);
  control.StartButton();
  control.RunEnded(2, 0, 42, 6160);
  EXPECT_EQ(RunKind::Button, reporter.records.back().kind);
  EXPECT_EQ("left-running 6160", backup::EventFor(reporter.records.back()).strings[10]);
}

// A holder of the machine-wide object that never lets go, and the program started anew each
// morning at 08:00 (a log-on) with the daily backup at 12:00: the moment it was first seen held
// outlives every restart, so that only the first day is lost.
TEST(ControlRestarts, AHolderThatNeverLetsGoCostsOneDayAlsoWhenTheProgramStartsAnewEachMorning) {
  FakeLauncher launcher;
  launcher.heldElsewhere = true;
  FakeStore store;  // the user's values, kept between the starts
  for (int day = 19; day <= 22; ++day) {
    SCOPED_TRACE(day);
    FakeClock clock;
    Program program(clock, launcher, store);
    clock.Set(At(2026, 12, day, 8, 0, 0));
    program.control.Recover();
    program.Start(At(2026, 12, day, 8, 0, 0), CommandLine(12, 0));
    while (ToSeconds(clock.now) < ToSeconds(At(2026, 12, day, 12, 0, 0))) {
      clock.Advance(60);
      program.control.Tick();
    }
    ASSERT_FALSE(program.reporter.records.empty());
    const backup::RunRecord& minute = program.reporter.records.back();
    EXPECT_EQ("2026-12-" + std::to_string(day) + " 12:00:00", Second(minute.scheduled));
    if (day == 19) {
      EXPECT_EQ(Outcome::Skipped, minute.outcome);
      EXPECT_EQ("other-session", backup::EventFor(minute).strings[10]);
    } else {
      ASSERT_EQ(Outcome::Running, minute.outcome);
      EXPECT_TRUE(minute.lockOverridden);
      program.control.RunEnded(launcher.nextRun - 1, 0, 600);
    }
    // Kept as the first start's first look found it.
    EXPECT_EQ("2026-12-19 08:01:00", store.heldSince);
  }
  EXPECT_EQ(3u, launcher.started.size());
}

// The wake timer as the form's handlers drive it: each handler of the owner looks at it.
TEST_F(Control, TheWakeTimerFollowsEveryHandler) {
  // WakeToRun asked for, the daily backup off: nothing yet.
  program.Start(At(2027, 3, 15, 1, 0, 0), backup::DailySetting(), WithWakeToRun(PolicyReading(), 1));
  EXPECT_EQ("", wakeTimer.Take()) << "nothing while the daily backup is off";
  view.hour = "02";
  view.minute = "30";
  control.Toggle();
  EXPECT_EQ("set 2027-03-15 02:29:00", wakeTimer.Take());
  clock.Set(At(2027, 3, 15, 1, 1, 0));
  control.Tick();
  EXPECT_EQ("", wakeTimer.Take());
  // The daily minute: its run, then tomorrow's wake.
  clock.Set(At(2027, 3, 15, 2, 30, 10));
  control.Tick();
  EXPECT_EQ(1u, launcher.started.size());
  EXPECT_EQ("set 2027-03-16 02:29:00", wakeTimer.Take());
  // Kept awake while it goes, then let go.
  EXPECT_EQ((std::vector<std::string>{"on"}), wakeTimer.awake);
  control.RunEnded(1, 0, 300);
  EXPECT_EQ((std::vector<std::string>{"on", "off"}), wakeTimer.awake);
  // The boxes are the schedule: a time set in them while on moves the wake at the next tick.
  view.hour = "03";
  view.minute = "00";
  clock.Set(At(2027, 3, 15, 2, 31, 10));
  control.Tick();
  EXPECT_EQ("set 2027-03-15 02:59:00", wakeTimer.Take());
  // A clock change and a resume set it again, even for the same moment.
  control.ClockChanged();
  control.Resumed();
  EXPECT_EQ("set 2027-03-15 02:59:00|set 2027-03-15 02:59:00", wakeTimer.Take());
  clock.Set(At(2027, 3, 15, 2, 59, 3));
  control.Resumed();
  EXPECT_EQ("set 2027-03-16 02:59:00", wakeTimer.Take());
  // Switched off and on, by the toggle and from outside (a policy's time, then its off).
  control.Toggle();
  EXPECT_EQ("cancel", wakeTimer.Take());
  control.Toggle();
  EXPECT_EQ("set 2027-03-16 02:59:00", wakeTimer.Take());
  control.PolicyChanged(WithWakeToRun(AutoTime("04:00"), 1));
  control.PolicyChanged(WithWakeToRun(AutoTime("off"), 1));
  EXPECT_EQ("set 2027-03-15 03:59:00|cancel", wakeTimer.Take());
  // No longer asked for while on; asked again; the program ends.
  control.PolicyChanged(WithWakeToRun(AutoTime("04:00"), 1));
  control.PolicyChanged(WithWakeToRun(AutoTime("04:00"), 0));
  control.PolicyChanged(WithWakeToRun(AutoTime("04:00"), 1));
  control.Ending(backup::ProgramEnd::Operator);
  EXPECT_EQ("set 2027-03-15 03:59:00|cancel|set 2027-03-15 03:59:00|cancel", wakeTimer.Take());
  // The toggle's switches are the operator's events; the wake has none of its own here.
  for (const std::uint32_t id : events.Ids()) EXPECT_TRUE(id != 1500 && id != 1501) << id;
}

TEST_F(Control, WithoutWakeNoTimerIsSet) {
  program.Start(At(2027, 3, 15, 1, 0, 0), CommandLine(2, 30));
  clock.Set(At(2027, 3, 15, 2, 30, 10));
  control.Tick();
  control.Resumed();
  control.ClockChanged();
  control.Toggle();
  control.Ending(backup::ProgramEnd::Operator);
  EXPECT_EQ("", wakeTimer.Take());
  EXPECT_TRUE(wakeTimer.awake.empty()) << "a run without the wake keeps nothing awake";
}

// How the daily backup was set before the end: by the operator's toggle, the command line, a
// group policy (its AutoTime in HKLM), or not at all.
enum class SetBy { Window, CommandLine, Policy, PolicyOff, Nobody };

struct EndCase {
  const char* name;
  SetBy setBy;
  backup::ProgramEnd end;
  LocalTime now;
  std::uint32_t id;  // 0: no event of the end
  backup::EventLevel level;
  std::vector<std::string> strings;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class Ending : public Control, public ::testing::WithParamInterface<EndCase> {
 protected:
  // As the program starts: the command line's setting (or none) under the policy read then.
  void StartAs(SetBy setBy) {
    const backup::DailySetting own = setBy == SetBy::CommandLine ? CommandLine(2, 30) : backup::DailySetting();
    PolicyReading policy;
    if (setBy == SetBy::Policy) policy = AutoTime("02:30");
    if (setBy == SetBy::PolicyOff) policy = AutoTime("off");
    control.Start(own, policy);
    if (setBy == SetBy::Window) {
      view.hour = "02";
      view.minute = "30";
      control.Toggle();
    }
  }
};

TEST_P(Ending, WithTheDailyBackupOnNamesTheRunItCosts) {
  const EndCase& c = GetParam();
  clock.Set(c.now);
  StartAs(c.setBy);
  ASSERT_EQ(c.setBy != SetBy::Nobody && c.setBy != SetBy::PolicyOff, program.On());
  ASSERT_EQ(c.setBy == SetBy::Policy || c.setBy == SetBy::PolicyOff, !view.toggleEnabled) << "managed";
  control.Ending(c.end);
  const std::vector<backup::Event> ends = Ends();
  if (c.id == 0) {
    EXPECT_TRUE(ends.empty()) << ends[0].id;
    return;
  }
  ASSERT_EQ(1u, ends.size());
  EXPECT_EQ(c.id, ends[0].id);
  EXPECT_EQ(c.level, ends[0].level);
  EXPECT_EQ(c.strings, ends[0].strings);
}

using End = backup::ProgramEnd;
using Level = backup::EventLevel;
INSTANTIATE_TEST_SUITE_P(
    Control, Ending,
    ::testing::Values(
        EndCase{"ExitWithTheWindowsSchedule", SetBy::Window, End::Operator, At(2027, 3, 15, 1, 0, 0), 1303,
                Level::Warning, {"2027-03-15 02:30:00", "02:30", "window"}},
        EndCase{"ExitWithTheCommandLinesScheduleAtTheMinutesEve", SetBy::CommandLine, End::Operator,
                At(2027, 3, 15, 2, 29, 59), 1303, Level::Warning, {"2027-03-15 02:30:00", "02:30", "command-line"}},
        EndCase{"ExitUnderAPolicyInTheMinuteNamesTomorrow", SetBy::Policy, End::Operator, At(2027, 3, 15, 2, 30, 0),
                1303, Level::Warning, {"2027-03-16 02:30:00", "02:30", "policy"}},
        EndCase{"LogOff", SetBy::Window, End::LogOff, At(2027, 3, 15, 1, 0, 0), 1304, Level::Information,
                {"2027-03-15 02:30:00", "02:30", "window", "log-off"}},
        EndCase{"ShutDownAtYearsEnd", SetBy::CommandLine, End::ShutDown, At(2027, 12, 31, 23, 0, 0), 1304,
                Level::Information, {"2028-01-01 02:30:00", "02:30", "command-line", "shut-down"}},
        EndCase{"ClosedByAnInstallerUnderAPolicy", SetBy::Policy, End::CloseApp, At(2027, 3, 15, 1, 0, 0), 1304,
                Level::Information, {"2027-03-15 02:30:00", "02:30", "policy", "close-app"}},
        EndCase{"ExitWithTheDailyBackupOff", SetBy::Nobody, End::Operator, At(2027, 3, 15, 1, 0, 0), 0,
                Level::Information, {}},
        EndCase{"LogOffWithTheDailyBackupOff", SetBy::Nobody, End::LogOff, At(2027, 3, 15, 1, 0, 0), 0,
                Level::Information, {}},
        EndCase{"ExitWithAPolicyThatSwitchesItOff", SetBy::PolicyOff, End::Operator, At(2027, 3, 15, 1, 0, 0), 0,
                Level::Information, {}}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// 退出 pressed twice (Space held), then the session's end before the loop is gone; or the
// session's end and a click waiting behind it: one event, the first end's.
struct EndsCase {
  const char* name;
  std::vector<End> ends;
};

void PrintTo(const EndsCase& c, std::ostream* os) { *os << c.name; }

class EndedOnce : public Control, public ::testing::WithParamInterface<EndsCase> {};

TEST_P(EndedOnce, HoweverManyEndsCome) {
  const std::vector<End>& ends = GetParam().ends;
  program.Start(At(2027, 3, 15, 1, 0, 0), CommandLine(2, 30, false, true));
  wakeTimer.Take();
  for (const End end : ends) control.Ending(end);
  std::vector<std::uint32_t> written;
  for (const std::uint32_t id : events.Ids()) {
    if (id == 1303 || id == 1304) written.push_back(id);
  }
  EXPECT_EQ(std::vector<std::uint32_t>{ends[0] == End::Operator ? 1303u : 1304u}, written);
  EXPECT_EQ("cancel", wakeTimer.Take()) << "the wake timer cancelled once";
}

INSTANTIATE_TEST_SUITE_P(Control, EndedOnce,
                         ::testing::Values(EndsCase{"ExitTwiceThenLogOff", {End::Operator, End::Operator, End::LogOff}},
                                           EndsCase{"ShutDownThenExit", {End::ShutDown, End::Operator}}),
                         [](const ::testing::TestParamInfo<EndsCase>& info) { return std::string(info.param.name); });

// Every way a daily run comes about, in one day and a half of the program's life: a run cut off by
// a restart, the missed day found at the start, its catch-up and its end, the next daily minute,
// its stuck report and its end, the clock moved ahead into a minute and back behind the day that
// ran there. What the reporter, the store and the wake timer are told comes in one order: the
// store's records of a run before its report, the computer kept awake after the start's report.
class ControlOrder : public OwnerTest {
 protected:
  ControlOrder() {
    store.journal = &journal;
    reporter.journal = &journal;
    wakeTimer.journal = &journal;
  }
  Journal journal;
};

TEST_F(ControlOrder, TheStoreHearsOfEachRunBeforeTheReporterAndTheWakeAfterIt) {
  store.present = true;
  store.text = "2026-12-17 02:30 started";
  store.going = "1001 133000000000000001 2026-12-17 02:30 daily";
  launcher.restartedSince = true;
  launcher.nextRun = 2;

  clock.Set(At(2026, 12, 18, 9, 0, 0));
  control.Recover();
  program.Start(At(2026, 12, 18, 9, 0, 0), CommandLine(2, 30, true, true));
  program.TimerFiresAt(At(2026, 12, 18, 9, 2, 0));
  clock.Set(At(2026, 12, 18, 9, 30, 0));
  control.RunEnded(2, 0, 1680);
  TickEachMinuteUntil(At(2026, 12, 19, 2, 30, 0));
  launcher.going = {3};
  TickEachMinuteUntil(At(2026, 12, 19, 8, 30, 0));
  launcher.going.clear();
  clock.Set(At(2026, 12, 19, 9, 0, 0));
  control.RunEnded(3, 3, 23400);
  clock.Set(At(2026, 12, 21, 2, 30, 20));
  control.ClockChanged();
  clock.Set(At(2026, 12, 20, 10, 0, 0));
  control.ClockChanged();
  control.RunEnded(4, 0, 60);
  control.StartButton();
  control.RunEnded(5, 0, 30);
  const Journal expected = {
      // Recover: an earlier copy's run, cut off by a restart.
      "1204 2026-12-17 02:30", "LastDailyRun -",
      // Start: the day missed since, its catch-up planned; the wake for the next daily time.
      "LastDaily 2026-12-18 02:30 missed", "1202 2026-12-18 02:30", "wake set 2026-12-19 02:29:00",
      // The catch-up timer: the day taken, the run started, its end.
      "LastDaily 2026-12-18 02:30 caughtup", "DailyRunHeldSince 2026-12-18 09:02:00",
      "LastDailyRun 1002 133000000000000002 2026-12-18 02:30 catchup", "LastDaily 2026-12-18 02:30 caughtup",
      "awake on", "1203 2026-12-18 02:30",
      "LastDailyRun -", "LastDaily 2026-12-18 02:30 succeeded", "awake off", "1100 2026-12-18 02:30",
      // The ticks: the object seen free, then the daily minute's run, stuck at six hours, its end.
      "DailyRunHeldSince -", "wake set 2026-12-20 02:29:00", "DailyRunHeldSince 2026-12-19 02:30:00",
      "LastDailyRun 1003 133000000000000003 2026-12-19 02:30 daily", "LastDaily 2026-12-19 02:30 started",
      "awake on", "1001 2026-12-19 02:30",
      "LastDaily 2026-12-19 02:30 stuck", "1201 2026-12-19 02:30",
      "LastDailyRun -", "LastDaily 2026-12-19 02:30 failed", "awake off", "1101 2026-12-19 02:30",
      // The clock moved ahead into a daily minute: it runs.
      "DailyRunHeldSince -", "DailyRunHeldSince 2026-12-21 02:30:20",
      "LastDailyRun 1004 133000000000000004 2026-12-21 02:30 daily", "LastDaily 2026-12-21 02:30 started",
      "awake on", "1001 2026-12-21 02:30", "wake set 2026-12-22 02:29:00",
      // Moved back: the day ahead reported, then today's time adopted; that run's end keeps no day.
      "DailyRunHeldSince 2026-12-20 10:00:00", "DailyRunHeldSince -", "1205 2026-12-21 02:30",
      "LastDaily 2026-12-20 02:30 adopted", "LastDaily 2026-12-20 02:30 adopted", "wake set 2026-12-21 02:29:00",
      "LastDailyRun -", "awake off", "1100 2026-12-21 02:30",
      // 立即备份: reported, nothing stored.
      "awake on", "1000 2026-12-20 10:00", "awake off", "1100 2026-12-20 10:00"};
  EXPECT_EQ(expected, journal);
}

}  // namespace
}  // namespace backup_test
