#pragma once

// What reads the time asks of the clock: a seam, so that tests move the time themselves.

#include <string>

#include "base/local_time.h"

namespace base {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  // The time as the status clock shows it: "hh:mm" with the user's regional time separator.
  virtual std::string FormatHourMinute(const LocalTime& t) = 0;
};

}  // namespace base
