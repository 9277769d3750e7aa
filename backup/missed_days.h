#pragma once

// A daily time that passed while the program was not running, or the workstation slept, or the
// clock jumped over it: noticed when the program looks (at a start with the daily backup on,
// after a resume, after a clock change, when a tick finds its readings far apart), reported as
// missed, and run once later only when the administrator asked for catch-up. The minute tick's
// own rules (a late tick still runs, readings three hours apart or a clock set back catch
// nothing up) are untouched: this only looks at what they left.

#include <cstdint>

#include "backup/run_record.h"
#include "backup/run_store.h"
#include "backup/schedule.h"

namespace backup {

// How long after noticing a missed day its catch-up run starts: a workstation that has just
// woken or started settles first (network drives, the database service).
constexpr int CatchUpDelaySeconds = 120;

enum class LookReason {
  Start,        // the program started with the daily backup on (/auto)
  SwitchOn,     // the operator switched the daily backup on
  Resume,       // the workstation woke from sleep
  ClockChange,  // the system's clock was changed
  Tick,         // a tick found its readings a sleep or a large clock change apart
};

struct DueInput {
  bool haveRecord = false;  // false: the first start ever (or nothing readable was kept)
  HandledDaily last;        // the last daily time handled and its outcome
  LocalTime now;
  int hour = 0;             // the daily time
  int minute = 0;
  bool catchUp = false;     // /catchup
  LookReason why = LookReason::Start;
};

struct Due {
  enum class Action {
    Nothing,
    Adopt,                   // record day as handled, run and report nothing
    RecordMissed,            // record day as missed and report it
    RecordMissedAndCatchUp,  // the same, and run it once after the delay
    CatchUp,                 // day was recorded missed earlier and not caught up: run it once
  };
  Action action = Action::Nothing;
  LocalTime day;  // the daily time concerned
};

// What is due, from the last daily time handled: only the latest daily time at or before now can
// be due, however many days passed (one report, one catch-up). A date is handled once: a daily
// time of a date already handled (the time changed after that day's run, a clock set back) is
// never due again.
Due WhatIsDue(const DueInput& in);

// What the watch needs of the program: the reports and the one-shot catch-up timer.
class MissedDayView {
 public:
  virtual ~MissedDayView() = default;
  // A daily time that passed unhandled (event, tip, balloon); catchUpPlanned: its catch-up run
  // follows after the delay.
  virtual void ReportMissed(const LocalTime& day, const LocalTime& now, bool catchUpPlanned) = 0;
  // One shot, CatchUpDelaySeconds from now. False when the system refused the timer.
  virtual bool StartCatchUpTimer() = 0;
  virtual void StopCatchUpTimer() = 0;
  // Starts the daily script as the catch-up run of day.
  virtual void StartCatchUp(const LocalTime& day) = 0;
};

// What a run record tells of its daily time: false for the button's runs, and for a missed day,
// which the watch itself keeps.
bool DailyOutcomeOf(const RunRecord& record, DailyOutcome& outcome);

class MissedDays : public ScheduleObserver {
 public:
  MissedDays(DailySchedule& schedule, Clock& clock, RunStore& store, MissedDayView& view);
  MissedDays(const MissedDays&) = delete;
  MissedDays& operator=(const MissedDays&) = delete;

  // /catchup, as the start request gave it.
  void SetCatchUp(bool on) { catchUp_ = on; }
  // Looks for a daily time due; nothing while the daily backup is off.
  void Look(LookReason why);
  // The catch-up timer fired: runs the missed day unless something handled a daily time since.
  void CatchUpTimer();
  // The daily backup was switched off: a pending catch-up is dropped.
  void SwitchedOff();
  // What came of a daily time (a run's end, a skip): kept while the daily backup is on.
  void Handled(const LocalTime& day, DailyOutcome outcome);

  void ReadingsApart() override { Look(LookReason::Tick); }

  bool CatchUpPending() const { return pending_; }

 private:
  void LoadOnce();
  void Keep(const LocalTime& day, DailyOutcome outcome);
  bool PlanCatchUp(const LocalTime& day);

  DailySchedule& schedule_;
  Clock& clock_;
  RunStore& store_;
  MissedDayView& view_;
  bool catchUp_ = false;
  bool loaded_ = false;
  bool haveRecord_ = false;
  HandledDaily last_;
  bool pending_ = false;
  LocalTime pendingDay_;
};

}  // namespace backup
