#pragma once

#include <cstdint>
#include <string>

#include "backup/clock.h"

namespace backup {

enum class TimeBox { Hour, Minute };

// What the daily schedule needs of the main window, and nothing more.
class ScheduleView {
 public:
  virtual ~ScheduleView() = default;
  virtual void SetToggleCaption(const std::string& caption) = 0;
  virtual void SetToggleEnabled(bool enabled) = 0;
  virtual void SetBoxEnabled(TimeBox box, bool enabled) = 0;
  virtual std::string BoxText(TimeBox box) = 0;
  virtual void SetBoxText(TimeBox box, const std::string& text) = 0;
  // Enabling starts a fresh period. Returns false when the system refused the timer; the
  // framework has already told the operator by then.
  virtual bool SetTimerEnabled(bool enabled) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  // A modal message captioned with the application title. Its loop runs the form's other
  // handlers meanwhile: shown only once every part has decided.
  virtual void ShowMessage(const std::string& text) = 0;
};

// Captions and messages (code page 936).
extern const char* const StartAutoBackupCaption;   // "启动自动备份"
extern const char* const StopAutoBackupCaption;    // "关闭自动备份"
extern const char* const StatusClockPrefix;        // "当前时间:"
extern const char* const InvalidTimeMessage;       // "请输入有效的时间：时 00-23，分 00-59。"
// Beside the status clock while a group policy sets the daily time, as managed settings say it
// in Windows: "由管理员设置" (set by the administrator).
extern const char* const ManagedHint;

// The key filter of the time boxes: digits and Backspace pass, every other character is
// replaced by NUL (discarded).
void FilterTimeKey(char& key);

// The check made when the automatic backup is switched on: hour 0-23 and minute 0-59, one or two
// digits each (the one rule of backup/time_of_day.h). On success both become two ASCII digits
// ("9" -> "09") and true is returned; otherwise both texts are left as they were and false is
// returned.
bool NormalizeTimeBoxes(std::string& hour, std::string& minute);

// What a tick found, for the owner to act on. ticked false: the daily backup is off (a tick left
// in the queue after the switch-off), nothing was read. Otherwise the reading it took, and at
// most one of: the target minute's run is due now (scheduled: the minute's first second; the
// schedule has taken it, it never comes again), or the two readings lay a large clock change or a
// sleep apart (the clock set back, or as far apart as catches nothing up) and the tick took
// nothing for what lies between them.
struct ScheduleTick {
  enum class Due { Nothing, Start, ReadingsApart };
  bool ticked = false;
  LocalTime reading;
  Due due = Due::Nothing;
  LocalTime scheduled;
};

// The daily automatic backup: the toggle and the minute tick. It starts nothing itself: the tick
// says what is due, and the owner (backup_control.h) starts it.
// autoBackupOff is the program's flag: 1 stopped, 0 running.
class DailySchedule {
 public:
  DailySchedule(ScheduleView& view, Clock& clock, std::int32_t& autoBackupOff);
  DailySchedule(const DailySchedule&) = delete;
  DailySchedule& operator=(const DailySchedule&) = delete;

  // The toggle button. False: a switch-on refused, the boxes hold no time that can come; the
  // owner says so (InvalidTimeMessage) once it has acted, since the message's box is modal.
  bool Toggle();
  ScheduleTick Tick();   // the minute timer
  void WriteStatusClock();  // "当前时间:" + the time now, and ManagedHint while managed

  // While a group policy sets the daily time the toggle and the boxes are the organisation's:
  // disabled, the status clock followed by the hint. Switching on and off stays possible here,
  // for what applies the policy.
  void SetManaged(bool managed);
  bool Managed() const { return managed_; }

  bool On() const { return autoBackupOff_ == 0; }
  // The target as the tick reads it from the boxes; false when they hold no valid time.
  bool Target(int& hour, int& minute);
  // A daily run of that target minute (its first second) started elsewhere, or by an earlier
  // copy of the program: the tick never starts that minute again.
  void MarkStarted(const LocalTime& scheduled);
  // The target minute of scheduled is now (a start, a resume, a tick after a gap inside it, as
  // the missed-day watch finds): true when its run is to start now, the minute taken so that the
  // tick never starts it again; false when that minute started before, or the daily backup is off.
  bool TakeMinuteNow(const LocalTime& scheduled);

 private:
  bool SwitchOn();
  void SwitchOff();
  bool StartedBefore(std::int64_t targetStart) const;
  void RememberStart(std::int64_t targetStart);
  void Forget(std::int64_t start);

  ScheduleView& view_;
  Clock& clock_;
  std::int32_t& autoBackupOff_;
  bool managed_ = false;

  // Wall-clock seconds of the previous reading: the last tick or the switch-on.
  std::int64_t previousReading_ = 0;

  // What has run, so that a clock set back never starts the same day's backup twice. The latest
  // starts are kept exactly, by the first second of the target minute on its day. Older ones are
  // kept as spans of starts at most a day apart (a daily run makes one span), in which nothing
  // starts again; days outside every span, such as those before a clock that stood ahead was
  // corrected, still run. Fixed size: nothing grows and nothing is written to disk.
  struct Span {
    std::int64_t from;
    std::int64_t to;
  };
  static constexpr int RecentStartCount = 8;
  static constexpr int SpanCount = 8;
  std::int64_t recentStarts_[RecentStartCount] = {};
  int recentStartsUsed_ = 0;
  int oldestRecent_ = 0;
  Span spans_[SpanCount] = {};
  int spansUsed_ = 0;
};

}  // namespace backup
