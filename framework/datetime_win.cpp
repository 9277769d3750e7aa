/*
 * Reads the local clock and the time separator from Windows; the separator stays in one shared
 * variable, still the default ":" until ReadRegionalSettings has run.
 */
#include "framework/datetime_win.h"

#include <windows.h>

namespace fw {

namespace {
FormatSettings regionalSettings;
}

DateTime Now() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  DateTime t;
  t.year = st.wYear;
  t.month = st.wMonth;
  t.day = st.wDay;
  t.hour = st.wHour;
  t.minute = st.wMinute;
  t.second = st.wSecond;
  t.millisecond = st.wMilliseconds;
  return t;
}

void ReadRegionalSettings() {
  char separator[16] = {};
  const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, separator, sizeof(separator));
  // The length counts the terminating NUL, so an empty setting gives 1 and only a failure gives 0.
  regionalSettings = MakeFormatSettings(length > 0, length > 0 ? std::string_view(separator) : std::string_view());
}

std::string FormatDateTime(std::string_view format, const DateTime& t) {
  return FormatDateTime(format, t, regionalSettings);
}

}  // namespace fw
