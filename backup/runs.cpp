#include "backup/runs.h"

#include "backup/commands.h"

namespace backup {

Runs::Runs(Launcher& launcher, Clock& clock, RunReporter& reporter, RunStore* store)
    : launcher_(launcher), clock_(clock), reporter_(reporter), store_(store) {}

void Runs::StartButton() {
  const LocalTime now = clock_.Now();
  Start(RunKind::Button, Trigger::Button, now, now, false);
}

void Runs::StartDaily(const LocalTime& scheduled, const LocalTime& now, Trigger trigger) {
  const std::int64_t wall = WallSeconds(now);
  LookAtObject(wall);
  const bool ownGoing = DailyGoing();
  const bool somethingGoes = ownGoing || heldSince_ >= 0;
  if (somethingGoes) {
    // Our latest start counts only while a run of ours goes: once it has ended, a holder that is
    // not ours is waited for from its own first sight.
    std::int64_t since = heldSince_;
    if (ownGoing && lastDailyStart_ > since) since = lastDailyStart_;
    if (wall - since < StuckHours * 3600) {
      const bool ours = ownGoing || heldByOwnRun_;
      reporter_.Report(SkippedRun(scheduled, now, ours ? SkipReason::PreviousRunGoing : SkipReason::HeldElsewhere,
                                  trigger));
      return;
    }
  }
  Start(RunKind::Daily, trigger, scheduled, now, somethingGoes);
}

void Runs::Start(RunKind kind, Trigger trigger, const LocalTime& scheduled, const LocalTime& now, bool overriding) {
  const BackupCommand& command = kind == RunKind::Button ? ImmediateBackupCommand : ScheduledBackupCommand;
  const bool daily = kind == RunKind::Daily;
  const std::int64_t wall = WallSeconds(now);
  StartReport report = StartBackup(launcher_, command, daily);
  bool tookObject = daily;
  if (report.kind == StartReport::Kind::HeldElsewhere) {
    if (!overriding) {
      // Taken since the look: its first minute held.
      SetHeldSince(wall);
      heldByOwnRun_ = false;
      reporter_.Report(SkippedRun(scheduled, now, SkipReason::HeldElsewhere, trigger));
      return;
    }
    report = StartBackup(launcher_, command, false);
    tookObject = false;
  }
  switch (report.kind) {
    case StartReport::Kind::HeldElsewhere:  // only with the object, handled above
      reporter_.Report(SkippedRun(scheduled, now, SkipReason::HeldElsewhere, trigger));
      return;
    case StartReport::Kind::ScriptNotFound:
      reporter_.Report(ScriptNotFoundRun(kind, trigger, scheduled, now));
      return;
    case StartReport::Kind::NotStarted:
      reporter_.Report(NotStartedRun(kind, trigger, scheduled, now, report.windowsError));
      return;
    case StartReport::Kind::FolderUnreadable:
      reporter_.Report(FolderUnreadableRun(kind, trigger, scheduled, now, report.windowsError, report.folder));
      return;
    case StartReport::Kind::Started:
      break;
  }
  RunRecord record = StartedRun(kind, trigger, scheduled, now, report.processId);
  record.processCreated = report.created;
  record.run = report.run;
  if (daily) {
    record.lockOverridden = overriding;
    lastDailyStart_ = wall;
    dailyRuns_.push_back(report.run);
    if (tookObject) {
      SetHeldSince(wall);
      heldByOwnRun_ = true;
    }
  }
  active_.push_back(Active{report.run, record, wall, false});
  reporter_.Report(record);
}

FollowReport::Kind Runs::FollowAgain(const GoingRun& going, const LocalTime& now) {
  const FollowReport found = launcher_.FollowAgain(going.processId, going.created);
  if (found.kind != FollowReport::Kind::Following) {
    reporter_.Report(ResultUnknownRun(going.trigger, going.scheduled, now, going.processId,
                                      found.kind == FollowReport::Kind::EndedSinceRestart));
    return found.kind;
  }
  const std::int64_t wall = WallSeconds(now) - (found.seconds < 0 ? 0 : found.seconds);
  RunRecord record = StartedRun(RunKind::Daily, going.trigger, going.scheduled, FromWallSeconds(wall), going.processId);
  record.processCreated = going.created;
  record.run = found.run;
  // Not this copy's daily run for the minute's rule: it still holds the machine-wide object it
  // inherited, which keeps the next daily minute from starting as any earlier start's run does.
  active_.push_back(Active{found.run, record, wall, false});
  return found.kind;
}

void Runs::Missed(const LocalTime& scheduled, const LocalTime& now, bool catchUpPlanned) {
  reporter_.Report(MissedRun(scheduled, now, catchUpPlanned));
}

void Runs::Ended(std::uint32_t run, std::uint32_t exitCode, std::int64_t seconds, std::uint32_t leftProcessId) {
  for (std::size_t i = 0; i < active_.size(); ++i) {
    if (active_[i].run != run) continue;
    RunRecord record = EndedRun(active_[i].record, clock_.Now(), exitCode, seconds);
    record.leftProcessId = leftProcessId;
    active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(i));
    reporter_.Report(record);
    return;
  }
}

void Runs::Tick(const LocalTime& now) {
  const std::int64_t wall = WallSeconds(now);
  LookAtObject(wall);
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

void Runs::LookAtObject(std::int64_t wall) {
  if (!heldLoaded_) {
    heldLoaded_ = true;
    LocalTime since;
    if (store_ && store_->LoadHeldSince(since)) {
      heldStored_ = WallSeconds(since);
      // A moment still to come is no moment: nothing can have been seen held then.
      if (heldStored_ <= wall) heldSince_ = heldStored_;
    }
  }
  // The clock was set back since the last look (looks come every minute, and at once on a clock
  // change): the moments go back as far, so that the hours already waited stay waited.
  if (lastLook_ > wall) {
    const std::int64_t back = lastLook_ - wall;
    if (heldSince_ >= 0) SetHeldSince(heldSince_ - back);
    if (lastDailyStart_ >= 0) lastDailyStart_ -= back;
  }
  lastLook_ = wall;
  // Only an object held without a break counts towards starting anyway: a run of another session
  // that ended in between starts the count afresh.
  if (!launcher_.MachineWideHeld()) {
    SetHeldSince(-1);
    heldByOwnRun_ = false;
  } else if (heldSince_ < 0) {
    // First seen held: counted from now.
    heldByOwnRun_ = false;
    SetHeldSince(wall);
  }
}

void Runs::SetHeldSince(std::int64_t wall) {
  heldSince_ = wall;
  if (store_ == nullptr || wall == heldStored_) return;
  if (wall < 0) {
    store_->ClearHeldSince();
  } else {
    store_->SaveHeldSince(FromWallSeconds(wall));
  }
  heldStored_ = wall;
}

bool Runs::DailyGoing() {
  // The launcher is asked about each: it also delivers an end it could not. What a script left
  // running counts, also where it holds no object (Wine's `start` may pass no handle on).
  bool going = false;
  for (std::size_t i = dailyRuns_.size(); i-- > 0;) {
    if (launcher_.StillGoing(dailyRuns_[i])) {
      going = true;
    } else {
      dailyRuns_.erase(dailyRuns_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return going;
}

}  // namespace backup
