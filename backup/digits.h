#pragma once

// Numbers and times in ASCII digits, the one writer of them: the events' strings, the tip and
// the balloons, the stored records and the written daily time all go through it. By hand: the C
// library's formatted printing would add more to the program than everything else here.

#include <cstdint>
#include <string>

#include "backup/clock.h"

namespace backup {

// "9009": decimal digits, no leading zero.
std::string Decimal(std::uint64_t value);

// At least width digits, with leading zeros ("05"); a value below 0 as 0.
std::string Padded(int value, int width);

// The fields of a written time, in the order they are written.
enum class TimeField { Year, Month, Day, Hour, Minute, Second };

// The fields from..to of t in the one form every time is written in, "2026-12-19 02:30:00": the
// year in 4 digits, the others in 2, '-' inside the date, ' ' before the hour, ':' inside the
// time. TimeText(t, Month, Minute) is "12-19 02:30", TimeText(t, Hour, Minute) "02:30".
std::string TimeText(const LocalTime& t, TimeField from, TimeField to);

// "2026-12-19 02:30:00", the events' time form.
std::string EventTime(const LocalTime& t);

}  // namespace backup
