#include "backup/backup_control.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "fakes.h"

namespace backup_test {
namespace {

using backup::Outcome;
using backup::RunKind;

const std::string StopCaptionGbk = "\xB9\xD8\xB1\xD5\xD7\xD4\xB6\xAF\xB1\xB8\xB7\xDD";   // 关闭自动备份
const std::string StartCaptionGbk = "\xC6\xF4\xB6\xAF\xD7\xD4\xB6\xAF\xB1\xB8\xB7\xDD";  // 启动自动备份

class Control : public ::testing::Test {
 protected:
  FakeView view;
  FakeClock clock;
  FakeLauncher launcher;
  FakeStore store;
  FakeReporter reporter;
  FakeCatchUpTimer timer;
  FakeWakeTimer wakeTimer;
  std::int32_t autoBackupOff = 1;
  FakeEvents events;
  backup::BackupControl control{view, clock, launcher, store, reporter, timer, wakeTimer, autoBackupOff, events};

  Control() { timer.clock = &clock; }

  void TickEachMinuteUntil(const LocalTime& end) {
    while (ToSeconds(clock.now) + 60 <= ToSeconds(end)) {
      clock.Advance(60);
      control.Tick();
    }
  }
};

struct NextCase {
  const char* name;
  LocalTime now;
  const char* hour;  // the boxes at the switch-on
  const char* minute;
  const char* next;  // empty: none, the daily backup is off
};

void PrintTo(const NextCase& c, std::ostream* os) { *os << c.name; }

class NextDaily : public Control, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextDaily, IsTheNextBeginningOfTheTargetMinute) {
  const NextCase& c = GetParam();
  clock.Set(c.now);
  view.hour = c.hour;
  view.minute = c.minute;
  if (*c.next != '\0') control.Toggle();
  LocalTime next;
  ASSERT_EQ(*c.next != '\0', control.NextDaily(next));
  if (*c.next != '\0') EXPECT_EQ(c.next, Second(next));
}

INSTANTIATE_TEST_SUITE_P(
    Control, NextDaily,
    ::testing::Values(NextCase{"BeforeTheMinute", At(2027, 3, 15, 8, 29, 59), "08", "30", "2027-03-15 08:30:00"},
                      NextCase{"AtTheMinute", At(2027, 3, 15, 8, 30, 0), "08", "30", "2027-03-16 08:30:00"},
                      NextCase{"InsideTheMinute", At(2027, 3, 15, 8, 30, 59), "08", "30", "2027-03-16 08:30:00"},
                      NextCase{"OneDigitBoxes", At(2027, 3, 15, 6, 0, 0), "7", "5", "2027-03-15 07:05:00"},
                      NextCase{"Midnight", At(2027, 3, 15, 23, 59, 59), "00", "00", "2027-03-16 00:00:00"},
                      NextCase{"YearEnd", At(2026, 12, 31, 23, 0, 0), "00", "30", "2027-01-01 00:30:00"},
                      NextCase{"LeapDay", At(2028, 2, 28, 9, 0, 0), "08", "30", "2028-02-29 08:30:00"},
                      NextCase{"Off", At(2027, 3, 15, 8, 0, 0), "08", "30", ""}),
    [](const ::testing::TestParamInfo<NextCase>& info) { return std::string(info.param.name); });

TEST_F(Control, SetDailyFromOutsideSwitchesOnMovesTheTimeAndSwitchesOff) {
  clock.Set(At(2027, 3, 15, 9, 0, 0));
  control.SetDaily(true, 7, 5, false);
  EXPECT_TRUE(control.On());
  EXPECT_EQ(StopCaptionGbk, view.caption);
  EXPECT_EQ("07", view.hour);
  EXPECT_EQ("05", view.minute);
  EXPECT_FALSE(view.hourEnabled);
  EXPECT_TRUE(view.timerEnabled);
  LocalTime next;
  ASSERT_TRUE(control.NextDaily(next));
  EXPECT_EQ("2027-03-16 07:05:00", Second(next));

  // Moved while on: still on, and the tick reads the new time.
  control.SetDaily(true, 9, 30, false);
  EXPECT_TRUE(control.On());
  EXPECT_EQ("09", view.hour);
  EXPECT_EQ("30", view.minute);
  ASSERT_TRUE(control.NextDaily(next));
  EXPECT_EQ("2027-03-15 09:30:00", Second(next));
  TickEachMinuteUntil(At(2027, 3, 15, 9, 30, 0));
  ASSERT_EQ(1u, launcher.started.size());
  EXPECT_EQ("cmd.exe /c autoexpdata.cmd", launcher.started[0].commandLine);
  EXPECT_EQ(ShowMode::Hidden, launcher.started[0].mode);
  control.RunEnded(1, 0, 60);  // ended: no daily run keeps the minute timer going once off

  control.SetDaily(false, 9, 30, false);
  EXPECT_FALSE(control.On());
  EXPECT_EQ(StartCaptionGbk, view.caption);
  EXPECT_TRUE(view.hourEnabled);
  EXPECT_FALSE(view.timerEnabled);
  EXPECT_FALSE(control.NextDaily(next));
  // Off when off changes nothing.
  view.calls.clear();
  control.SetDaily(false, 9, 30, false);
  EXPECT_TRUE(view.calls.empty());
  TickEachMinuteUntil(At(2027, 3, 16, 9, 31, 0));
  EXPECT_EQ(1u, launcher.started.size());
}

TEST_F(Control, AMissedDayIsCaughtUpOnlyWhenAskedAndSwitchingOffDropsIt) {
  for (bool catchUp : {false, true}) {
    FakeView v;
    FakeClock c;
    FakeLauncher l;
    FakeStore s;
    s.present = true;
    s.text = "2027-03-13 02:30 succeeded";
    FakeReporter r;
    FakeCatchUpTimer t;
    t.clock = &c;
    FakeWakeTimer w;
    FakeEvents e;
    std::int32_t off = 1;
    backup::BackupControl owner(v, c, l, s, r, t, w, off, e);
    c.Set(At(2027, 3, 15, 9, 0, 0));
    owner.SetDaily(true, 2, 30, catchUp);
    ASSERT_FALSE(r.records.empty()) << catchUp;
    EXPECT_EQ(Outcome::Missed, r.records.back().outcome) << catchUp;
    EXPECT_EQ(catchUp, r.records.back().catchUpPlanned);
    EXPECT_EQ(catchUp, t.timerOn);
    EXPECT_EQ(catchUp, owner.CatchUpPending());
    if (catchUp) EXPECT_EQ("2027-03-15 09:00:00", Second(t.timerStartedAt));
    owner.SetDaily(false, 2, 30, catchUp);
    EXPECT_FALSE(t.timerOn);
    EXPECT_FALSE(owner.CatchUpPending());
    c.Set(At(2027, 3, 15, 9, 2, 0));
    owner.CatchUpTimerFired();  // one already queued
    EXPECT_TRUE(l.started.empty()) << catchUp;
  }
}

TEST_F(Control, TheStartWithATimeKeepsAScheduleAlreadyOn) {
  clock.Set(At(2027, 3, 15, 9, 0, 0));
  control.Toggle();
  ASSERT_TRUE(control.On());
  control.StartAt(12, 0, false);
  EXPECT_TRUE(control.On());
  EXPECT_EQ(StopCaptionGbk, view.caption);
  EXPECT_TRUE(view.timerEnabled);
}

TEST_F(Control, TheButtonsRunIsFollowedToItsEndAndTheCreationWritesTheClock) {
  clock.Set(At(2027, 3, 15, 9, 41, 0));
  control.Recover();
  EXPECT_EQ("\xB5\xB1\xC7\xB0\xCA\xB1\xBC\xE4:09:41", view.status);  // 当前时间:09:41
  control.StartButton();
  ASSERT_EQ(1u, launcher.started.size());
  EXPECT_EQ("cmd.exe /c expdata.cmd", launcher.started[0].commandLine);
  EXPECT_EQ(ShowMode::Normal, launcher.started[0].mode);
  EXPECT_EQ(1u, control.Following());
  control.RunEnded(1, 3, 42);
  EXPECT_EQ(0u, control.Following());
  ASSERT_FALSE(reporter.records.empty());
  EXPECT_EQ(RunKind::Button, reporter.records.back().kind);
  EXPECT_EQ(Outcome::Failed, reporter.records.back().outcome);
  EXPECT_EQ(3u, reporter.records.back().exitCode);
}

TEST_F(Control, ARunsEndNamesWhatItsScriptLeftRunning) {
  clock.Set(At(2027, 3, 15, 2, 0, 0));
  control.StartAt(2, 30, false);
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
    FakeView view;
    FakeClock clock;
    FakeReporter reporter;
    FakeCatchUpTimer timer;
    FakeWakeTimer wakeTimer;
    FakeEvents events;
    std::int32_t autoBackupOff = 1;
    backup::BackupControl control(view, clock, launcher, store, reporter, timer, wakeTimer, autoBackupOff, events);
    clock.Set(At(2026, 12, day, 8, 0, 0));
    control.Recover();
    control.StartAt(12, 0, false);
    while (ToSeconds(clock.now) < ToSeconds(At(2026, 12, day, 12, 0, 0))) {
      clock.Advance(60);
      control.Tick();
    }
    ASSERT_FALSE(reporter.records.empty());
    const backup::RunRecord& minute = reporter.records.back();
    EXPECT_EQ("2026-12-" + std::to_string(day) + " 12:00:00", Second(minute.scheduled));
    if (day == 19) {
      EXPECT_EQ(Outcome::Skipped, minute.outcome);
      EXPECT_EQ("other-session", backup::EventFor(minute).strings[10]);
    } else {
      ASSERT_EQ(Outcome::Running, minute.outcome);
      EXPECT_TRUE(minute.lockOverridden);
      control.RunEnded(launcher.nextRun - 1, 0, 600);
    }
    // Kept as the first start's first look found it.
    EXPECT_EQ("2026-12-19 08:01:00", store.heldSince);
  }
  EXPECT_EQ(3u, launcher.started.size());
}

