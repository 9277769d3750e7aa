#pragma once

// The user's regional time format (the local clock itself: base/local_time_win.h).

#include <string>
#include <string_view>

#include "framework/datetime.h"

namespace fw {

// Reads the regional time separator; at start-up and whenever the system announces a change.
void ReadRegionalSettings();

// With the regional settings last read.
std::string FormatDateTime(std::string_view format, const base::LocalTime& t);

}  // namespace fw
