#include "backup/backup_control.h"

#include "backup/daily_minute.h"

namespace backup {

BackupControl::BackupControl(ScheduleView& view, Clock& clock, Launcher& launcher, RunStore& store,
                             RunReporter& reporter, CatchUpTimer& catchUpTimer, WakeTimer& wakeTimer,
                             std::int32_t& autoBackupOff, EventWriter& events, const Environment& environment,
                             FileLook& fileLook, FilesReporter& filesReporter)
    : view_(view),
      clock_(clock),
      reporter_(reporter),
      runs_(launcher, clock, runsReporter_, &store),
      schedule_(view, clock, autoBackupOff),
      watch_(schedule_, clock, store, catchUpTimer),
      wake_(wakeTimer, events),
      policy_(schedule_, watch_, view, events, environment),
      events_(events),
      files_(fileLook, launcher, clock, checkedReporter_, filesReporter) {}

void BackupControl::Report(const RunRecord& record) {
  if (files_.Hold(record)) return;
  Tell(record);
  if (record.kind == RunKind::Daily && (record.outcome == Outcome::Running || record.outcome == Outcome::CaughtUp)) {
    files_.DailyStarted();
  }
}

void BackupControl::Tell(const RunRecord& record) {
  watch_.Reported(record);
  // Every start and end passes here: the wake keeps the computer awake while a run goes.
  wake_.RunsGoing(runs_.Following() != 0);
  reporter_.Report(record);
}

void BackupControl::Look(std::optional<LookReason> why) {
  if (!why) return;
  const LocalTime now = clock_.Now();
  LocalTime stored;
  if (watch_.RecordAhead(now, stored)) Report(FutureRecordRun(stored, now));
  Act(watch_.Look(*why, now));
}

// A missed day is a run record like the others; its catch-up is the daily run with the catch-up
// trigger.
void BackupControl::Act(const WatchDecision& decision) {
  switch (decision.what) {
    case WatchDecision::Do::Nothing:
      return;
    case WatchDecision::Do::ReportMissed:
      runs_.Missed(decision.day, decision.now, decision.catchUpPlanned);
      break;
    case WatchDecision::Do::StartMinute:
      if (!schedule_.TakeMinuteNow(decision.day)) return;
      runs_.StartDaily(decision.day, clock_.Now());
      break;
    case WatchDecision::Do::StartCatchUp:
      runs_.StartDaily(decision.day, clock_.Now(), Trigger::CatchUp);
      break;
  }
}

void BackupControl::TickSchedule() {
  const ScheduleTick tick = schedule_.Tick();
  if (!tick.ticked) return;
  runs_.Tick(tick.reading);
  if (tick.due == ScheduleTick::Due::Start) {
    runs_.StartDaily(tick.scheduled, tick.reading);
  } else if (tick.due == ScheduleTick::Due::ReadingsApart) {
    Look(LookReason::Tick);
  }
}

void BackupControl::Recover() {
  schedule_.WriteStatusClock();
  GoingRun going;
  if (watch_.Recover(going)) watch_.FollowedAgain(runs_.FollowAgain(going, clock_.Now()));
  LookAtFollowing();
}

// The refused time's message last: its box is modal, and its loop hands the form what comes
// meanwhile (a policy refresh, a run's end), which then finds every part done deciding.
void BackupControl::Toggle() {
  bool timeRefused = false;
  Look(policy_.Toggle(timeRefused));
  LookAtFollowing(true);
  LookAtWake();
  if (timeRefused) view_.ShowMessage(InvalidTimeMessage);
}

// The policy's WakeToRun goes over /wake, as its time over /auto.
AppliedDaily BackupControl::Start(const DailySetting& own, const PolicyReading& policy) {
  Look(policy_.Start(own, policy));
  LookAtFollowing(true);
  SetWake(policy_.Wake());
  files_.Set(policy_.Applied().files);
  return policy_.Applied();
}

void BackupControl::PolicyChanged(const PolicyReading& policy) {
  Look(policy_.PolicyChanged(policy));
  LookAtFollowing(true);
  SetWake(policy_.Wake());
  files_.Set(policy_.Applied().files);
}

void BackupControl::Tick() {
  if (schedule_.On()) {
    TickSchedule();
  } else if (followingTicks_) {
    runs_.Tick(clock_.Now());
  }
  LookAtFollowing();
  LookAtWake();
}

void BackupControl::LookAtFollowing(bool switched) {
  if (schedule_.On()) {
    followingTicks_ = false;  // the schedule's own ticks
    return;
  }
  // A switch-off stops the timer, also one inside a switch-on that could not get it.
  if (switched) followingTicks_ = false;
  const bool wanted = watch_.DailyRunGoing();
  if (wanted == followingTicks_) return;
  // Refused (the framework has told the operator): the run's end is still reported.
  if (!view_.SetTimerEnabled(wanted) && wanted) return;
  followingTicks_ = wanted;
}

// After either, the system's idea of the local wake moment may have moved (a time zone, daylight
// saving): the timer is set again even where the moment is the same.
void BackupControl::Resumed() {
  TickSchedule();
  Look(LookReason::Resume);
  LookAtWake(DailyWake::Force::Yes);
}

void BackupControl::ClockChanged() {
  TickSchedule();
  Look(LookReason::ClockChange);
  LookAtWake(DailyWake::Force::Yes);
}

void BackupControl::RunEnded(std::uint32_t run, std::uint32_t exitCode, std::int64_t seconds,
                             std::uint32_t leftProcessId) {
  runs_.Ended(run, exitCode, seconds, leftProcessId);
  LookAtFollowing();
}

void BackupControl::CatchUpTimerFired() { Act(watch_.CatchUpTimerFired()); }

// A held end told may be the daily run the minute timer still ticked for.
void BackupControl::FilesLooked(const LookAnswer& answer) {
  files_.Answered(answer);
  LookAtFollowing();
}

void BackupControl::FilesTimerFired() {
  files_.TimerFired();
  LookAtFollowing();
}

void BackupControl::StartButton() { runs_.StartButton(); }

void BackupControl::Ending(ProgramEnd end) {
  if (ended_) return;
  ended_ = true;
  wake_.Stop();
  LocalTime next;
  if (NextDaily(next)) events_.Write(EndedEvent(end, next, policy_.Managed(), policy_.Origin()));
}

void BackupControl::SetWake(bool wake) {
  wake_.SetWanted(wake);
  LookAtWake();
}

void BackupControl::LookAtWake(DailyWake::Force force) {
  int hour = 0;
  int minute = 0;
  const bool target = schedule_.Target(hour, minute);
  wake_.Update(clock_.Now(), schedule_.On() && target, hour, minute, force);
}

bool BackupControl::NextDaily(LocalTime& next) {
  int hour = 0;
  int minute = 0;
  if (!schedule_.On() || !schedule_.Target(hour, minute)) return false;
  next = FromWallSeconds(DailyMinuteAfter(WallSeconds(clock_.Now()), hour, minute));
  return true;
}

}  // namespace backup