// The wake timer as the form's handlers drive it: each handler of the owner looks at it.
TEST_F(Control, TheWakeTimerFollowsEveryHandler) {
  clock.Set(At(2027, 3, 15, 1, 0, 0));
  control.SetWake(true);
  EXPECT_EQ("", wakeTimer.Take()) << "nothing while the daily backup is off";
  control.StartAt(2, 30, false);
  EXPECT_EQ("set 2027-03-15 02:29:00", wakeTimer.Take());
  EXPECT_EQ("2027-03-15 02:29:00", Second(control.NextWake().at));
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
  // Switched off and on, by the toggle and from outside.
  control.Toggle();
  EXPECT_EQ("cancel", wakeTimer.Take());
  control.Toggle();
  EXPECT_EQ("set 2027-03-16 02:59:00", wakeTimer.Take());
  control.SetDaily(true, 4, 0, false);
  control.SetDaily(false, 4, 0, false);
  EXPECT_EQ("set 2027-03-15 03:59:00|cancel", wakeTimer.Take());
  // No longer asked for while on; asked again; the program ends.
  control.SetDaily(true, 4, 0, false);
  control.SetWake(false);
  EXPECT_FALSE(control.NextWake().set);
  control.SetWake(true);
  control.Ending(backup::ProgramEnd::Operator);
  EXPECT_EQ("set 2027-03-15 03:59:00|cancel|set 2027-03-15 03:59:00|cancel", wakeTimer.Take());
  // The toggle's switches are the operator's events; the wake has none of its own here.
  for (const std::uint32_t id : events.Ids()) EXPECT_TRUE(id != 1500 && id != 1501) << id;
}

