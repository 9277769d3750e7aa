#include "backup/backup_control.h"
#include "backup/policy_control.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "fakes.h"
#include "owner_fixture.h"

namespace backup_test {
namespace {

using backup::DailySetting;
using backup::Hive;
using backup::PolicyName;
using backup::PolicyReading;
using backup::RawValue;

const char kHint[] = "由管理员设置";

// The owner of the backup's state as the program wires it, driven as the form drives it.
class PolicyControlTest : public OwnerTest {
 protected:
  std::string Boxes() const { return view.hour + ":" + view.minute; }
  bool Hinted() const { return view.status.find(kHint) != std::string::npos; }
  // Managed: the toggle and both boxes disabled, the hint beside the clock.
  void ExpectManaged(bool managed) {
    EXPECT_EQ(!managed, view.toggleEnabled);
    EXPECT_EQ(managed, Hinted()) << view.status;
    if (managed) {
      EXPECT_FALSE(view.hourEnabled);
      EXPECT_FALSE(view.minuteEnabled);
    } else {
      EXPECT_EQ(!program.On(), view.hourEnabled);
      EXPECT_EQ(!program.On(), view.minuteEnabled);
    }
  }
  // The missed days reported, as their records.
  std::vector<backup::RunRecord> Missed() const {
    std::vector<backup::RunRecord> missed;
    for (const backup::RunRecord& r : reporter.records) {
      if (r.outcome == backup::Outcome::Missed) missed.push_back(r);
    }
    return missed;
  }
};

TEST_F(PolicyControlTest, APolicyTimeAtStartSwitchesOnAtItAsTheOrganisationsAndRunsAtItsMinute) {
  clock.Set(At(2027, 3, 15, 9, 0, 0));
  control.Start(CommandLine(1, 15), AutoTime("09:01"));
  EXPECT_EQ("09:01", Boxes());
  EXPECT_TRUE(program.On());
  EXPECT_TRUE(view.timerEnabled);
  EXPECT_EQ(backup::StopAutoBackupCaption, view.caption);
  ExpectManaged(true);
  EXPECT_EQ(std::vector<std::uint32_t>{1400}, events.Ids());

  // The operator's toggle does nothing, and logs nothing.
  control.Toggle();
  EXPECT_TRUE(program.On());
  EXPECT_TRUE(view.messages.empty());
  EXPECT_EQ(std::vector<std::uint32_t>{1400}, events.Ids());

  clock.Set(At(2027, 3, 15, 9, 1, 0));
  control.Tick();
  ASSERT_EQ(1u, launcher.started.size());
  EXPECT_NE(std::string::npos, launcher.started[0].commandLine.find("autoexpdata.cmd"));
  EXPECT_TRUE(Hinted()) << "the tick's status clock keeps the hint: " << view.status;
}

TEST_F(PolicyControlTest, AMovedTimeIsInTheBoxesOffSwitchesOffAndARemovedPolicyGivesTheCommandLinesBack) {
  control.Start(CommandLine(1, 15, true), AutoTime("02:30"));
  control.PolicyChanged(AutoTime("03:45"));
  EXPECT_EQ("03:45", Boxes());
  EXPECT_TRUE(program.On());
  ExpectManaged(true);

  control.PolicyChanged(AutoTime("25:99"));
  EXPECT_EQ("03:45", Boxes());
  EXPECT_TRUE(program.On());
  ExpectManaged(true);

  control.PolicyChanged(AutoTime("off"));
  EXPECT_FALSE(program.On());
  EXPECT_FALSE(view.timerEnabled);
  EXPECT_EQ(backup::StartAutoBackupCaption, view.caption);
  ExpectManaged(true);
  control.Toggle();
  EXPECT_FALSE(program.On()) << "off by policy is not the operator's to switch on";

  control.PolicyChanged(PolicyReading());
  EXPECT_EQ("01:15", Boxes());
  EXPECT_TRUE(program.On());
  EXPECT_TRUE(view.timerEnabled);
  ExpectManaged(false);
  const std::vector<std::uint32_t> ids = {1400, 1400, 1401, 1400, 1402};
  EXPECT_EQ(ids, events.Ids());
  EXPECT_EQ("command-line", events.written.back().strings[1]);
  EXPECT_EQ("on", events.written.back().strings[2]) << "/catchup is back";
}

TEST_F(PolicyControlTest, TheOperatorsSwitchIsLoggedAndSurvivesAPolicy) {
  control.Start(DailySetting(), PolicyReading());
  EXPECT_TRUE(events.written.empty());
  ExpectManaged(false);
  view.hour = "2";
  view.minute = "30";
  control.Toggle();
  ASSERT_EQ(1u, events.written.size());
  EXPECT_EQ(1301u, events.written[0].id);
  EXPECT_EQ(std::vector<std::string>{"02:30"}, events.written[0].strings);

  // A policy over it, then gone: the operator's 02:30 is back, on.
  control.PolicyChanged(AutoTime("04:00"));
  EXPECT_EQ("04:00", Boxes());
  control.PolicyChanged(PolicyReading());
  EXPECT_EQ("02:30", Boxes());
  EXPECT_TRUE(program.On());
  ExpectManaged(false);
  EXPECT_EQ("window", events.written.back().strings[1]);

  control.Toggle();
  EXPECT_FALSE(program.On());
  EXPECT_EQ(1302u, events.written.back().id);
  EXPECT_EQ(backup::EventLevel::Warning, events.written.back().level);
  EXPECT_EQ(std::vector<std::string>{"02:30"}, events.written.back().strings);

  // A time that never comes is refused with the message: no switch, no event.
  const std::size_t before = events.written.size();
  view.hour = "25";
  control.Toggle();
  EXPECT_FALSE(program.On());
  EXPECT_EQ(1u, view.messages.size());
  EXPECT_EQ(before, events.written.size());
}

TEST_F(PolicyControlTest, AReadingThatChangesNothingLeavesWhatTheOperatorTypes) {
  PolicyReading catchUp;
  catchUp.At(Hive::User, PolicyName::CatchUp) = Number(1);
  control.Start(DailySetting(), catchUp);
  view.hour = "7";
  control.PolicyChanged(catchUp);
  EXPECT_EQ("7", view.hour);
  ExpectManaged(false);
}

// A refused AutoTime at start keeps the command line's time running, but the administrator set
// it: the toggle stays the organisation's until the value is gone.
struct BadCase {
  const char* what;
  RawValue value;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

class ABadAutoTimeAtStart : public PolicyControlTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ABadAutoTimeAtStart, KeepsTheCommandLinesTimeLockedUntilItIsGone) {
  control.Start(CommandLine(2, 30), MachineAutoTime(GetParam().value));
  EXPECT_EQ("02:30", Boxes());
  EXPECT_TRUE(program.On());
  ExpectManaged(true);
  EXPECT_EQ(std::vector<std::uint32_t>{1401}, events.Ids());
  control.Toggle();
  EXPECT_TRUE(program.On()) << "the operator cannot switch it off";
  EXPECT_EQ(std::vector<std::uint32_t>{1401}, events.Ids()) << "and no 1302";

