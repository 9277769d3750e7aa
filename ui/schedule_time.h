#pragma once

// The schedule's wall-clock time in the framework's terms and back. Portable, so that the
// benchmarks format the status clock exactly as the form does.

#include "backup/schedule.h"
#include "framework/datetime.h"

namespace ui {

inline fw::DateTime ToDateTime(const backup::LocalTime& t) {
  fw::DateTime d;
  d.year = t.year;
  d.month = t.month;
  d.day = t.day;
  d.hour = t.hour;
  d.minute = t.minute;
  d.second = t.second;
  return d;
}

inline backup::LocalTime ToLocalTime(const fw::DateTime& d) {
  backup::LocalTime t;
  t.year = d.year;
  t.month = d.month;
  t.day = d.day;
  t.hour = d.hour;
  t.minute = d.minute;
  t.second = d.second;
  return t;
}

// The status clock's format.
inline constexpr const char* HourMinuteFormat = "hh:mm";

}  // namespace ui
