#include "base/local_time_win.h"

namespace base {

LocalTime FromSystemTime(const SYSTEMTIME& st) {
  LocalTime t;
  t.year = st.wYear;
  t.month = st.wMonth;
  t.day = st.wDay;
  t.hour = st.wHour;
  t.minute = st.wMinute;
  t.second = st.wSecond;
  return t;
}

LocalTime LocalNow() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return FromSystemTime(st);
}

bool LocalFromFileTime(std::uint64_t utc, LocalTime& local) {
  FILETIME file;
  file.dwLowDateTime = static_cast<DWORD>(utc);
  file.dwHighDateTime = static_cast<DWORD>(utc >> 32);
  SYSTEMTIME universal;
  SYSTEMTIME wall;
  if (!FileTimeToSystemTime(&file, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &wall)) {
    return false;
  }
  local = FromSystemTime(wall);
  return true;
}

}  // namespace base
