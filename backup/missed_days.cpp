#include "backup/missed_days.h"

#include "backup/daily_minute.h"

namespace backup {

namespace {

std::int64_t DayOf(const LocalTime& t) { return DayNumber(WallSeconds(t)); }

// Whether day lies on a date after now's: a record there is no record.
bool OnALaterDate(const LocalTime& day, const LocalTime& now) { return DayOf(day) > DayOf(now); }

bool SameMinute(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute;
}

// Outcomes after which the daily script was started for that minute.
bool RanFor(DailyOutcome outcome) {
  return outcome != DailyOutcome::Adopted && outcome != DailyOutcome::Missed;
}

}  // namespace

bool DailyOutcomeOf(const RunRecord& record, DailyOutcome& outcome) {
  if (record.kind != RunKind::Daily) return false;
  switch (record.outcome) {
    case Outcome::Running: outcome = DailyOutcome::Started; return true;
    case Outcome::Succeeded: outcome = DailyOutcome::Succeeded; return true;
    case Outcome::Failed: outcome = DailyOutcome::Failed; return true;
    case Outcome::ScriptNotFound: outcome = DailyOutcome::ScriptNotFound; return true;
    case Outcome::NotStarted: outcome = DailyOutcome::NotStarted; return true;
    // Stored as a start the system refused: nothing ran, the day is handled (no new word, so
    // that an older copy reads it too).
    case Outcome::FolderUnreadable: outcome = DailyOutcome::NotStarted; return true;
    case Outcome::Skipped: outcome = DailyOutcome::Skipped; return true;
    case Outcome::PossiblyStuck: outcome = DailyOutcome::PossiblyStuck; return true;
    case Outcome::CaughtUp: outcome = DailyOutcome::CaughtUp; return true;
    // Its script ran for that minute and did not make a backup (run_store.h: why not a word of its own).
    case Outcome::NoNewBackupFile:
    case Outcome::BackupFolderUnreadable: outcome = NoNewBackupFileOutcome; return true;
    case Outcome::Missed:
    case Outcome::ResultUnknown:
    case Outcome::FutureRecord: return false;
  }
  return false;
}

Due WhatIsDue(const DueInput& in) {
  Due due;
  // The latest beginning of the daily minute at or before now.
  const LocalTime latest = FromWallSeconds(DailyMinuteAtOrBefore(WallSeconds(in.now), in.hour, in.minute));
  bool haveRecord = in.haveRecord;
  if (haveRecord && OnALaterDate(in.last.scheduled, in.now)) {
    haveRecord = false;
    due.recordInFuture = true;
  }
  // Started, woken or ticking after a gap inside the minute: it has come, not passed. The
  // operator's own switch-on inside it keeps the tick's rule (a minute begun starts nothing).
  const bool inside = in.why != LookReason::SwitchOn && WallSeconds(in.now) - WallSeconds(latest) < 60;
  if (!haveRecord) {
    due.action = inside ? Due::Action::RunNow : Due::Action::Adopt;
    due.day = latest;
    return due;
  }
  const std::int64_t latestDay = DayOf(latest);
  const std::int64_t lastDay = DayOf(in.last.scheduled);
  if (latestDay > lastDay) {
    due.day = latest;
    // Off until now: nothing of those days is the schedule's.
    if (in.why == LookReason::SwitchOn) {
      due.action = Due::Action::Adopt;
    } else if (inside) {
      due.action = Due::Action::RunNow;
    } else {
      due.action = in.catchUp ? Due::Action::RecordMissedAndCatchUp : Due::Action::RecordMissed;
    }
    return due;
  }
  // Recorded missed, and the clock is back inside that very minute: it runs.
  if (inside && in.last.outcome == DailyOutcome::Missed && SameMinute(latest, in.last.scheduled)) {
    due.action = Due::Action::RunNow;
    due.day = latest;
    return due;
  }
  // Reported before and not run: an earlier start without catch-up, or one that ended before the
  // delay was over; or a run the system's restart cut off.
  const bool notDone = in.last.outcome == DailyOutcome::Missed || in.lastCutOff;
  if (latestDay == lastDay && notDone && in.catchUp && in.why != LookReason::SwitchOn) {
    due.action = Due::Action::CatchUp;
    due.day = in.last.scheduled;
  }
  return due;
}

MissedDays::MissedDays(DailySchedule& schedule, Clock& clock, RunStore& store, CatchUpTimer& timer)
    : schedule_(schedule), clock_(clock), store_(store), timer_(timer) {}

void MissedDays::LoadOnce() {
  if (loaded_) return;
  loaded_ = true;
  haveRecord_ = store_.Load(last_);
  // A day an earlier copy ran is never run again by the tick, whatever the clock does.
  if (haveRecord_ && RanFor(last_.outcome)) schedule_.MarkStarted(last_.scheduled);
}

void MissedDays::Keep(const LocalTime& day, DailyOutcome outcome) {
  last_.scheduled = day;
  last_.scheduled.second = 0;
  last_.outcome = outcome;
  haveRecord_ = true;
  store_.Save(last_);
}

bool MissedDays::RecordAhead(const LocalTime& now, LocalTime& stored) {
  if (!schedule_.On()) return false;
  LoadOnce();
  int hour = 0;
  int minute = 0;
  if (!schedule_.Target(hour, minute) || !haveRecord_ || !OnALaterDate(last_.scheduled, now)) return false;
  stored = last_.scheduled;
  return true;
}

WatchDecision MissedDays::Look(LookReason why, const LocalTime& now) {
  WatchDecision decision;
  if (!schedule_.On()) return decision;
  LoadOnce();
  DueInput in;
  if (!schedule_.Target(in.hour, in.minute)) return decision;
  in.haveRecord = haveRecord_;
  in.last = last_;
  in.now = now;
  in.catchUp = catchUp_;
  in.why = why;
  in.lastCutOff = cutOff_ && haveRecord_ && SameMinute(last_.scheduled, cutOffDay_);
  const Due due = WhatIsDue(in);
  // Reported before this look (RecordAhead); kept at once, so that it is reported once whatever
  // comes of the minute.
  if (due.recordInFuture) Keep(due.day, DailyOutcome::Adopted);
  decision.day = due.day;
  decision.now = now;
  switch (due.action) {
    case Due::Action::Nothing:
      break;
    case Due::Action::RunNow:
      decision.what = WatchDecision::Do::StartMinute;
      break;
    case Due::Action::Adopt:
      Keep(due.day, DailyOutcome::Adopted);
      break;
    case Due::Action::RecordMissed:
      Keep(due.day, DailyOutcome::Missed);
      decision.what = WatchDecision::Do::ReportMissed;
      break;
    case Due::Action::RecordMissedAndCatchUp:
      Keep(due.day, DailyOutcome::Missed);
      decision.catchUpPlanned = PlanCatchUp(due.day);
      decision.what = WatchDecision::Do::ReportMissed;
      break;
    case Due::Action::CatchUp:
      // A cut-off run's day becomes missed: the catch-up (now or after a restart) runs it.
      if (last_.outcome != DailyOutcome::Missed) Keep(due.day, DailyOutcome::Missed);
      cutOff_ = false;
      PlanCatchUp(due.day);
      break;
  }
  return decision;
}

bool MissedDays::PlanCatchUp(const LocalTime& day) {
  if (!pending_) {
    if (!timer_.Start()) return false;
    pending_ = true;
  }
  pendingDay_ = day;
  return true;
}

WatchDecision MissedDays::CatchUpTimerFired() {
  WatchDecision decision;
  timer_.Stop();
  if (!pending_) return decision;
  pending_ = false;
  // Still the day reported and nothing handled since (a daily minute that came during the delay
  // ran that day's backup itself).
  if (!schedule_.On() || !haveRecord_ || last_.outcome != DailyOutcome::Missed ||
      !SameMinute(last_.scheduled, pendingDay_)) {
    return decision;
  }
  Keep(pendingDay_, DailyOutcome::CaughtUp);
  schedule_.MarkStarted(pendingDay_);
  decision.what = WatchDecision::Do::StartCatchUp;
  decision.day = pendingDay_;
  return decision;
}

void MissedDays::SwitchedOff() {
  if (pending_) timer_.Stop();
  pending_ = false;
}

void MissedDays::Handled(const LocalTime& day, DailyOutcome outcome) {
  const bool end = outcome == DailyOutcome::Succeeded || outcome == DailyOutcome::Failed ||
                   outcome == DailyOutcome::PossiblyStuck;
  // A run's end is its own news, whoever switched the daily backup off meanwhile: the record must
  // not keep saying started.
  if (!end && !schedule_.On()) return;
  LoadOnce();
  LocalTime minute = day;
  minute.second = 0;
  // A run started while the clock stood ahead, ending once it is corrected, would put the record
  // after today again, to be reported again.
  if (OnALaterDate(minute, clock_.Now())) return;
  // The end of a run for an earlier daily time (a long catch-up) does not take the place of a
  // later one handled meanwhile. What happens at a start is kept even when it lies earlier: the
  // clock has been set back, and the start is what the clock says now.
  if (end && haveRecord_ && WallSeconds(minute) < WallSeconds(last_.scheduled)) return;
  Keep(day, outcome);
}

void MissedDays::Reported(const RunRecord& record) {
  if (record.kind == RunKind::Daily) {
    const bool started = record.outcome == Outcome::Running || record.outcome == Outcome::CaughtUp;
    const bool ended = Ended(record);
    if (started && schedule_.On()) {
      going_.processId = record.processId;
      going_.created = record.processCreated;
      going_.scheduled = record.scheduled;
      going_.scheduled.second = 0;
      going_.trigger = record.trigger;
      haveGoing_ = true;
      store_.SaveGoing(going_);
    } else if (ended && haveGoing_ && record.processId == going_.processId &&
               record.processCreated == going_.created) {
      // Also while the daily backup is off: a run that goes on after the switch-off still ends.
      haveGoing_ = false;
      store_.ClearGoing();
    }
  }
  DailyOutcome outcome;
  if (DailyOutcomeOf(record, outcome)) Handled(record.scheduled, outcome);
}

bool MissedDays::Recover(GoingRun& going) {
  if (!store_.LoadGoing(going)) return false;
  going_ = going;
  haveGoing_ = true;
  return true;
}

void MissedDays::FollowedAgain(FollowReport::Kind found) {
  if (found == FollowReport::Kind::Following) return;  // its end is reported, and clears the value
  haveGoing_ = false;
  store_.ClearGoing();
  if (found == FollowReport::Kind::EndedSinceRestart) {
    cutOff_ = true;
    cutOffDay_ = going_.scheduled;
  }
}

}  // namespace backup
