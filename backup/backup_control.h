#pragma once

// The one owner of the backup's state: the daily schedule, the runs being followed and the
// missed-day watch, wired together once. The form's handlers are each one call into it; the
// window, the clock, the launcher, the store of the last daily time, the reports and the
// catch-up timer are the seams it is given, so the same wiring runs in the program and, with
// fakes, in the unit tests.
//
// Data flows one way: a part asked what to do (the schedule's tick, the policy's reading, the
// missed-day watch) returns its decision; this class acts on it (the runs start, a missed day is
// reported) and then tells each record to whoever keeps or shows it: the watch, the wake, the
// program's reporter. No part is called again while it is still deciding: only this class calls
// the runs, each record is told as their last step of making it, and what it is told to calls no
// part back (the runs are only asked how many they follow). A modal message (a refused time) is
// shown last: its loop hands the form what comes meanwhile, one handler inside another.

#include <cstdint>
#include <optional>

#include "backup/files_watch.h"
#include "backup/launcher.h"
#include "backup/missed_days.h"
#include "backup/policy.h"
#include "backup/policy_control.h"
#include "backup/program_end.h"
#include "backup/run_record.h"
#include "backup/run_store.h"
#include "backup/runs.h"
#include "backup/schedule.h"
#include "backup/wake.h"

namespace backup {

class BackupControl {
 public:
  // view: the toggle, the time boxes (read at every tick: they are the schedule), the minute
  // timer and the status clock. reporter: every run record, after the watch has taken what it
  // tells of its daily time and the wake whether a run goes (tip, balloon, event). wakeTimer:
  // the timer that wakes the computer for the daily time. autoBackupOff: the program's flag, 1
  // stopped, 0 running, set by this class only. events: the events that are no run's (the group
  // policy's, the operator's switch, the wake timer's warnings). environment: the program's, in
  // which the backup files' pattern is expanded (backup/backup_files.h). fileLook, filesReporter:
  // the looks into the backup files' folder and what is said of them that is no run's end.
  BackupControl(ScheduleView& view, Clock& clock, Launcher& launcher, RunStore& store, RunReporter& reporter,
                CatchUpTimer& catchUpTimer, WakeTimer& wakeTimer, std::int32_t& autoBackupOff, EventWriter& events,
                const Environment& environment, FileLook& fileLook, FilesReporter& filesReporter);
  BackupControl(const BackupControl&) = delete;
  BackupControl& operator=(const BackupControl&) = delete;

  // --- what the form calls ---

  // At the form's creation, whatever the command line: the status clock is written, and a
  // daily run an earlier copy left going is followed again or its unseen end reported.
  void Recover();
  // The toggle (启动自动备份 / 关闭自动备份), as the operator presses it: nothing while a group
  // policy sets the time; a switch it makes is logged (1301 with its time, 1302).
  void Toggle();
  // The start: own is the command line's (on at a time, catch-up, wake) or the plain start's,
  // and the group policy read now goes over it (backup/policy_control.h). Then a daily time
  // missed since the last one handled is looked for, as at any start with the daily backup on.
  // Returns what now runs (for what the start tells of it).
  AppliedDaily Start(const DailySetting& own, const PolicyReading& policy);
  // Windows announced that group policy was applied again: read now, it is applied.
  void PolicyChanged(const PolicyReading& policy);
  // What runs now: the daily backup, and where the backups land and what counts as one (the
  // policy's values over /expect's pattern and the defaults), as the last Start, PolicyChanged or
  // Toggle left it.
  const AppliedDaily& Applied() const { return policy_.Applied(); }
  // The minute timer. It stops with the daily backup, unless a daily run is still followed (it
  // went on past a switch-off, or a start without the daily backup found an earlier copy's):
  // then it ticks on for that run until its end, so that a run still going after StuckHours is
  // reported as possibly stuck all the same.
  void Tick();
  // The workstation woke, or the system's clock was changed: a tick at once, so that its own
  // rules run what they catch up, then a look for a day they left.
  void Resumed();
  void ClockChanged();
  // The launcher's report of a run's end (leftProcessId: a process its script left going, 0 none).
  void RunEnded(std::uint32_t run, std::uint32_t exitCode, std::int64_t seconds, std::uint32_t leftProcessId = 0);
  // The one shot started through CatchUpTimer::Start has fired.
  void CatchUpTimerFired();
  // A look into the backup files' folder (FileLook::Start) has answered; FileLook's timer fired.
  void FilesLooked(const LookAnswer& answer);
  void FilesTimerFired();
  // 立即备份.
  void StartButton();
  // The program ends (end: the operator's 退出 or Windows'): the wake timer is cancelled, and
  // while the daily backup is on, the end is logged with the run it costs (1303, 1304). Once:
  // the button, the menu and the session's end may each come before the program is gone.
  void Ending(ProgramEnd end);

 private:
  // The runs' records, told as the runs make them.
  class RunsReporter : public RunReporter {
   public:
    explicit RunsReporter(BackupControl& owner) : owner_(owner) {}
    void Report(const RunRecord& record) override { owner_.Report(record); }

   private:
    BackupControl& owner_;
  };
  // The ends the backup files' watch held, told once checked.
  class CheckedReporter : public RunReporter {
   public:
    explicit CheckedReporter(BackupControl& owner) : owner_(owner) {}
    void Report(const RunRecord& record) override { owner_.Tell(record); }

   private:
    BackupControl& owner_;
  };

  ScheduleView& view_;
  Clock& clock_;
  RunReporter& reporter_;
  RunsReporter runsReporter_{*this};
  CheckedReporter checkedReporter_{*this};
  Runs runs_;
  DailySchedule schedule_;
  MissedDays watch_;
  DailyWake wake_;
  PolicyControl policy_;
  EventWriter& events_;
  FilesWatch files_;
  bool ended_ = false;

  // Wake the computer for the daily time, or not (the policy's WakeToRun over /wake, after each
  // reading): while this is on and the daily backup is on, one timer is kept a minute before the
  // next daily time (see DailyWake), looked at wherever the schedule is (the toggle, each tick
  // with the time the boxes hold, a start, a resume, a clock change, a policy's reading); off or
  // switched off, it is cancelled.
  void SetWake(bool wake);
  // The schedule's tick, acted on: the runs look at its reading, then its minute's run starts,
  // or a look finds what readings far apart left.
  void TickSchedule();
  // A look for a daily time due (why: none, no look): a kept record lying ahead is reported
  // first (before the look keeps anything of it, as it always was), then what the watch decided
  // is done.
  void Look(std::optional<LookReason> why);
  void Act(const WatchDecision& decision);
  // A record, as the runs make it or as this class makes it: a 0-exit end waits for its file's
  // check where a pattern is in force; a daily start has the free space looked at beside it.
  void Report(const RunRecord& record);
  // A record told: the watch (what came of a daily time, the run going), the wake (whether a run
  // goes), then the program's reports.
  void Tell(const RunRecord& record);
  // The wake timer follows the schedule as it stands now.
  void LookAtWake(DailyWake::Force force = DailyWake::Force::No);
  // The next daily moment after now (the first second of the target minute, today's if it has
  // not begun yet, otherwise tomorrow's). False while the daily backup is off.
  bool NextDaily(LocalTime& next);
  // While the daily backup is off, the minute timer runs only while a daily run is followed.
  // switched: the schedule may have switched since, setting the timer itself.
  void LookAtFollowing(bool switched = false);
  // The minute timer was enabled here for a followed run while the daily backup is off.
  bool followingTicks_ = false;
};

}  // namespace backup
