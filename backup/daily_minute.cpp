#include "backup/daily_minute.h"

#include "backup/clock.h"

namespace backup {

namespace {

enum class End { AtOrBefore, After };

std::int64_t DailyMinute(std::int64_t wall, int hour, int minute, End end) {
  // The minute on the calendar day of wall, then the day before or after where it lies on the
  // wrong side.
  std::int64_t start = DayNumber(wall) * SecondsPerDay + hour * 3600 + minute * 60;
  if (end == End::AtOrBefore && start > wall) start -= SecondsPerDay;
  if (end == End::After && start <= wall) start += SecondsPerDay;
  return start;
}

}  // namespace

std::int64_t DailyMinuteAtOrBefore(std::int64_t wall, int hour, int minute) {
  return DailyMinute(wall, hour, minute, End::AtOrBefore);
}

std::int64_t DailyMinuteAfter(std::int64_t wall, int hour, int minute) {
  return DailyMinute(wall, hour, minute, End::After);
}

}  // namespace backup
