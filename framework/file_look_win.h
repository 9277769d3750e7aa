#pragma once

// Looking into a folder for the newest files whose names match a pattern, off the window's
// thread: a folder of 100,000 files, or a share that does not answer, takes as long as it takes
// there, and the window and its timers go on meanwhile. Knows nothing of what the files are.

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/newest_files.h"

namespace fw {

// The files of folder (with its last backslash: "D:\backup\", "D:\", "\\server\share\") whose
// long names match name (NameMatches: * and ? in it), listed once: how many, the newest, the
// newest of at least minimumSize bytes; directories never count. A folder that cannot be read
// (missing: 3, access denied: 5, a share that cannot be reached: 53, 67...) is windowsError,
// never "no file"; lookedAt is when the listing ended. Blocks for as long as the folder takes.
base::NewestFiles LookForFiles(const std::string& folder, const std::string& name, std::uint64_t minimumSize);

// What folder's volume has free for this user (GetDiskFreeSpaceEx). 0, or the Windows error.
DWORD FreeSpaceOf(const std::string& folder, std::uint64_t& bytes);

// text with the program's environment variables put in (ExpandEnvironmentStrings: a %NAME% of a
// variable that is not set stays as written). False where Windows cannot expand it.
bool ExpandEnvironment(const std::string& text, std::string& expanded);

// The files, and the folder's volume's free space where it was asked for (base/newest_files.h).
using FileLookAnswer = base::LookAnswer;

// One look at a time on the system's thread pool; its end is posted to a window as a message
// (wParam and lParam 0), and the answer is then taken on the window's thread.
//
// Lifetime: the look's inputs and answer live in a block of their own that the pool's work item
// and this object share, each holding one reference; whichever lets go last frees it. Given up
// (this object destroyed, the program ending) while the look still waits on a folder, the block
// is marked abandoned and left to the work item, which then posts nothing and frees it when the
// folder answers, however late: nothing waits for a share that does not answer, and nothing
// freed is ever touched. Only one look goes at a time, so a share that hangs holds one thread of
// the pool, never one per request.
class TFileLook {
 public:
  TFileLook() = default;
  TFileLook(const TFileLook&) = delete;
  TFileLook& operator=(const TFileLook&) = delete;
  ~TFileLook();

  // Starts a look of folder and name (as LookForFiles), with the free space where freeSpace is
  // asked; message goes to window when it has ended. False while one is still under way (nothing
  // is started: ask again once its answer is taken), or when the pool refuses the work (then
  // GetLastError says why). An answer not taken yet is dropped for the new look.
  bool Start(HWND window, UINT message, const std::string& folder, const std::string& name, std::uint64_t minimumSize,
             bool freeSpace);
  bool Going() const;
  // The answer, once the look has ended (its message may also have been lost to a full queue:
  // asking again later finds it); false while it goes, or when none was started. Taken, the look
  // is over.
  bool Take(FileLookAnswer& answer);

  struct Job;

 private:
  Job* job_ = nullptr;
};

}  // namespace fw
