#pragma once

#include "backup/launcher.h"

namespace backup {

// A backup is a site-provided script run by the command interpreter; the program starts it and
// follows it to its end.
struct BackupCommand {
  const char* commandLine;
  const char* script;  // looked for in the working folder only, before anything is started
  ShowMode show;
};

// Asked for by the operator: the console stays visible so the operator sees the script run.
inline constexpr BackupCommand ImmediateBackupCommand{"cmd.exe /c expdata.cmd", "expdata.cmd", ShowMode::Normal};
// The daily run: nothing appears on the screen.
inline constexpr BackupCommand ScheduledBackupCommand{"cmd.exe /c autoexpdata.cmd", "autoexpdata.cmd", ShowMode::Hidden};

inline StartReport StartBackup(Launcher& launcher, const BackupCommand& command, bool machineWide = false) {
  return launcher.Start(command.commandLine, command.script, command.show, machineWide);
}

}  // namespace backup
