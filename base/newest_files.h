#pragma once

// What a look into a folder keeps of the files it lists, however many there are: how many, the
// newest, and the newest of at least a size. One rule for the file-system look that lists them
// (framework/) and for the rules that judge its answer (backup/).

#include <cstdint>
#include <string>

namespace base {

struct ListedFile {
  std::string name;  // the last part only, as the system's A functions give it
  std::uint64_t size = 0;
  std::uint64_t written = 0;  // its last write: a FILETIME's value (100 ns units since 1601, UTC)
};

struct NewestFiles {
  // Set before the first Add: the smallest size of newestLargeEnough.
  std::uint64_t minimumSize = 0;
  // The folder could not be read (missing, access denied, a share that does not answer): the
  // system's error, and what was listed before it means nothing. 0: it was read.
  std::uint32_t windowsError = 0;
  std::uint32_t count = 0;  // the files listed (never a directory)
  ListedFile newest;        // the newest of them, when count is above 0
  bool largeEnoughFound = false;
  ListedFile newestLargeEnough;  // the newest of at least minimumSize bytes
  std::uint64_t lookedAt = 0;    // when the look was made, in the files' units

  // One entry of the listing. A directory never counts, whatever its name; of two files with the
  // same time the first listed stays.
  void Add(const char* name, std::uint64_t size, std::uint64_t written, bool directory);
};

// A look's answer: the files, and where it was asked for, the free space of the folder's volume
// for the program's user once the folder was read (freeSpaceError 0; else the Windows error, 21
// ERROR_NOT_READY where it was not asked for).
struct LookAnswer {
  NewestFiles files;
  std::uint32_t freeSpaceError = 21;
  std::uint64_t freeBytes = 0;
};

}  // namespace base
