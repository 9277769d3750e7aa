#pragma once

// A file's time, as the file system keeps it (UTC), shown as the workstation's clock showed it.
// A file of its own, so that what does not show file times does not import what this calls.

#include <cstdint>

#include "base/local_time.h"

namespace base {

// A file's time (UTC, a FILETIME's value) as the workstation's clock showed it then: by the time
// zone's rule for that date, summer time or not, as Explorer shows it, not by today's offset
// (FileTimeToLocalFileTime's). For showing only: the rules compare the UTC values. False for a
// time Windows cannot convert.
bool LocalFromFileTime(std::uint64_t utc, LocalTime& local);

}  // namespace base
