#pragma once

// Who sets the daily backup: a group policy, over the command line, over the operator. The
// policy is read at start and when Windows announces a change; each reading is applied to the
// schedule as the switch the operator would make (the boxes, then on or off), the toggle and the
// boxes the organisation's while the policy sets the time. The operator's own switch on and off
// is logged here, and only theirs. Whether a switch calls for a look for a missed day, and why,
// is returned: the owner looks.

#include <optional>

#include "backup/missed_days.h"
#include "backup/policy.h"
#include "backup/event.h"
#include "backup/schedule.h"

namespace backup {

class PolicyControl {
 public:
  // environment: the program's, in which the backup files' pattern is expanded.
  PolicyControl(DailySchedule& schedule, MissedDays& watch, ScheduleView& view, EventWriter& events,
                const Environment& environment);
  PolicyControl(const PolicyControl&) = delete;
  PolicyControl& operator=(const PolicyControl&) = delete;

  // Each returns the look for a daily time due that the switch calls for (none: no look).

  // The start: own is the command line's (on at a time, catch-up) or the plain start's; the
  // policy read now goes over it. A daily time missed since the last one handled is looked for
  // as at any start with the daily backup on. What now runs is Applied().
  std::optional<LookReason> Start(const DailySetting& own, const PolicyReading& reading);
  // Windows announced that group policy was applied again. A daily backup the policy switches on
  // is taken as the operator's switch-on takes it: a time that has passed today runs tomorrow. A
  // time it moves while the daily backup stands on keeps what today is owed: passed before
  // today's daily backup ran, that day is missed (reported, caught up where asked), and a
  // catch-up that waits goes on.
  std::optional<LookReason> PolicyChanged(const PolicyReading& reading);
  // The toggle, as the operator presses it: nothing while the policy sets the time. A switch
  // that happens is logged (1301 with its time, 1302). timeRefused: a switch-on refused for a
  // time that can never come, for the owner to say so.
  std::optional<LookReason> Toggle(bool& timeRefused);

  // What the schedule was last set to: the daily backup that runs, and the backup files' setting
  // in force (files: the policy's over /expect's, after each Start, PolicyChanged and Toggle).
  const AppliedDaily& Applied() const { return last_; }
  bool Managed() const { return schedule_.Managed(); }
  // Who set the daily backup where no policy sets the time: the command line or the window.
  DailySetting::Origin Origin() const { return own_.origin; }
  // WakeToRun over the command line's: whether the computer is to be woken for the daily time.
  bool Wake() const { return last_.daily.wake; }

 private:
  std::optional<LookReason> Read(const PolicyReading& reading, LookReason why);
  std::optional<LookReason> Apply(const AppliedDaily& applied, LookReason why);

  DailySchedule& schedule_;
  MissedDays& watch_;
  ScheduleView& view_;
  EventWriter& events_;
  GroupPolicy policy_;
  // The daily backup without a policy: the command line's, then as the operator set it.
  DailySetting own_;
  // What the schedule was last set to, so that a reading that changes nothing touches nothing
  // (not even what the operator is typing into the boxes).
  AppliedDaily last_;
  bool applied_ = false;
};

}  // namespace backup
