#include "framework/file_look_win.h"

#include <cstring>
#include <utility>

#include "base/handles_win.h"
#include "framework/name_match.h"

namespace fw {

namespace {

std::uint64_t Value(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// The names alone and large batches (Windows 7 and later): what a folder of many files, or a
// share, answers fastest. Earlier Windows refuse either as an invalid parameter.
HANDLE FindFirst(const std::string& search, WIN32_FIND_DATAA& entry) {
  HANDLE find = FindFirstFileExA(search.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER) {
    find = FindFirstFileExA(search.c_str(), FindExInfoStandard, &entry, FindExSearchNameMatch, nullptr, 0);
  }
  return find;
}

}  // namespace

base::NewestFiles LookForFiles(const std::string& folder, const std::string& name, std::uint64_t minimumSize) {
  base::NewestFiles files;
  files.minimumSize = minimumSize;
  WIN32_FIND_DATAA entry;
  const base::UniqueFindFile find(FindFirst(folder + name, entry));
  if (!find) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) {
      // No name matched: the folder itself says whether it is there to be read.
      const DWORD attributes = GetFileAttributesA(folder.c_str());
      error = attributes == INVALID_FILE_ATTRIBUTES            ? GetLastError()
              : (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? ERROR_DIRECTORY
                                                              : 0;
    }
    files.windowsError = error;
  } else {
    do {
      if (NameMatches(entry.cFileName, name)) {
        files.Add(entry.cFileName, (static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow,
                  Value(entry.ftLastWriteTime), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
      }
    } while (FindNextFileA(find.Get(), &entry));
    // Anything but the list's end (a share gone in the middle) leaves the folder unread.
    const DWORD end = GetLastError();
    if (end != ERROR_NO_MORE_FILES) files.windowsError = end;
  }
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  files.lookedAt = Value(now);
  return files;
}

DWORD FreeSpaceOf(const std::string& folder, std::uint64_t& bytes) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr)) return GetLastError();
  bytes = available.QuadPart;
  return 0;
}

bool ExpandEnvironment(const std::string& text, std::string& expanded) {
  // Windows' own limit for the result, and so for the loop.
  const DWORD most = 32768;
  DWORD room = static_cast<DWORD>(text.size()) + 64;
  while (room <= most) {
    expanded.assign(room, '\0');
    const DWORD needed = ExpandEnvironmentStringsA(text.c_str(), &expanded[0], room);
    if (needed == 0) return false;
    if (needed <= room) {
      expanded.resize(std::strlen(expanded.c_str()));
      return true;
    }
    room = needed + 1;  // the A form has been seen to ask for one too few
  }
  return false;
}

struct TFileLook::Job {
  // One for the TFileLook, one for the work item.
  LONG references = 2;
  LONG done = 0;
  LONG abandoned = 0;
  HWND window = nullptr;
  UINT message = 0;
  std::string folder;
  std::string name;
  std::uint64_t minimumSize = 0;
  bool freeSpace = false;
  FileLookAnswer answer;
};

namespace {

void Release(TFileLook::Job* job) {
  if (InterlockedDecrement(&job->references) == 0) delete job;
}

// On a thread of the system's pool: the look, then only a message to the window's thread.
DWORD WINAPI LookOnPool(void* context) {
  TFileLook::Job* job = static_cast<TFileLook::Job*>(context);
  job->answer.files = LookForFiles(job->folder, job->name, job->minimumSize);
  if (job->freeSpace && job->answer.files.windowsError == 0) {
    job->answer.freeSpaceError = FreeSpaceOf(job->folder, job->answer.freeBytes);
  }
  InterlockedExchange(&job->done, 1);
  if (InterlockedCompareExchange(&job->abandoned, 0, 0) == 0) PostMessageA(job->window, job->message, 0, 0);
  Release(job);
  return 0;
}

void Abandon(TFileLook::Job* job) {
  InterlockedExchange(&job->abandoned, 1);
  Release(job);
}

}  // namespace

TFileLook::~TFileLook() {
  if (job_) Abandon(job_);
}

bool TFileLook::Going() const { return job_ && InterlockedCompareExchange(&job_->done, 0, 0) == 0; }

bool TFileLook::Start(HWND window, UINT message, const std::string& folder, const std::string& name,
                      std::uint64_t minimumSize, bool freeSpace) {
  if (Going()) {
    SetLastError(ERROR_BUSY);
    return false;
  }
  if (job_) Abandon(std::exchange(job_, nullptr));
  Job* job = new Job;
  job->window = window;
  job->message = message;
  job->folder = folder;
  job->name = name;
  job->minimumSize = minimumSize;
  job->freeSpace = freeSpace;
  // It may wait long on a share: the pool may add a thread rather than queue others behind it.
  if (!QueueUserWorkItem(LookOnPool, job, WT_EXECUTELONGFUNCTION)) {
    const DWORD error = GetLastError();
    delete job;
    SetLastError(error);
    return false;
  }
  job_ = job;
  return true;
}

bool TFileLook::Take(FileLookAnswer& answer) {
  if (!job_ || Going()) return false;
  answer = std::move(job_->answer);
  Release(std::exchange(job_, nullptr));
  return true;
}

}  // namespace fw
