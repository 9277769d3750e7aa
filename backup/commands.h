#pragma once

#include "backup/launcher.h"

namespace backup {

// A backup is a site-provided script run by the command interpreter; the program only starts it.
struct BackupCommand {
  const char* commandLine;
  ShowMode show;
};

// Asked for by the operator: the console stays visible so the operator sees the script run.
inline constexpr BackupCommand ImmediateBackupCommand{"cmd.exe /c expdata.cmd", ShowMode::Normal};
// The daily run: nothing appears on the screen.
inline constexpr BackupCommand ScheduledBackupCommand{"cmd.exe /c autoexpdata.cmd", ShowMode::Hidden};

inline void StartBackup(Launcher& launcher, const BackupCommand& command) {
  launcher.Start(command.commandLine, command.show);
}

}  // namespace backup
