/*
 * Copies SYSTEMTIME's fields one by one; the fraction is cut, not rounded: 02:29:59.900 becomes
 * 02:29:59.
 */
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

}  // namespace base
