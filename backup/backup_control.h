#pragma once

// The one owner of the backup's state: the daily schedule, the runs being followed and the
// missed-day watch, wired together once. The form's handlers are each one call into it; the
// window, the clock, the launcher, the store of the last daily time, the reports and the
// catch-up timer are the seams it is given, so the same wiring runs in the program and, with
// fakes, in the unit tests.

#include <cstddef>
#include <cstdint>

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

// The one-shot timer of a missed day's catch-up; when it fires, CatchUpTimerFired is called.
class CatchUpTimer {
 public:
  virtual ~CatchUpTimer() = default;
  // One shot, CatchUpDelaySeconds from now. False when the system refused the timer.
  virtual bool Start() = 0;
  virtual void Stop() = 0;
};

class BackupControl {
 public:
  // view: the toggle, the time boxes (read at every tick: they are the schedule), the minute
  // timer and the status clock. reporter: every run record, after the watch has taken what it
  // tells of its daily time (tip, balloon, event). wakeTimer: the timer that wakes the computer
  // for the daily time. autoBackupOff: the program's flag, 1 stopped, 0 running, set by this
  // class only. events: the events that are no run's (the group policy's, the operator's
  // switch, the wake timer's warnings).
  BackupControl(ScheduleView& view, Clock& clock, Launcher& launcher, RunStore& store, RunReporter& reporter,
                CatchUpTimer& catchUpTimer, WakeTimer& wakeTimer, std::int32_t& autoBackupOff, EventWriter& events);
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
  // The start with the daily backup on at hour:minute (0-23, 0-59): the time in the boxes, then
  // switched on unless it is on; catchUp: a missed daily time is caught up once. Then a daily
  // time missed since the last one handled is looked for.
  void StartAt(int hour, int minute, bool catchUp);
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
  // 立即备份.
  void StartButton();
  // The program ends (end: the operator's 退出 or Windows'): the wake timer is cancelled, and
  // while the daily backup is on, the end is logged with the run it costs (1303, 1304). Once:
  // the button, the menu and the session's end may each come before the program is gone.
  void Ending(ProgramEnd end);

  // --- for what sets the schedule from outside, and what wakes the machine for it ---

  // The daily backup on at hour:minute with catch-up as asked (exactly as StartAt), or off
  // (as the toggle switching it off: a pending catch-up is dropped). Off when off does nothing.
  // Neither is the operator's nor goes through the group policy: the program's start and the
  // policy's changes come through Start and PolicyChanged.
  void SetDaily(bool on, int hour, int minute, bool catchUp);
  // The next daily moment after now (the first second of the target minute, today's if it has
  // not begun yet, otherwise tomorrow's). False while the daily backup is off.
  bool NextDaily(LocalTime& next);
  // Wake the computer for the daily time, or not (Start and PolicyChanged set it from the
  // policy's WakeToRun over /wake): while this is
  // on and the daily backup is on, one timer is kept a minute before the next daily time (see
  // DailyWake), looked at wherever the schedule is (the toggle, each tick with the time the boxes
  // hold, a start, a resume, a clock change, SetDaily); off or switched off, it is cancelled.
  // Before StartAt or SetDaily, or at any time.
  void SetWake(bool wake);
  // Whether the computer is to be woken for the daily time.
  bool Wake() const { return wake_.Wanted(); }
  // The moment the wake timer is set for (set false: none).
  const WakeMoment& NextWake() const { return wake_.Armed(); }

  // --- what it shows (the tip, the balloons and the events are the reporter's views of each
  // record it is handed) ---

  bool On() const { return schedule_.On(); }
  // A group policy sets the time: the toggle and the boxes are the organisation's.
  bool Managed() const { return policy_.Managed(); }
  bool CatchUpPending() const { return watch_.CatchUpPending(); }
  std::size_t Following() const { return runs_.Following(); }

 private:
  // The records of the runs: the watch first (what came of a daily time, the run going), the
  // wake (whether a run goes), then the program's reports.
  class WatchingReporter : public RunReporter {
   public:
    WatchingReporter(MissedDays& watch, RunReporter& reporter, Runs& runs, DailyWake& wake)
        : watch_(watch), reporter_(reporter), runs_(runs), wake_(wake) {}
    void Report(const RunRecord& record) override;

   private:
    MissedDays& watch_;
    RunReporter& reporter_;
    // Every start and end passes here: the wake keeps the computer awake while a run goes.
    Runs& runs_;
    DailyWake& wake_;
  };

  // A missed day is a run record like the others; its catch-up is the daily run with the
  // catch-up trigger.
  class WatchView : public MissedDayView {
   public:
    WatchView(Runs& runs, Clock& clock, RunReporter& reporter, CatchUpTimer& timer)
        : runs_(runs), clock_(clock), reporter_(reporter), timer_(timer) {}
    void ReportMissed(const LocalTime& day, const LocalTime& now, bool catchUpPlanned) override;
    bool StartCatchUpTimer() override { return timer_.Start(); }
    void StopCatchUpTimer() override { timer_.Stop(); }
    void StartCatchUp(const LocalTime& day) override;
    void ReportFutureRecord(const LocalTime& stored, const LocalTime& now) override;
    FollowReport::Kind FollowAgain(const RunRecord& started) override;

   private:
    Runs& runs_;
    Clock& clock_;
    RunReporter& reporter_;
    CatchUpTimer& timer_;
  };

  ScheduleView& view_;
  Clock& clock_;
  WatchingReporter reporter_;
  Runs runs_;
  DailySchedule schedule_;
  WatchView watchView_;
  MissedDays watch_;
  DailyWake wake_;
  PolicyControl policy_;
  EventWriter& events_;
  bool ended_ = false;

  // The wake timer follows the schedule as it stands now.
  void LookAtWake(DailyWake::Force force = DailyWake::Force::No);
  // While the daily backup is off, the minute timer runs only while a daily run is followed.
  // switched: the schedule may have switched since, setting the timer itself.
  void LookAtFollowing(bool switched = false);
  // The minute timer was enabled here for a followed run while the daily backup is off.
  bool followingTicks_ = false;
};

}  // namespace backup
