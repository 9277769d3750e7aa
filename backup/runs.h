#pragma once

// The backup runs the program has started and is following: each start, end, refusal, skip and
// possibly stuck daily run becomes a RunRecord handed to the reporter (tip, balloon, event).

#include <cstdint>
#include <vector>

#include "backup/launcher.h"
#include "backup/run_record.h"
#include "backup/schedule.h"

namespace backup {

class RunReporter {
 public:
  virtual ~RunReporter() = default;
  virtual void Report(const RunRecord& record) = 0;
};

class Runs {
 public:
  Runs(Launcher& launcher, Clock& clock, RunReporter& reporter);
  Runs(const Runs&) = delete;
  Runs& operator=(const Runs&) = delete;

  // 立即备份: always starts, whatever the daily run is doing.
  void StartButton();
  // The daily run for the minute scheduled, read at now. Starts nothing while the previous
  // daily run (or another session's) is still going: the minute is recorded as skipped.
  void StartDaily(const LocalTime& scheduled, const LocalTime& now, Trigger trigger = Trigger::Daily);
  // An earlier copy's daily run (started, its end not seen): followed on when its interpreter
  // still goes (stuck report and end as any run's; the machine-wide object it holds keeps a daily
  // minute from starting meanwhile); otherwise reported as a result unknown. What the launcher
  // found is returned.
  FollowReport::Kind FollowAgain(const RunRecord& started, const LocalTime& now);
  // A daily time that passed unhandled (the missed-day check decides when).
  void Missed(const LocalTime& scheduled, const LocalTime& now, bool catchUpPlanned);
  // The launcher's report of a run's end.
  void Ended(std::uint32_t run, std::uint32_t exitCode, std::int64_t seconds);
  // Each minute: a daily run still going after StuckHours is reported once, and whether the
  // machine-wide object is still held elsewhere is looked at.
  void Tick(const LocalTime& now);

  std::size_t Following() const { return active_.size(); }

 private:
  struct Active {
    std::uint32_t run;
    RunRecord record;
    std::int64_t startedWall;
    bool stuckReported;
  };
  void Start(RunKind kind, Trigger trigger, const LocalTime& scheduled, const LocalTime& now);

  Launcher& launcher_;
  Clock& clock_;
  RunReporter& reporter_;
  std::vector<Active> active_;
  bool dailyStarted_ = false;
  std::uint32_t dailyRun_ = 0;
  // Since when the machine-wide object has been found held by a run that is not ours, without a
  // break seen at a minute's tick; after StuckHours a daily minute starts anyway, so that no
  // holder can stop the backups forever.
  std::int64_t heldElsewhereSince_ = -1;
};

}  // namespace backup
