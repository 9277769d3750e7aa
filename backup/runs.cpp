#include "backup/runs.h"

#include "backup/commands.h"

namespace backup {

Runs::Runs(Launcher& launcher, Clock& clock, RunReporter& reporter)
    : launcher_(launcher), clock_(clock), reporter_(reporter) {}

void Runs::StartButton() {
  const LocalTime now = clock_.Now();
  Start(RunKind::Button, Trigger::Button, now, now);
}

void Runs::StartDaily(const LocalTime& scheduled, const LocalTime& now, Trigger trigger) {
  if (dailyStarted_ && launcher_.StillGoing(dailyRun_)) {
    reporter_.Report(SkippedRun(scheduled, now, SkipReason::PreviousRunGoing, trigger));
    return;
  }
  Start(RunKind::Daily, trigger, scheduled, now);
}

void Runs::Start(RunKind kind, Trigger trigger, const LocalTime& scheduled, const LocalTime& now) {
  const BackupCommand& command = kind == RunKind::Button ? ImmediateBackupCommand : ScheduledBackupCommand;
  const std::int64_t wall = WallSeconds(now);
  StartReport report = StartBackup(launcher_, command, kind == RunKind::Daily);
  bool overridden = false;
  if (report.kind == StartReport::Kind::HeldElsewhere) {
    if (heldElsewhereSince_ < 0) heldElsewhereSince_ = wall;
    // Held without a break for StuckHours: no holder stops the backups for good.
    if (wall - heldElsewhereSince_ >= StuckHours * 3600) {
      report = StartBackup(launcher_, command, false);
      overridden = true;
    }
  }
  switch (report.kind) {
    case StartReport::Kind::HeldElsewhere:
      reporter_.Report(SkippedRun(scheduled, now, SkipReason::HeldElsewhere, trigger));
      return;
    case StartReport::Kind::ScriptNotFound:
      reporter_.Report(ScriptNotFoundRun(kind, trigger, scheduled, now));
      return;
    case StartReport::Kind::NotStarted:
      reporter_.Report(NotStartedRun(kind, trigger, scheduled, now, report.windowsError));
      return;
    case StartReport::Kind::Started:
      break;
  }
  RunRecord record = StartedRun(kind, trigger, scheduled, now, report.processId);
  record.processCreated = report.created;
  if (kind == RunKind::Daily) {
    record.lockOverridden = overridden;
    heldElsewhereSince_ = -1;
    dailyStarted_ = true;
    dailyRun_ = report.run;
  }
  active_.push_back(Active{report.run, record, wall, false});
  reporter_.Report(record);
}

FollowReport::Kind Runs::FollowAgain(const RunRecord& started, const LocalTime& now) {
  const FollowReport found = launcher_.FollowAgain(started.processId, started.processCreated);
  if (found.kind != FollowReport::Kind::Following) {
    reporter_.Report(ResultUnknownRun(started.trigger, started.scheduled, now, started.processId,
                                      found.kind == FollowReport::Kind::EndedSinceRestart));
    return found.kind;
  }
  const std::int64_t wall = WallSeconds(now) - (found.seconds < 0 ? 0 : found.seconds);
  RunRecord record = started;
  record.started = FromWallSeconds(wall);
  // Not this copy's daily run for the minute's rule: it still holds the machine-wide object it
  // inherited, which keeps the next daily minute from starting as any earlier start's run does.
  active_.push_back(Active{found.run, record, wall, false});
  return found.kind;
}

void Runs::Missed(const LocalTime& scheduled, const LocalTime& now, bool catchUpPlanned) {
  reporter_.Report(MissedRun(scheduled, now, catchUpPlanned));
}

void Runs::Ended(std::uint32_t run, std::uint32_t exitCode, std::int64_t seconds) {
  for (std::size_t i = 0; i < active_.size(); ++i) {
    if (active_[i].run != run) continue;
    const RunRecord record = EndedRun(active_[i].record, clock_.Now(), exitCode, seconds);
    active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(i));
    reporter_.Report(record);
    return;
  }
}

void Runs::Tick(const LocalTime& now) {
  const std::int64_t wall = WallSeconds(now);
  // Only an object held without a break counts towards starting anyway: a run of another session
  // that ended in between starts the count afresh.
  if (heldElsewhereSince_ >= 0 && !launcher_.MachineWideHeld()) heldElsewhereSince_ = -1;
  for (Active& a : active_) {
    if (a.record.kind != RunKind::Daily || a.stuckReported) continue;
    // Also makes the launcher report an end it could not deliver.
    if (!launcher_.StillGoing(a.run)) continue;
    const std::int64_t seconds = wall - a.startedWall;
    if (seconds < StuckHours * 3600) continue;
    a.stuckReported = true;
    reporter_.Report(StuckRun(a.record, seconds));
  }
}

}  // namespace backup
