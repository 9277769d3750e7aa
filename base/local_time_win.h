#pragma once

// The system's local time as the program's LocalTime.

#include <windows.h>

#include "base/local_time.h"

namespace base {

// Every field but the day of the week and the milliseconds, which nothing of ours reads.
LocalTime FromSystemTime(const SYSTEMTIME& st);

// The workstation's clock now (GetLocalTime).
LocalTime LocalNow();

}  // namespace base