TEST_F(Control, WithoutWakeNoTimerIsSet) {
  clock.Set(At(2027, 3, 15, 1, 0, 0));
  control.StartAt(2, 30, false);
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
    backup::DailySetting own;
    backup::PolicyReading policy;
    if (setBy == SetBy::CommandLine) {
      own.on = true;
      own.time = {2, 30};
      own.origin = backup::DailySetting::Origin::CommandLine;
    }
    if (setBy == SetBy::Policy || setBy == SetBy::PolicyOff) {
      backup::RawValue& value = policy.At(backup::Hive::Machine, backup::PolicyName::AutoTime);
      value.present = true;
      value.type = 1;  // REG_SZ
      value.data = std::string(setBy == SetBy::Policy ? "02:30" : "off") + '\0';
    }
    control.Start(own, policy);
    if (setBy == SetBy::Window) {
      view.hour = "02";
      view.minute = "30";
      control.Toggle();
    }
  }
  // The events of the program's end.
  std::vector<backup::Event> Ends() const {
    std::vector<backup::Event> ends;
    for (const backup::Event& e : events.written) {
      if (e.id == 1303 || e.id == 1304) ends.push_back(e);
    }
    return ends;
  }
};

TEST_P(Ending, WithTheDailyBackupOnNamesTheRunItCosts) {
  const EndCase& c = GetParam();
  clock.Set(c.now);
  StartAs(c.setBy);
  ASSERT_EQ(c.setBy != SetBy::Nobody && c.setBy != SetBy::PolicyOff, control.On());
  ASSERT_EQ(c.setBy == SetBy::Policy || c.setBy == SetBy::PolicyOff, control.Managed());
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
  clock.Set(At(2027, 3, 15, 1, 0, 0));
  control.SetWake(true);
  control.StartAt(2, 30, false);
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

}  // namespace
}  // namespace backup_test
