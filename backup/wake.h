#pragma once

// Waking the computer for the daily backup (opt-in: /wake): one timer that resumes the computer
// from sleep, set a minute before the next daily time so that the minute tick, which still starts
// the backup, falls inside the daily minute. Nothing waits on the timer; it only wakes.

#include <cstdint>

#include "backup/clock.h"
#include "backup/event.h"

namespace backup {

// How long before the daily time the computer is woken.
constexpr int WakeLeadSeconds = 60;

struct WakeMoment {
  bool set = false;  // false: no wake (the daily backup or its wake is off)
  LocalTime at;      // local wall-clock time, second 0
};

// The moment one minute before the next daily time hour:minute: today's while that moment is
// still ahead of now, else tomorrow's (a daily time of 00:00 is woken for at 23:59 of the day
// before). None while off.
WakeMoment NextWakeMoment(const LocalTime& now, bool on, int hour, int minute);

// The system's timer that resumes the computer, and its request that the computer stay awake.
class WakeTimer {
 public:
  enum class Result {
    Set,               // set, and it will resume the computer
    SetWithoutResume,  // set, but this computer cannot be woken by it (ERROR_NOT_SUPPORTED)
    Refused,           // not set; error tells why
  };
  virtual ~WakeTimer() = default;
  // at: local wall-clock time.
  virtual Result SetAt(const LocalTime& at, std::uint32_t& error) = 0;
  virtual void Cancel() = 0;
  // On: the system does not put the computer back to sleep for want of input (after a wake by
  // the timer it would within minutes, under a run). Off: as the system decides again.
  virtual void KeepAwake(bool on) = 0;
};

// The computer cannot be woken for the daily backup (event_id::WakeNotSupported, Warning), or
// the timer was refused (event_id::WakeTimerRefused, Warning). Their strings:
//   %1 the moment the computer was to be woken ("2027-01-03 02:29:00")
//   %2 the daily time ("02:30")  %3 the Windows error (decimal)
Event WakeEvent(std::uint32_t id, const LocalTime& at, int hour, int minute, std::uint32_t error);

// Keeps the one timer at the next wake moment while the wake and the daily backup are on, and
// cancelled otherwise. Update is called wherever the schedule is looked at (each tick, the
// switch-on and off, a resume, a clock change): the timer is set again only when the moment
// differs from the one it holds (after the daily minute, a changed time), or when forced
// (after a resume or a clock change the system's idea of that local moment may have moved).
// A refused set, forced or not, is tried again at the next look. Each of the two warnings is
// written once per run of the program.
class DailyWake {
 public:
  DailyWake(WakeTimer& timer, EventWriter& events) : timer_(timer), events_(events) {}
  DailyWake(const DailyWake&) = delete;
  DailyWake& operator=(const DailyWake&) = delete;

  // No longer wanted: the computer is no longer kept awake (the timer goes at the next Update).
  void SetWanted(bool wanted);

  enum class Force { No, Yes };
  // scheduleOn: the daily backup is on and hour:minute is a time that comes.
  void Update(const LocalTime& now, bool scheduleOn, int hour, int minute, Force force = Force::No);
  // Whether a run of the program is going: while one is and the wake is wanted, the computer is
  // kept awake, so that a backup it was woken for is not put to sleep half done.
  void RunsGoing(bool going);
  // The program ends: the timer is cancelled, the computer no longer kept awake.
  void Stop();

  // The moment the timer holds (set false: none).
  const WakeMoment& Armed() const { return armed_; }

 private:
  WakeTimer& timer_;
  EventWriter& events_;
  bool wanted_ = false;
  WakeMoment armed_;
  // A set was refused after the timer held a moment, which the system may still hold.
  bool stale_ = false;
  bool notSupportedReported_ = false;
  bool refusedReported_ = false;
  bool runsGoing_ = false;
  bool keptAwake_ = false;

  void Keep(bool awake);
};

}  // namespace backup
