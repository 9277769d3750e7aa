#pragma once

// Starting a backup command: the one thing the backup control needs of the operating system.
// The real launcher (process_launcher_win.cpp) starts a process and follows it to its end; tests
// use a fake.

#include <cstdint>
#include <string>

namespace backup {

// Window of the started process, with the values of the Win32 show commands.
enum class ShowMode : int {
  Hidden = 0,  // SW_HIDE
  Normal = 1,  // SW_SHOWNORMAL
};

// What a start came to. A started run's end is reported later, by its number, to the
// launcher's owner (on the GUI thread).
struct StartReport {
  enum class Kind {
    Started,         // run, processId
    ScriptNotFound,  // the script is not in the working folder: nothing started
    NotStarted,      // the system refused: windowsError
    HeldElsewhere,   // the machine-wide object of the daily run is held: nothing started
    // Whether the script is there could not be read (access denied, a network folder gone):
    // windowsError and folder, the working folder; nothing started.
    FolderUnreadable,
  };
  Kind kind = Kind::NotStarted;
  std::uint32_t run = 0;
  std::uint32_t processId = 0;
  // The interpreter's creation time (the system's 100 ns units since 1601, UTC): with the
  // process id, it names the process for good.
  std::uint64_t created = 0;
  std::uint32_t windowsError = 0;
  std::string folder;  // code page 936, as Windows gives it
};

// What came of following again a run an earlier copy of the program started.
struct FollowReport {
  enum class Kind {
    Following,  // the same process still goes: run, seconds; its end is reported as a start's
    Ended,      // no such process any more: it ended unseen
    EndedSinceRestart,  // gone, and the system started after it did: it cannot have finished
  };
  Kind kind = Kind::Ended;
  std::uint32_t run = 0;
  std::int64_t seconds = 0;  // how long it has been going
};

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts commandLine if script is in the working folder, and returns at once. machineWide:
  // only if the machine-wide object of the daily run is free; it is then held for as long as
  // the started processes live.
  virtual StartReport Start(const char* commandLine, const char* script, ShowMode mode, bool machineWide) = 0;
  // Whether a started run's interpreter, or a process it started, is still going.
  virtual bool StillGoing(std::uint32_t run) = 0;
  // Whether the machine-wide object of the daily run is held now (by any run).
  virtual bool MachineWideHeld() = 0;
  // The interpreter of an earlier copy's run, found by its process id and creation time (a
  // process of that id created at another time is another program), followed as if started here.
  virtual FollowReport FollowAgain(std::uint32_t processId, std::uint64_t created) = 0;
};

}  // namespace backup
