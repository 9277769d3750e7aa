#include "backup/backup_control.h"

#include "backup/time_of_day.h"

namespace backup {

void BackupControl::WatchingReporter::Report(const RunRecord& record) {
  watch_.Reported(record);
  wake_.RunsGoing(runs_.Following() != 0);
  reporter_.Report(record);
}

void BackupControl::WatchView::ReportMissed(const LocalTime& day, const LocalTime& now, bool catchUpPlanned) {
  runs_.Missed(day, now, catchUpPlanned);
}

void BackupControl::WatchView::StartCatchUp(const LocalTime& day) {
  runs_.StartDaily(day, clock_.Now(), Trigger::CatchUp);
}

void BackupControl::WatchView::ReportFutureRecord(const LocalTime& stored, const LocalTime& now) {
  reporter_.Report(FutureRecordRun(stored, now));
}

FollowReport::Kind BackupControl::WatchView::FollowAgain(const RunRecord& started) {
  return runs_.FollowAgain(started, clock_.Now());
}

BackupControl::BackupControl(ScheduleView& view, Clock& clock, Launcher& launcher, RunStore& store,
                             RunReporter& reporter, CatchUpTimer& catchUpTimer, WakeTimer& wakeTimer,
                             std::int32_t& autoBackupOff, EventWriter& events)
    : view_(view),
      clock_(clock),
      reporter_(watch_, reporter, runs_, wake_),
      runs_(launcher, clock, reporter_, &store),
      schedule_(view, clock, runs_, autoBackupOff),
      watchView_(runs_, clock, reporter_, catchUpTimer),
      watch_(schedule_, clock, store, watchView_),
      wake_(wakeTimer, events),
      policy_(schedule_, watch_, view, events),
      events_(events) {
  schedule_.SetObserver(&watch_);
}

void BackupControl::Recover() {
  schedule_.WriteStatusClock();
  watch_.Recover();
  LookAtFollowing();
}

void BackupControl::Toggle() {
  policy_.Toggle();
  LookAtFollowing(true);
  LookAtWake();
}

// The policy's WakeToRun goes over /wake, as its time over /auto.
AppliedDaily BackupControl::Start(const DailySetting& own, const PolicyReading& policy) {
  const AppliedDaily now = policy_.Start(own, policy);
  LookAtFollowing(true);
  SetWake(policy_.Wake());
  return now;
}

void BackupControl::PolicyChanged(const PolicyReading& policy) {
  policy_.PolicyChanged(policy);
  LookAtFollowing(true);
  SetWake(policy_.Wake());
}

void BackupControl::StartAt(int hour, int minute, bool catchUp) {
  view_.SetBoxText(TimeBox::Hour, TwoDigits(hour));
  view_.SetBoxText(TimeBox::Minute, TwoDigits(minute));
  watch_.SetCatchUp(catchUp);
  if (!schedule_.On()) schedule_.Toggle();
  // Not the operator's switch-on: the schedule stood on since the last time handled.
  watch_.Look(LookReason::Start);
  LookAtFollowing(true);
  LookAtWake();
}

void BackupControl::Tick() {
  if (schedule_.On()) {
    schedule_.Tick();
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
  schedule_.Tick();
  watch_.Look(LookReason::Resume);
  LookAtWake(DailyWake::Force::Yes);
}

void BackupControl::ClockChanged() {
  schedule_.Tick();
  watch_.Look(LookReason::ClockChange);
  LookAtWake(DailyWake::Force::Yes);
}

void BackupControl::RunEnded(std::uint32_t run, std::uint32_t exitCode, std::int64_t seconds,
                             std::uint32_t leftProcessId) {
  runs_.Ended(run, exitCode, seconds, leftProcessId);
  LookAtFollowing();
}

void BackupControl::CatchUpTimerFired() { watch_.CatchUpTimer(); }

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

void BackupControl::SetDaily(bool on, int hour, int minute, bool catchUp) {
  if (on) {
    StartAt(hour, minute, catchUp);
  } else if (schedule_.On()) {
    // Not the operator's: no event, and no refusal under a policy.
    schedule_.Toggle();
    watch_.SwitchedOff();
    LookAtFollowing(true);
    LookAtWake();
  }
}

bool BackupControl::NextDaily(LocalTime& next) {
  int hour = 0;
  int minute = 0;
  if (!schedule_.On() || !schedule_.Target(hour, minute)) return false;
  LocalTime today = clock_.Now();
  const std::int64_t now = WallSeconds(today);
  today.hour = hour;
  today.minute = minute;
  today.second = 0;
  std::int64_t target = WallSeconds(today);
  if (target <= now) target += SecondsPerDay;
  next = FromWallSeconds(target);
  return true;
}

}  // namespace backup
