#include "backup/runs.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace backup_test {
namespace {

using backup::Outcome;
using backup::RunKind;
using backup::SkipReason;

class RunsTest : public ::testing::Test {
 protected:
  FakeLauncher launcher;
  FakeClock clock;
  FakeReporter reporter;
  backup::Runs runs{launcher, clock, reporter};

  const LocalTime day1 = At(2026, 12, 19, 2, 30, 0);
  const LocalTime day2 = At(2026, 12, 20, 2, 30, 0);

  const backup::RunRecord& Last() const { return reporter.records.back(); }
};

TEST_F(RunsTest, ADailyRunIsFollowedFromItsStartToItsEnd) {
  runs.StartDaily(day1, day1);
  ASSERT_EQ(1u, launcher.started.size());
  EXPECT_EQ("cmd.exe /c autoexpdata.cmd", launcher.started[0].commandLine);
  EXPECT_EQ(ShowMode::Hidden, launcher.started[0].mode);
  EXPECT_TRUE(launcher.started[0].machineWide);
  EXPECT_EQ(Outcome::Running, Last().outcome);
  EXPECT_EQ(1001u, Last().processId);

  clock.Set(At(2026, 12, 19, 2, 41, 0));
  runs.Ended(1, 3, 660);
  EXPECT_EQ(Outcome::Failed, Last().outcome);
  EXPECT_EQ(3u, Last().exitCode);
  EXPECT_EQ(660, Last().seconds);
  EXPECT_EQ(41, Last().ended.minute);
  EXPECT_EQ(0u, runs.Following());
  // An end reported twice, or for a run never started, changes nothing.
  runs.Ended(1, 0, 1);
  runs.Ended(42, 0, 1);
  EXPECT_EQ(2u, reporter.records.size());
}

TEST_F(RunsTest, TheButtonAlwaysStartsAndNeedsNoMachineWideObject) {
  launcher.heldElsewhere = true;
  launcher.going = {1};
  runs.StartDaily(day1, day1);  // held elsewhere: skipped
  runs.StartButton();
  runs.StartButton();
  ASSERT_EQ(2u, launcher.started.size());
  EXPECT_EQ("cmd.exe /c expdata.cmd", launcher.started[0].commandLine);
  EXPECT_EQ(ShowMode::Normal, launcher.started[0].mode);
  EXPECT_FALSE(launcher.started[0].machineWide);
  EXPECT_EQ(RunKind::Button, Last().kind);
}

TEST_F(RunsTest, ADailyMinuteWhileThePreviousRunIsGoingIsSkipped) {
  runs.StartDaily(day1, day1);
  launcher.going = {1};
  runs.StartDaily(day2, day2);
  EXPECT_EQ(1u, launcher.started.size());
  EXPECT_EQ(Outcome::Skipped, Last().outcome);
  EXPECT_EQ(SkipReason::PreviousRunGoing, Last().skip);
  EXPECT_EQ(20, Last().scheduled.day);
  // Once it has ended (its processes too), the next minute starts.
  launcher.going.clear();
  runs.StartDaily(At(2026, 12, 21, 2, 30, 0), At(2026, 12, 21, 2, 30, 0));
  EXPECT_EQ(2u, launcher.started.size());
}

TEST_F(RunsTest, AnObjectHeldWithoutABreakIsWaitedForOnlyUntilTheStuckThreshold) {
  launcher.heldElsewhere = true;
  runs.StartDaily(day1, day1);
  EXPECT_EQ(SkipReason::HeldElsewhere, Last().skip);
  // Still held at every minute's look, and a little before the threshold: skipped again.
  runs.Tick(At(2026, 12, 19, 3, 0, 0));
  const LocalTime early = At(2026, 12, 19, 2 + backup::StuckHours - 1, 30, 0);
  runs.StartDaily(early, early);
  EXPECT_EQ(Outcome::Skipped, Last().outcome);
  EXPECT_TRUE(launcher.started.empty());
  runs.Tick(At(2026, 12, 19, 23, 0, 0));
  // The next day, still held: the holder cannot stop the backups for ever.
  runs.StartDaily(day2, day2);
  ASSERT_EQ(1u, launcher.started.size());
  EXPECT_FALSE(launcher.started[0].machineWide);
  EXPECT_EQ(Outcome::Running, Last().outcome);
  EXPECT_TRUE(Last().lockOverridden);
  EXPECT_EQ("lock-overridden", backup::EventFor(Last()).strings[10]);
}

TEST_F(RunsTest, AnotherSessionsRunThatEndedInBetweenIsWaitedForAgain) {
  // Two sessions at one minute, day after day: the other one's run holds the object each night
  // and ends in between, so this session's minute is skipped every time and never starts beside it.
  launcher.heldElsewhere = true;
  runs.StartDaily(day1, day1);
  launcher.heldElsewhere = false;
  runs.Tick(At(2026, 12, 19, 3, 31, 0));
  launcher.heldElsewhere = true;
  runs.StartDaily(day2, day2);
  EXPECT_TRUE(launcher.started.empty());
  EXPECT_EQ(Outcome::Skipped, Last().outcome);
  EXPECT_EQ(SkipReason::HeldElsewhere, Last().skip);
}

TEST_F(RunsTest, AMissingScriptOrARefusedStartStartsNothingAndIsReported) {
  launcher.scriptMissing = true;
  runs.StartDaily(day1, day1);
  EXPECT_EQ(Outcome::ScriptNotFound, Last().outcome);
  runs.StartButton();
  EXPECT_EQ(Outcome::ScriptNotFound, Last().outcome);
  EXPECT_EQ(RunKind::Button, Last().kind);
  launcher.scriptMissing = false;
  launcher.refuseWith = 5;
  runs.StartDaily(day2, day2);
  EXPECT_EQ(Outcome::NotStarted, Last().outcome);
  EXPECT_EQ(5u, Last().windowsError);
  EXPECT_EQ(0u, runs.Following());
}

TEST_F(RunsTest, AWorkingFolderThatCannotBeReadStartsNothingAndIsReportedWithItsPathAndError) {
  launcher.folderUnreadable = 5;
  runs.StartDaily(day1, day1);
  EXPECT_EQ(Outcome::FolderUnreadable, Last().outcome);
  EXPECT_EQ(5u, Last().windowsError);
  EXPECT_EQ("D:\\veldrane", Last().folder);
  runs.StartButton();
  EXPECT_EQ(Outcome::FolderUnreadable, Last().outcome);
  EXPECT_EQ(RunKind::Button, Last().kind);
  EXPECT_TRUE(launcher.started.empty());
  EXPECT_EQ(0u, runs.Following());
}

TEST_F(RunsTest, ADailyRunStillGoingAfterTheThresholdIsReportedOnceAndNeverEnded) {
  runs.StartDaily(day1, day1);
  launcher.going = {1};
  runs.Tick(At(2026, 12, 19, 2 + backup::StuckHours - 1, 29, 59));
  EXPECT_EQ(1u, reporter.records.size());
  runs.Tick(At(2026, 12, 19, 2 + backup::StuckHours, 30, 0));
  EXPECT_EQ(Outcome::PossiblyStuck, Last().outcome);
  EXPECT_EQ(backup::StuckHours * 3600, Last().seconds);
  runs.Tick(At(2026, 12, 19, 2 + backup::StuckHours + 3, 0, 0));
  EXPECT_EQ(2u, reporter.records.size());
  // Its end is still reported when it comes.
  runs.Ended(1, 0, 30000);
  EXPECT_EQ(Outcome::Succeeded, Last().outcome);
}

TEST_F(RunsTest, AButtonRunIsNeverCalledStuck) {
  runs.StartButton();
  runs.Tick(At(2027, 3, 16, 9, 0, 0));
  EXPECT_EQ(1u, reporter.records.size());
}

TEST_F(RunsTest, AMissedDayIsReportedAsGiven) {
  runs.Missed(day1, day2, true);
  EXPECT_EQ(Outcome::Missed, Last().outcome);
  EXPECT_TRUE(Last().catchUpPlanned);
  runs.StartDaily(day1, day2, backup::Trigger::CatchUp);
  EXPECT_EQ(Outcome::CaughtUp, Last().outcome);
  EXPECT_EQ(1203u, backup::EventFor(Last()).id);
}

}  // namespace
}  // namespace backup_test
