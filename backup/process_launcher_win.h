#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "backup/launcher.h"

namespace backup {

// What the launcher learnt of a run's end, once the system said its interpreter had ended.
struct EndReport {
  std::uint32_t exitCode = 0;
  std::int64_t seconds = 0;  // from the process's own creation and exit times
  std::uint32_t leftProcessId = 0;  // a process the script started that still goes (0: none)
};

// Starts the system's own command interpreter by its full path, so that a "cmd.exe" planted
// beside the program or in its working folder is never run instead, and only when the script
// is in the working folder (cmd.exe would otherwise look along PATH). Each run is followed
// without blocking anything: the system waits for the process and posts endMessage (wParam:
// the run's number) to the window given; the owner then calls TakeEnd. Runs are never ended by
// the program, not even when it exits.
class ProcessLauncher : public Launcher {
 public:
  ProcessLauncher();
  ~ProcessLauncher() override;
  ProcessLauncher(const ProcessLauncher&) = delete;
  ProcessLauncher& operator=(const ProcessLauncher&) = delete;

  // The window (an HWND) and message that hear of each run's end; before the first start.
  void NotifyEnds(void* window, unsigned endMessage);

  StartReport Start(const char* commandLine, const char* script, ShowMode mode, bool machineWide) override;
  bool StillGoing(std::uint32_t run) override;
  bool MachineWideHeld() override;
  FollowReport FollowAgain(std::uint32_t processId, std::uint64_t created) override;
  // On endMessage: the run's exit code, read now that its process has ended. False for a
  // number it does not follow (or whose end it has already given).
  bool TakeEnd(std::uint32_t run, EndReport& end);

  struct Run;

 private:
  void ForgetEndedRuns();
  void Follow(Run& run);
  void Forget(std::size_t index);

  void* window_ = nullptr;
  unsigned endMessage_ = 0;
  std::uint32_t nextRun_ = 1;
  std::vector<std::unique_ptr<Run>> runs_;
};

// The machine-wide object held while a daily run's processes live.
extern const char* const DailyRunObjectName;  // "Global\Veldrane.VeldraneBackup.DailyRun"

}  // namespace backup
