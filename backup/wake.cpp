#include "backup/wake.h"

#include "backup/daily_minute.h"
#include "backup/time_of_day.h"

namespace backup {

namespace {

bool SameMoment(const LocalTime& a, const LocalTime& b) { return WallSeconds(a) == WallSeconds(b); }

}  // namespace

WakeMoment NextWakeMoment(const LocalTime& now, bool on, int hour, int minute) {
  WakeMoment wake;
  if (!on) return wake;
  // The first daily minute whose moment a minute before it is still ahead of now.
  const std::int64_t daily = DailyMinuteAfter(WallSeconds(now) + WakeLeadSeconds, hour, minute);
  wake.set = true;
  wake.at = FromWallSeconds(daily - WakeLeadSeconds);
  return wake;
}

Event WakeEvent(std::uint32_t id, const LocalTime& at, int hour, int minute, std::uint32_t error) {
  Event event;
  event.id = id;
  event.level = EventLevel::Warning;
  TimeOfDay daily;
  daily.hour = hour;
  daily.minute = minute;
  event.strings = {EventTime(at), WrittenTime(daily), Decimal(error)};
  return event;
}

void DailyWake::Update(const LocalTime& now, bool scheduleOn, int hour, int minute, Force force) {
  const WakeMoment next = NextWakeMoment(now, wanted_ && scheduleOn, hour, minute);
  if (!next.set) {
    if (armed_.set || stale_) timer_.Cancel();
    armed_ = WakeMoment();
    stale_ = false;
    return;
  }
  if (force == Force::No && armed_.set && SameMoment(armed_.at, next.at)) return;
  std::uint32_t error = 0;
  switch (timer_.SetAt(next.at, error)) {
    case WakeTimer::Result::Set:
      armed_ = next;
      stale_ = false;
      break;
    case WakeTimer::Result::SetWithoutResume:
      armed_ = next;
      stale_ = false;
      if (!notSupportedReported_) events_.Write(WakeEvent(event_id::WakeNotSupported, next.at, hour, minute, error));
      notSupportedReported_ = true;
      break;
    case WakeTimer::Result::Refused:
      // Held nothing that counts, forced or not: the next look tries again. What the timer held
      // before may still be set in the system, to be cancelled when no wake is wanted.
      stale_ = stale_ || armed_.set;
      armed_ = WakeMoment();
      if (!refusedReported_) events_.Write(WakeEvent(event_id::WakeTimerRefused, next.at, hour, minute, error));
      refusedReported_ = true;
      break;
  }
}

void DailyWake::SetWanted(bool wanted) {
  wanted_ = wanted;
  Keep(wanted_ && runsGoing_);
}

void DailyWake::RunsGoing(bool going) {
  runsGoing_ = going;
  Keep(wanted_ && runsGoing_);
}

void DailyWake::Keep(bool awake) {
  if (awake == keptAwake_) return;
  keptAwake_ = awake;
  timer_.KeepAwake(awake);
}

void DailyWake::Stop() {
  if (armed_.set || stale_) timer_.Cancel();
  armed_ = WakeMoment();
  stale_ = false;
  Keep(false);
}

}  // namespace backup
