#pragma once

#include "backup/launcher.h"

namespace backup {

// Starts the system's own command interpreter by its full path, so that a "cmd.exe" planted
// beside the program or in its working folder is never run instead.
class ProcessLauncher : public Launcher {
 public:
  void Start(const char* commandLine, ShowMode mode) override;
};

}  // namespace backup
