#pragma once

// The wall clock as the backup control reads it: the base's local time and clock, under the
// names the control has always used for them.

#include "base/clock.h"
#include "base/local_time.h"

namespace backup {

using base::Clock;
using base::DayNumber;
using base::FromWallSeconds;
using base::LocalTime;
using base::SecondsPerDay;
using base::WallSeconds;

}  // namespace backup
