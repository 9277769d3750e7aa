#pragma once

// The one rule of "this daily minute, today's or tomorrow's": the schedule's tick (its target),
// the missed-day watch (the latest daily time), the program's end (the next daily moment) and the
// wake (a minute before the next daily time) all take it from here. Two ends, one arithmetic: the
// minute of the moment's own calendar day, moved a day back or on. Everything is local wall-clock
// seconds, as the clock shows them: a day is a calendar day, also on the days daylight saving
// begins and ends.

#include <cstdint>

namespace backup {

// The first second of the latest daily minute hour:minute at or before wall (wall-clock seconds):
// its first second itself counts, so that a minute that has begun is now.
std::int64_t DailyMinuteAtOrBefore(std::int64_t wall, int hour, int minute);
// The first second of the first daily minute hour:minute strictly after wall: inside the minute,
// or at its first second, it is tomorrow's.
std::int64_t DailyMinuteAfter(std::int64_t wall, int hour, int minute);

}  // namespace backup
