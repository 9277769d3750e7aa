/*
 * Pins the exact text and show mode of the two backup commands, then sends both through
 * StartBackup into a FakeLauncher to check that they arrive unaltered and in order. The scripts
 * themselves are not run.
 */
#include "backup/commands.h"

#include <gtest/gtest.h>


#include "fakes.h"

namespace backup_test {
namespace {

TEST(BackupCommands, AreTheFixedCommandLinesAndShowModes) {
  EXPECT_STREQ("cmd.exe /c expdata.cmd", backup::ImmediateBackupCommand.commandLine);
  EXPECT_EQ(1, static_cast<int>(backup::ImmediateBackupCommand.show));  // SW_SHOWNORMAL
  EXPECT_STREQ("cmd.exe /c autoexpdata.cmd", backup::ScheduledBackupCommand.commandLine);
  EXPECT_EQ(0, static_cast<int>(backup::ScheduledBackupCommand.show));  // SW_HIDE
}

TEST(BackupCommands, StartBackupPassesThemUnchanged) {
  FakeLauncher launcher;
  backup::StartBackup(launcher, backup::ImmediateBackupCommand);
  backup::StartBackup(launcher, backup::ScheduledBackupCommand);
  // Has to stop the test on a mismatch, because the lines below index both entries.
  ASSERT_EQ(2u, launcher.started.size());
  EXPECT_EQ("cmd.exe /c expdata.cmd", launcher.started[0].commandLine);
  EXPECT_EQ(ShowMode::Normal, launcher.started[0].mode);
  EXPECT_EQ("cmd.exe /c autoexpdata.cmd", launcher.started[1].commandLine);
  EXPECT_EQ(ShowMode::Hidden, launcher.started[1].mode);
}

}  // namespace
}  // namespace backup_test
