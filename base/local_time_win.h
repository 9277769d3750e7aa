#pragma once

// The system's local time as the program's LocalTime.

#include <windows.h>

#include "base/local_time.h"

namespace base {

// Every field but the day of the week and the milliseconds, which nothing of ours reads.
LocalTime FromSystemTime(const SYSTEMTIME& st);

// The workstation's clock now (GetLocalTime).
LocalTime LocalNow();

// A file's time (UTC, a FILETIME's value) as the workstation's clock showed it then: by the time
// zone's rule for that date, summer time or not, as Explorer shows it, not by today's offset
// (FileTimeToLocalFileTime's). For showing only: the rules compare the UTC values. False for a
// time Windows cannot convert.
bool LocalFromFileTime(std::uint64_t utc, LocalTime& local);

}  // namespace base
