/*
 * Converts a UTC file time to local wall-clock time in two system steps, with SYSTEMTIME between
 * them.
 */
#include "base/file_time_win.h"

#include <windows.h>

#include "base/local_time_win.h"

namespace base {

bool LocalFromFileTime(std::uint64_t utc, LocalTime& local) {
  FILETIME file;
  file.dwLowDateTime = static_cast<DWORD>(utc);
  file.dwHighDateTime = static_cast<DWORD>(utc >> 32);
  SYSTEMTIME universal;
  SYSTEMTIME wall;
  // A null zone means the currently active one; if either step fails, local keeps its old value.
  if (!FileTimeToSystemTime(&file, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &wall)) {
    return false;
  }
  local = FromSystemTime(wall);
  return true;
}

}  // namespace base
