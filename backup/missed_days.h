#pragma once

// A daily time that passed while the program was not running, or the workstation slept, or the
// clock jumped over it: noticed when the program looks (at a start with the daily backup on,
// after a resume, after a clock change, when a tick finds its readings far apart), reported as
// missed, and run once later only when the administrator asked for catch-up. The minute tick's
// own rules (a late tick still runs, readings three hours apart or a clock set back catch
// nothing up) are untouched: this only looks at what they left.

#include <cstdint>

#include "backup/launcher.h"
#include "backup/run_record.h"
#include "backup/run_store.h"
#include "backup/schedule.h"

namespace backup {

// How long after noticing a missed day its catch-up run starts: a workstation that has just
// woken or started settles first (network drives, the database service).
constexpr int CatchUpDelaySeconds = 120;

enum class LookReason {
  Start,        // the program started with the daily backup on (/auto)
  SwitchOn,     // the operator (or a group policy) switched the daily backup on
  Resume,       // the workstation woke from sleep
  ClockChange,  // the system's clock was changed
  Tick,         // a tick found its readings a sleep or a large clock change apart
  PolicyMoved,  // a group policy moved the daily time while the daily backup stood on
};

struct DueInput {
  bool haveRecord = false;  // false: the first start ever (or nothing readable was kept)
  HandledDaily last;        // the last daily time handled and its outcome
  LocalTime now;
  int hour = 0;             // the daily time
  int minute = 0;
  bool catchUp = false;     // /catchup
  LookReason why = LookReason::Start;
  // The last record's run was cut off: its end was never seen and the system started since.
  bool lastCutOff = false;
};

struct Due {
  enum class Action {
    Nothing,
    Adopt,                   // record day as handled, run and report nothing
    RecordMissed,            // record day as missed and report it
    RecordMissedAndCatchUp,  // the same, and run it once after the delay
    CatchUp,                 // day was recorded missed earlier (or cut off) and not caught up: run it once
    RunNow,                  // now lies inside day's minute, not handled yet: its run starts now
  };
  Action action = Action::Nothing;
  LocalTime day;  // the daily time concerned
  // The record lay on a date after today's and was taken as none (reported once).
  bool recordInFuture = false;
};

// What is due, from the last daily time handled: only the latest daily time at or before now can
// be due, however many days passed (one report, one catch-up). A date is handled once: a daily
// time of a date already handled (the time changed after that day's run, a clock set back) is
// never due again. A record on a date after today's (a clock that stood ahead, a foreign value)
// is no record. A look inside the daily minute itself, but for the operator's switch-on, runs it:
// the minute is now, not missed. Only a switch-on adopts what has passed: a time a policy moves
// while the daily backup stands on is looked at as any other look does, so a new time that has
// passed today, before today's daily backup ran, is today's missed day.
Due WhatIsDue(const DueInput& in);

// The one-shot timer of a missed day's catch-up; when it fires, the owner hands it to
// MissedDays::CatchUpTimerFired.
class CatchUpTimer {
 public:
  virtual ~CatchUpTimer() = default;
  // One shot, CatchUpDelaySeconds from now. False when the system refused the timer.
  virtual bool Start() = 0;
  virtual void Stop() = 0;
};

// What the owner is to do after a look or the catch-up timer, the watch having kept what it
// decided (the day adopted or missed, the catch-up planned): report day missed at now
// (catchUpPlanned: its catch-up run follows after the delay), start the run of day's minute (it
// is now; unless the schedule started that minute before), or start day's catch-up run.
struct WatchDecision {
  enum class Do { Nothing, ReportMissed, StartMinute, StartCatchUp };
  Do what = Do::Nothing;
  LocalTime day;
  LocalTime now;
  bool catchUpPlanned = false;
};

// What a run record tells of its daily time: false for the button's runs, and for a missed day,
// which the watch itself keeps.
bool DailyOutcomeOf(const RunRecord& record, DailyOutcome& outcome);

// The watch starts and reports nothing itself: each call returns what the owner is to do, and the
// owner tells it every run record (Reported) once it is made.
class MissedDays {
 public:
  MissedDays(DailySchedule& schedule, Clock& clock, RunStore& store, CatchUpTimer& timer);
  MissedDays(const MissedDays&) = delete;
  MissedDays& operator=(const MissedDays&) = delete;

  // /catchup, as the start request gave it.
  void SetCatchUp(bool on) { catchUp_ = on; }
  // The last daily time kept lies on a date after now's (a clock that stood ahead, a foreign
  // value): stored, to be reported; the look at now that follows takes it as no record and keeps
  // today's latest daily time at once, so that it is reported once. False while the daily backup
  // is off or its boxes hold no time, as the look then does nothing.
  bool RecordAhead(const LocalTime& now, LocalTime& stored);
  // Looks for a daily time due at now; nothing while the daily backup is off.
  WatchDecision Look(LookReason why, const LocalTime& now);
  // The catch-up timer fired: the missed day's catch-up, unless something handled a daily time
  // since.
  WatchDecision CatchUpTimerFired();
  // The daily backup was switched off: a pending catch-up is dropped.
  void SwitchedOff();
  // What came of a daily time (a start, a skip: while the daily backup is on; a run's end or its
  // stuck report: whatever the schedule's state, the run having gone on past a switch-off or been
  // found again by a plain start). Never a daily time on a date after today's.
  void Handled(const LocalTime& day, DailyOutcome outcome);
  // A run's record as the program reports it: what it tells of its daily time is handled, and
  // the daily run going is kept (from its start, while the daily backup is on, until its end).
  void Reported(const RunRecord& record);
  // At the program's start: true when an earlier copy left a daily run going (going), to be
  // followed again or its unseen end reported; FollowedAgain then takes what the launcher found.
  // Cut off by a restart of the system, its day counts as not done for catch-up.
  bool Recover(GoingRun& going);
  void FollowedAgain(FollowReport::Kind found);

  // A daily run is followed: from its start (or from being found again at the program's start)
  // until its end, also after the daily backup was switched off.
  bool DailyRunGoing() const { return haveGoing_; }

 private:
  void LoadOnce();
  void Keep(const LocalTime& day, DailyOutcome outcome);
  bool PlanCatchUp(const LocalTime& day);

  DailySchedule& schedule_;
  Clock& clock_;
  RunStore& store_;
  CatchUpTimer& timer_;
  bool catchUp_ = false;
  bool loaded_ = false;
  bool haveRecord_ = false;
  HandledDaily last_;
  bool pending_ = false;
  LocalTime pendingDay_;
  bool haveGoing_ = false;
  GoingRun going_;
  bool cutOff_ = false;
  LocalTime cutOffDay_;
};

}  // namespace backup
