#include "backup/policy_control.h"

#include "backup/operator_events.h"
#include "backup/time_of_day.h"

namespace backup {

namespace {

bool SameSchedule(const AppliedDaily& a, const AppliedDaily& b) {
  return a.managed == b.managed && a.daily.on == b.daily.on && a.daily.time.hour == b.daily.time.hour &&
         a.daily.time.minute == b.daily.time.minute;
}

}  // namespace

PolicyControl::PolicyControl(DailySchedule& schedule, MissedDays& watch, ScheduleView& view, EventWriter& events,
                             const Environment& environment)
    : schedule_(schedule), watch_(watch), view_(view), events_(events), policy_(&environment) {}

std::optional<LookReason> PolicyControl::Start(const DailySetting& own, const PolicyReading& reading) {
  own_ = own;
  // Not the operator's switch-on: the schedule stood on since the last time handled.
  return Read(reading, LookReason::Start);
}

std::optional<LookReason> PolicyControl::PolicyChanged(const PolicyReading& reading) {
  return Read(reading, LookReason::SwitchOn);
}

std::optional<LookReason> PolicyControl::Read(const PolicyReading& reading, LookReason why) {
  const GroupPolicy::Result result = policy_.Read(reading, own_);
  for (const Event& event : result.events) events_.Write(event);
  return Apply(result.applied, why);
}

std::optional<LookReason> PolicyControl::Apply(const AppliedDaily& applied, LookReason why) {
  watch_.SetCatchUp(applied.daily.catchUp);
  const bool same = applied_ && SameSchedule(applied, last_);
  last_ = applied;
  applied_ = true;
  if (same) return std::nullopt;
  const std::string hour = TwoDigits(applied.daily.time.hour);
  const std::string minute = TwoDigits(applied.daily.time.minute);
  const bool moved = view_.BoxText(TimeBox::Hour) != hour || view_.BoxText(TimeBox::Minute) != minute;
  if (moved) {
    view_.SetBoxText(TimeBox::Hour, hour);
    view_.SetBoxText(TimeBox::Minute, minute);
  }
  std::optional<LookReason> look;
  if (applied.daily.on) {
    const bool wasOn = schedule_.On();
    if (!wasOn) schedule_.Toggle();
    // Switched on, it adopts what has passed; moved while on, today's daily backup is still owed.
    if (!wasOn || moved) look = wasOn ? LookReason::PolicyMoved : why;
  } else if (schedule_.On()) {
    schedule_.Toggle();
    watch_.SwitchedOff();
  }
  schedule_.SetManaged(applied.managed);
  return look;
}

std::optional<LookReason> PolicyControl::Toggle(bool& timeRefused) {
  timeRefused = false;
  // The organisation's, also for a click that reaches a disabled button.
  if (schedule_.Managed()) return std::nullopt;
  const bool wasOn = schedule_.On();
  timeRefused = !schedule_.Toggle();
  // A time that can never come, or no timer: nothing switched.
  if (schedule_.On() == wasOn) return std::nullopt;
  own_.on = schedule_.On();
  own_.origin = DailySetting::Origin::Window;
  int hour = 0;
  int minute = 0;
  if (schedule_.Target(hour, minute)) own_.time = {hour, minute};
  last_ = policy_.Resolve(own_);
  applied_ = true;
  if (own_.on) {
    events_.Write(SwitchedOnEvent(own_.time));
    return LookReason::SwitchOn;
  }
  events_.Write(SwitchedOffEvent(own_.time));
  watch_.SwitchedOff();
  return std::nullopt;
}

}  // namespace backup
