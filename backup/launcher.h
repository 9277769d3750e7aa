#pragma once

// Starting a backup command: the one thing the backup control needs of the operating system.
// The real launcher (launcher_win.cpp) starts a process and forgets it; tests use a fake.

namespace backup {

// Window of the started process, with the values of the Win32 show commands.
enum class ShowMode : int {
  Hidden = 0,  // SW_HIDE
  Normal = 1,  // SW_SHOWNORMAL
};

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts commandLine and returns at once; the process is neither waited for nor watched.
  virtual void Start(const char* commandLine, ShowMode mode) = 0;
};

}  // namespace backup