  control.PolicyChanged(PolicyReading());
  ExpectManaged(false);
  EXPECT_EQ(1402u, events.written.back().id);
  EXPECT_EQ((std::vector<std::string>{"02:30", "command-line", "off", "off"}), events.written.back().strings);
  control.Toggle();
  EXPECT_FALSE(program.On());
  EXPECT_EQ(1302u, events.written.back().id);
}

INSTANTIATE_TEST_SUITE_P(Values, ABadAutoTimeAtStart,
                         ::testing::Values(BadCase{"the DWORD 230", Number(230)}, BadCase{"25:99", Text("25:99")}));

// The command line's time, then the same time by policy: the schedule stays as it is, but it is
// the organisation's now; removed, the operator's again.
TEST_F(PolicyControlTest, TheSameTimeByPolicyLaterMakesItTheOrganisations) {
  clock.Set(At(2027, 3, 15, 1, 0, 0));
  control.Start(CommandLine(2, 30), PolicyReading());
  ExpectManaged(false);
  control.PolicyChanged(AutoTime("02:30"));
  EXPECT_EQ("02:30", Boxes());
  EXPECT_TRUE(program.On());
  ExpectManaged(true);
  EXPECT_EQ(std::vector<std::uint32_t>{1400}, events.Ids());
  control.Toggle();
  EXPECT_TRUE(program.On());
  control.PolicyChanged(PolicyReading());
  EXPECT_TRUE(program.On());
  ExpectManaged(false);
  EXPECT_EQ((std::vector<std::uint32_t>{1400, 1402}), events.Ids());
}

// The box of a refused time is modal: a policy refresh that comes while it is open is handled
// then, once the toggle has decided. The operator's switch was refused, so it is not logged and
// does not become theirs: the policy's time stands as the organisation's, and once the policy is
// gone the daily backup is as it was before the click.
TEST_F(PolicyControlTest, APolicyAppliedWhileARefusedTimesMessageIsOpenStaysThePolicys) {
  control.Start(DailySetting(), PolicyReading());
  view.hour = "25";
  view.minute = "99";
  view.whileMessageShown = [this] { control.PolicyChanged(AutoTime("03:00")); };
  control.Toggle();
  ASSERT_EQ(std::vector<std::string>{backup::InvalidTimeMessage}, view.messages);
  EXPECT_EQ("03:00", Boxes());
  EXPECT_TRUE(program.On());
  ExpectManaged(true);
  EXPECT_EQ(std::vector<std::uint32_t>{1400}, events.Ids()) << "no 1301: the operator switched nothing on";

  control.PolicyChanged(PolicyReading());
  EXPECT_FALSE(program.On());
  ExpectManaged(false);
  EXPECT_EQ((std::vector<std::uint32_t>{1400, 1402}), events.Ids());
  EXPECT_EQ("off", events.written.back().strings[0]);
}

// The operator's own time (or switch-off) after a start with /auto is the window's: 1402 says so
// when the policy over it goes.
TEST_F(PolicyControlTest, ARemovedPolicyNamesTheOperatorsTimeAsTheWindows) {
  control.Start(CommandLine(1, 15, true), PolicyReading());
  control.Toggle();
  view.hour = "3";
  view.minute = "0";
  control.Toggle();
  EXPECT_EQ((std::vector<std::uint32_t>{1302, 1301}), events.Ids());
  control.PolicyChanged(AutoTime("02:30"));
  control.PolicyChanged(PolicyReading());
  EXPECT_EQ("03:00", Boxes());
  EXPECT_EQ(1402u, events.written.back().id);
  EXPECT_EQ((std::vector<std::string>{"03:00", "window", "on", "off"}), events.written.back().strings);

  // Switched off by the operator: off, and so is the catch-up /catchup asked for.
  control.Toggle();
  control.PolicyChanged(AutoTime("02:30"));
  control.PolicyChanged(PolicyReading());
  EXPECT_FALSE(program.On());
  EXPECT_EQ((std::vector<std::string>{"off", "window", "off", "off"}), events.written.back().strings);
}

// CatchUp reaches the missed-day watch, over the command line's.
struct CatchUpCase {
  const char* what;
  bool commandLine;
  int policy;  // -1: not set
  bool planned;
};

void PrintTo(const CatchUpCase& c, std::ostream* os) { *os << c.what; }

class CatchUpOfAMissedDay : public PolicyControlTest, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(CatchUpOfAMissedDay, FollowsThePolicyOverTheCommandLine) {
  store.present = true;
  store.text = "2027-03-14 01:15 succeeded";
  clock.Set(At(2027, 3, 15, 9, 0, 0));
  PolicyReading reading;
  if (GetParam().policy >= 0) {
    reading.At(Hive::Machine, PolicyName::CatchUp) = Number(static_cast<std::uint32_t>(GetParam().policy));
  }
  control.Start(CommandLine(1, 15, GetParam().commandLine), reading);
  ASSERT_EQ(1u, Missed().size());
  EXPECT_EQ(GetParam().planned, Missed()[0].catchUpPlanned);
}

INSTANTIATE_TEST_SUITE_P(Sources, CatchUpOfAMissedDay,
                         ::testing::Values(CatchUpCase{"policy 1 without /catchup", false, 1, true},
                                           CatchUpCase{"policy 0 over /catchup", true, 0, false},
                                           CatchUpCase{"no policy, /catchup", true, -1, true},
                                           CatchUpCase{"no policy, no /catchup", false, -1, false}));

// A time the policy moves while the daily backup stands on keeps what today is owed: passed
// before today's daily backup ran, that day is missed (1202), and caught up where asked; a
// catch-up that waits goes on (for the latest missed day). A policy that switches the backup on
// adopts what has passed, as the operator's switch-on does.
struct MoveCase {
  const char* name;
  const char* stored;       // LastDaily before the start; null: none
  LocalTime now;            // the start, and the policy's change a minute later
  const char* commandLine;  // "HH:MM" of /auto; null: the plain start
  const char* startPolicy;  // AutoTime at the start; null: none
  const char* newPolicy;    // AutoTime announced later; null: removed
  bool catchUp;             // /catchup
  const char* missedAtStart;  // "YYYY-MM-DD HH:MM" reported at the start, "" none
  const char* missedByMove;   // reported after the change, "" none
  const char* storedAfter;    // LastDaily after the change
  const char* caughtUp;       // the day the catch-up ran for, 120 s after the start; "" none
  bool runsAtOnce;            // the change fell inside the new daily minute: its run starts
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class PolicyMovesTheTime : public PolicyControlTest, public ::testing::WithParamInterface<MoveCase> {
 protected:
  static DailySetting Own(const char* time, bool catchUp) {
    if (!time) return DailySetting();
    return CommandLine((time[0] - '0') * 10 + (time[1] - '0'), (time[3] - '0') * 10 + (time[4] - '0'), catchUp);
  }
  std::string MissedSince(std::size_t from) const {
    std::string days;
    for (std::size_t i = from; i < reporter.records.size(); ++i) {
      const backup::RunRecord& r = reporter.records[i];
      if (r.outcome != backup::Outcome::Missed) continue;
      days += (days.empty() ? "" : ", ") + backup::EventTime(r.scheduled).substr(0, 16) +
              (r.catchUpPlanned ? " catchup" : " none");
    }
    return days;
  }
};

TEST_P(PolicyMovesTheTime, KeepsWhatTodayIsOwed) {
  const MoveCase& c = GetParam();
  if (c.stored) {
    store.present = true;
    store.text = c.stored;
  }
  clock.Set(c.now);
  control.Start(Own(c.commandLine, c.catchUp), c.startPolicy ? AutoTime(c.startPolicy) : PolicyReading());
  EXPECT_EQ(c.missedAtStart, MissedSince(0)) << "at the start";
  const std::size_t before = reporter.records.size();
  clock.Advance(60);
  control.PolicyChanged(c.newPolicy ? AutoTime(c.newPolicy) : PolicyReading());
  EXPECT_EQ(c.missedByMove, MissedSince(before));
  EXPECT_EQ(c.storedAfter, store.text);
  EXPECT_EQ(c.runsAtOnce ? 1u : 0u, launcher.started.size());

  // The catch-up's timer, started at the start or by the change.
  clock.Set(c.now);
  clock.Advance(120);
  if (timer.timerOn) control.CatchUpTimerFired();
  std::string caughtUp;
  std::vector<backup::Outcome> order;
  for (const backup::RunRecord& r : reporter.records) {
    if (r.outcome == backup::Outcome::CaughtUp) caughtUp = backup::EventTime(r.scheduled).substr(0, 16);
    order.push_back(r.outcome);
  }
  EXPECT_EQ(c.caughtUp, caughtUp);
  const std::size_t runs = (*c.caughtUp ? 1u : 0u) + (c.runsAtOnce ? 1u : 0u);
  ASSERT_EQ(runs, launcher.started.size());
  if (*c.caughtUp) {
    control.RunEnded(launcher.nextRun - 1, 0, 60);
    EXPECT_EQ(std::string(c.caughtUp) + " succeeded", store.text);
    // Missed, started, ended, in that order.
    order.push_back(reporter.records.back().outcome);
    ASSERT_LE(3u, order.size());
    EXPECT_EQ(backup::Outcome::Missed, order[order.size() - 3]);
    EXPECT_EQ(backup::Outcome::CaughtUp, order[order.size() - 2]);
    EXPECT_EQ(backup::Outcome::Succeeded, order.back());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PolicyMovesTheTime,
    ::testing::Values(
        // 23:00 still ahead today when the policy moves it to 08:00 at 09:01: today's is missed.
        MoveCase{"OldTimeAheadNewPassed", "2027-03-14 23:00 succeeded", At(2027, 3, 15, 9, 0, 0), "23:00", nullptr,
                 "08:00", true, "", "2027-03-15 08:00 catchup", "2027-03-15 08:00 missed", "2027-03-15 08:00", false},
        MoveCase{"OldTimeAheadNewPassedWithoutCatchUp", "2027-03-14 23:00 succeeded", At(2027, 3, 15, 9, 0, 0), "23:00",
                 nullptr, "08:00", false, "", "2027-03-15 08:00 none", "2027-03-15 08:00 missed", "", false},
        // The policy's own time moved, and a removed policy giving the command line's back.
        MoveCase{"PolicyTimeMovedBack", "2027-03-14 23:00 succeeded", At(2027, 3, 15, 9, 0, 0), "01:15", "23:00",
                 "08:59", true, "", "2027-03-15 08:59 catchup", "2027-03-15 08:59 missed", "2027-03-15 08:59", false},
        MoveCase{"RemovedGivesAPassedTimeBack", "2027-03-14 23:00 succeeded", At(2027, 3, 15, 9, 0, 0), "08:00", "23:00",
                 nullptr, true, "", "2027-03-15 08:00 catchup", "2027-03-15 08:00 missed", "2027-03-15 08:00", false},
        // Today's ran already (at 07:00): nothing is owed, earlier or later.
        MoveCase{"RanTodayMovedLater", "2027-03-15 07:00 succeeded", At(2027, 3, 15, 9, 0, 0), "07:00", nullptr,
                 "08:00", true, "", "", "2027-03-15 07:00 succeeded", "", false},
        MoveCase{"RanTodayMovedEarlier", "2027-03-15 07:00 failed", At(2027, 3, 15, 9, 0, 0), "07:00", nullptr,
                 "06:00", true, "", "", "2027-03-15 07:00 failed", "", false},
        // Today's 07:00 missed, its catch-up waiting: it goes on, for that day.
        MoveCase{"MissedTodayCatchUpWaits", "2027-03-14 07:00 succeeded", At(2027, 3, 15, 9, 0, 0), "07:00", nullptr,
                 "08:00", true, "2027-03-15 07:00 catchup", "", "2027-03-15 07:00 missed", "2027-03-15 07:00",
                 false},
        MoveCase{"MissedTodayCatchUpWaitsMovedAhead", "2027-03-14 07:00 succeeded", At(2027, 3, 15, 9, 0, 0), "07:00",
                 nullptr, "10:00", true, "2027-03-15 07:00 catchup", "", "2027-03-15 07:00 missed", "2027-03-15 07:00",
                 false},
        // Yesterday's 07:00 missed, its catch-up waiting at 01:00: moved to 00:30, today's is the
        // latest missed day and the one catch-up runs for it; moved ahead, yesterday's runs.
        MoveCase{"MissedYesterdayNewPassedToday", "2027-03-13 07:00 succeeded", At(2027, 3, 15, 1, 0, 0), "07:00",
                 nullptr, "00:30", true, "2027-03-14 07:00 catchup", "2027-03-15 00:30 catchup",
                 "2027-03-15 00:30 missed", "2027-03-15 00:30", false},
        MoveCase{"MissedYesterdayNewAhead", "2027-03-13 07:00 succeeded", At(2027, 3, 15, 1, 0, 0), "07:00", nullptr,
                 "05:00", true, "2027-03-14 07:00 catchup", "", "2027-03-14 07:00 missed", "2027-03-14 07:00", false},
        // Moved to a time still ahead: today's runs at it.
        MoveCase{"NewTimeAhead", "2027-03-14 23:00 succeeded", At(2027, 3, 15, 9, 0, 0), "23:00", nullptr, "10:00",
                 true, "", "", "2027-03-14 23:00 succeeded", "", false},
        // Moved into the minute it is now (09:01:00): its run starts.
        MoveCase{"IntoTheMinute", "2027-03-14 23:00 succeeded", At(2027, 3, 15, 9, 0, 0), "23:00", nullptr, "09:01",
                 true, "", "", "2027-03-15 09:01 started", "", true},
        // Today handled without a run at the first start ever (07:00 passed before it): still handled.
        MoveCase{"AdoptedTodayAtTheFirstStart", nullptr, At(2027, 3, 15, 9, 0, 0), "07:00", nullptr, "08:00", true, "",
                 "", "2027-03-15 07:00 adopted", "", false},
        // Switched on by the policy (the plain start before): a switch-on, what has passed is adopted.
        MoveCase{"SwitchedOnByThePolicy", "2027-03-14 23:00 succeeded", At(2027, 3, 15, 9, 0, 0), nullptr, nullptr,
                 "08:00", true, "", "", "2027-03-15 08:00 adopted", "", false}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// Set from outside (the start, a policy's reading), the schedule's switch is nobody's hand: no
// 1301 or 1302, whatever it switches.
TEST_F(PolicyControlTest, TheScheduleSetFromOutsideIsNotTheOperatorsSwitch) {
  control.Start(CommandLine(2, 30), PolicyReading());
  EXPECT_TRUE(program.On());
  control.PolicyChanged(AutoTime("off"));
  EXPECT_FALSE(program.On());
  control.PolicyChanged(PolicyReading());
  EXPECT_TRUE(program.On());
  for (const std::uint32_t id : events.Ids()) EXPECT_TRUE(id != 1301 && id != 1302) << id;
}

// The wake timer follows WakeToRun over /wake, after each reading.
TEST_F(PolicyControlTest, WakeToRunGoesOverTheCommandLinesWake) {
  clock.Set(At(2027, 3, 15, 1, 0, 0));
  PolicyReading never;
  never.At(Hive::User, PolicyName::WakeToRun) = Number(0);
  control.Start(CommandLine(2, 30, false, true), never);
  EXPECT_EQ("", wakeTimer.Take()) << "not woken";
  control.PolicyChanged(PolicyReading());
  EXPECT_EQ("set 2027-03-15 02:29:00", wakeTimer.Take()) << "/wake's";
  PolicyReading always;
  always.At(Hive::Machine, PolicyName::WakeToRun) = Number(1);
  control.PolicyChanged(always);
  EXPECT_EQ("", wakeTimer.Take()) << "still set";
  control.PolicyChanged(never);
  EXPECT_EQ("cancel", wakeTimer.Take());
}

// What the owner runs of the backup files' setting after each of the program's calls: /expect's at
// the start, the policy's over it at an announcement (the schedule untouched, no 1400), kept
// through the operator's switch and a refused value, /expect's again once the policy is gone.
TEST_F(PolicyControlTest, TheBackupFilesSettingInForceFollowsEachReading) {
  DailySetting own = CommandLine(1, 15);
  own.expect = "D:\\%COMPUTERNAME%\\exp*.dmp";
  const backup::AppliedDaily started = control.Start(own, PolicyReading());
  for (const backup::BackupFilesSetting* files : {&started.files, &control.Applied().files}) {
    EXPECT_TRUE(files->set);
    EXPECT_FALSE(files->byPolicy);
    EXPECT_EQ("D:\\%COMPUTERNAME%\\exp*.dmp", files->written);
    EXPECT_EQ("D:\\WS01\\exp*.dmp", files->pattern.path) << "expanded in the program's environment";
    EXPECT_EQ(1u, files->minBackupKB);
    EXPECT_EQ(26u, files->maxBackupAgeHours);
    EXPECT_EQ(0u, files->minFreeMB);
  }

  PolicyReading policy;
  policy.At(Hive::User, PolicyName::BackupFiles) = Text("\\\\srv\\b\\%COMPUTERNAME%-*.dmp");
  policy.At(Hive::Machine, PolicyName::MinBackupKB) = Number(2048);
  policy.At(Hive::Machine, PolicyName::MaxBackupAgeHours) = Number(0);
  policy.At(Hive::User, PolicyName::MinFreeMB) = Number(100);
  control.PolicyChanged(policy);
  const backup::BackupFilesSetting& files = control.Applied().files;
  EXPECT_TRUE(files.set);
  EXPECT_TRUE(files.byPolicy);
  EXPECT_EQ("\\\\srv\\b\\WS01-*.dmp", files.pattern.path);
  EXPECT_EQ(2048u, files.minBackupKB);
  EXPECT_EQ(0u, files.maxBackupAgeHours);
  EXPECT_EQ(100u, files.minFreeMB);
  EXPECT_TRUE(events.written.empty()) << "nothing of the daily backup changed";
  EXPECT_EQ("01:15", Boxes());
  EXPECT_TRUE(program.On());
  ExpectManaged(false);

  control.Toggle();
  EXPECT_FALSE(program.On());
  EXPECT_EQ("\\\\srv\\b\\WS01-*.dmp", control.Applied().files.pattern.path) << "the operator's switch keeps it";
  EXPECT_EQ(2048u, control.Applied().files.minBackupKB);

  policy.At(Hive::User, PolicyName::BackupFiles) = Text("%COMPUTERNAME%-*.dmp");
  control.PolicyChanged(policy);
  EXPECT_EQ("\\\\srv\\b\\WS01-*.dmp", control.Applied().files.pattern.path) << "refused: the last good one";
  ASSERT_FALSE(events.written.empty());
  EXPECT_EQ(1401u, events.written.back().id);
  EXPECT_EQ("relative", events.written.back().strings[4]);

  control.PolicyChanged(PolicyReading());
  EXPECT_FALSE(control.Applied().files.byPolicy);
  EXPECT_EQ("D:\\WS01\\exp*.dmp", control.Applied().files.pattern.path);
  EXPECT_EQ(1u, control.Applied().files.minBackupKB);
  EXPECT_EQ(26u, control.Applied().files.maxBackupAgeHours);
  const std::vector<std::uint32_t> ids = {1302, 1401};
  EXPECT_EQ(ids, events.Ids());
}

// /expect alone: the daily backup off, the backups' place in force all the same.
TEST_F(PolicyControlTest, ThePatternAloneIsInForceWithTheDailyBackupOff) {
  DailySetting own;
  own.expect = "D:\\backup\\exp*.dmp";
  control.Start(own, PolicyReading());
  EXPECT_FALSE(program.On());
  EXPECT_TRUE(control.Applied().files.set);
  EXPECT_EQ("D:\\backup\\", control.Applied().files.pattern.folder);
  EXPECT_TRUE(events.written.empty());
}

}  // namespace
}  // namespace backup_test
