/*
 * Builds the two events for the operator's own switching of the daily backup: information when
 * switched on, a warning when switched off.
 */
#include "backup/operator_events.h"

namespace backup {

Event SwitchedOnEvent(const TimeOfDay& time) {
  Event event;
  event.id = event_id::SwitchedOnByOperator;
  event.level = EventLevel::Information;
  event.strings = {WrittenTime(time)};
  return event;
}

Event SwitchedOffEvent(const TimeOfDay& time) {
  Event event;
  event.id = event_id::SwitchedOffByOperator;
  event.level = EventLevel::Warning;
  event.strings = {WrittenTime(time)};
  return event;
}

}  // namespace backup
