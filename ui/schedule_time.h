#pragma once

// The status clock's format. Portable, so that the benchmarks format the status clock exactly
// as the form does.

namespace ui {

inline constexpr const char* HourMinuteFormat = "hh:mm";

}  // namespace ui
