#pragma once

// The operator's own hand on the daily backup, for the site's monitoring: a workstation whose
// operator switched the daily backup off is the likeliest one to stop backing up. Only the
// toggle's: a start with /auto is the shortcut's (no event), a policy's switch-on or off has
// the policy's events (backup/policy.h).
//   1301 SwitchedOnByOperator (Information): %1 the daily time (HH:MM)
//   1302 SwitchedOffByOperator (Warning): %1 the daily time it was on at (HH:MM)

#include "backup/event.h"
#include "backup/time_of_day.h"

namespace backup {

Event SwitchedOnEvent(const TimeOfDay& time);
Event SwitchedOffEvent(const TimeOfDay& time);

}  // namespace backup
