#pragma once

// The backup runs the program has started and is following: each start, end, refusal, skip and
// possibly stuck daily run becomes a RunRecord handed to the reporter (tip, balloon, event).

#include <cstdint>
#include <vector>

#include "backup/launcher.h"
#include "backup/run_record.h"
#include "backup/run_store.h"

namespace backup {

class RunReporter {
 public:
  virtual ~RunReporter() = default;
  virtual void Report(const RunRecord& record) = 0;
};

class Runs {
 public:
  // store: where the moment the machine-wide object was first seen held is kept, so that a
  // program started again counts from it (none: it lasts as long as this object).
  Runs(Launcher& launcher, Clock& clock, RunReporter& reporter, RunStore* store = nullptr);
  Runs(const Runs&) = delete;
  Runs& operator=(const Runs&) = delete;

  // 立即备份: always starts, whatever the daily run is doing.
  void StartButton();
  // The daily run for the minute scheduled, read at now. While a daily run of ours (its
  // interpreter or what its script left running) or a holder of the machine-wide object goes,
  // the minute is recorded as skipped, but only until StuckHours after our latest daily start
  // (while one of ours goes) or the first minute the object was seen held; from then on every
  // daily minute starts anyway (lockOverridden), so that nothing left going costs more than the
  // day it happened. A clock set back moves those moments back with it: what has passed of the
  // StuckHours stays passed.
  void StartDaily(const LocalTime& scheduled, const LocalTime& now, Trigger trigger = Trigger::Daily);
  // An earlier copy's daily run (started, its end not seen): followed on when its interpreter
  // still goes (stuck report and end as any run's; the machine-wide object it holds keeps a daily
  // minute from starting meanwhile); otherwise reported as a result unknown. What the launcher
  // found is returned.
  FollowReport::Kind FollowAgain(const GoingRun& going, const LocalTime& now);
  // A daily time that passed unhandled (the missed-day check decides when).
  void Missed(const LocalTime& scheduled, const LocalTime& now, bool catchUpPlanned);
  // The launcher's report of a run's end: its interpreter's; leftProcessId, a process the script
  // started that still goes (0: none). A run's result is its interpreter's exit code.
  void Ended(std::uint32_t run, std::uint32_t exitCode, std::int64_t seconds, std::uint32_t leftProcessId = 0);
  // Each minute: a daily run still going after StuckHours is reported once, and whether the
  // machine-wide object is held is looked at.
  void Tick(const LocalTime& now);

  std::size_t Following() const { return active_.size(); }

 private:
  struct Active {
    std::uint32_t run;
    RunRecord record;
    std::int64_t startedWall;
    bool stuckReported;
  };
  void Start(RunKind kind, Trigger trigger, const LocalTime& scheduled, const LocalTime& now, bool overriding);
  // Keeps heldSince_ while the object is held, clears it once it is seen free; the first look
  // takes the stored moment, and a look earlier than the one before moves the moments back.
  void LookAtObject(std::int64_t wall);
  // heldSince_ and the store, written when it changes.
  void SetHeldSince(std::int64_t wall);
  // Whether a daily run of ours is still going: its interpreter, or what its script left running.
  bool DailyGoing();

  Launcher& launcher_;
  Clock& clock_;
  RunReporter& reporter_;
  RunStore* store_;
  std::vector<Active> active_;
  // Since when the machine-wide object has been held without a break seen: our own daily run's
  // start when it took the object (what that run leaves behind inherits it), otherwise the first
  // look that found it held; -1 while it is free. An overridden start leaves it as it is, so a
  // holder that never lets go is overridden every day, not every other day. Kept in the store,
  // so that a holder that outlives this program costs no more after a restart: a stored moment
  // that has not come yet (a damaged or foreign value, a clock set back since) counts as none.
  std::int64_t heldSince_ = -1;
  bool heldByOwnRun_ = false;
  bool heldLoaded_ = false;
  std::int64_t heldStored_ = -1;  // what the store holds, as far as this object knows
  // Our latest daily start: no two daily runs start within StuckHours while one of ours goes.
  std::int64_t lastDailyStart_ = -1;
  // The clock at the latest look: a later look that reads an earlier time saw the clock set back.
  std::int64_t lastLook_ = -1;
  // Our daily runs whose processes were still going at the last look.
  std::vector<std::uint32_t> dailyRuns_;
};

}  // namespace backup
