#pragma once

// The local clock and the user's regional time format.

#include <string>
#include <string_view>

#include "framework/datetime.h"

namespace fw {

DateTime Now();

// Reads the regional time separator; at start-up and whenever the system announces a change.
void ReadRegionalSettings();

// With the regional settings last read.
std::string FormatDateTime(std::string_view format, const DateTime& t);

}  // namespace fw
