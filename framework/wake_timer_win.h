#pragma once

// A timer that wakes the computer from sleep at a local wall-clock moment (a waitable timer with
// resume, as a scheduled task's "wake the computer to run this task"). Nothing needs to wait on
// it: the wake-up itself is what it is for, and the program's own timers do the rest. Made at
// the first SetAt; cancelled and closed when it goes.

#include <windows.h>

#include "base/handles_win.h"
#include "base/local_time.h"

namespace fw {

// A local wall-clock time as the UTC FILETIME it is on that date, by the time zone's rule for
// that date (daylight saving or not), not today's offset (Windows XP and later; Windows 2000 has
// only today's). False for a time Windows cannot convert.
bool LocalToUtcFileTime(const base::LocalTime& local, FILETIME& utc);

// winerror.h's ERROR_TIMER_RESUME_IGNORED, which MinGW's headers lack.
constexpr DWORD ErrorTimerResumeIgnored = 722;

// On: the system does not put the computer to sleep for want of input while this thread asks
// (after a wake by a timer it would, within a couple of minutes); the display may still turn off.
// Off: the system decides again. One request for the thread, replaced by each call.
void KeepSystemAwake(bool on);

class TWakeTimer {
 public:
  enum class Result {
    Set,               // set, and it resumes the computer
    SetWithoutResume,  // set, but the system cannot resume the computer by it (error tells how it said so)
    Refused,           // not set; error holds the Windows error
  };

  TWakeTimer() = default;
  TWakeTimer(const TWakeTimer&) = delete;
  TWakeTimer& operator=(const TWakeTimer&) = delete;
  ~TWakeTimer() { Cancel(); }

  // Replaces any moment set before. A moment already past signals the timer at once.
  Result SetAt(const base::LocalTime& local, DWORD& error);
  void Cancel();

  // Null until the first SetAt. For the tests, which wait on it.
  HANDLE Handle() const { return timer_.Get(); }

 private:
  base::UniqueKernelHandle timer_;
};

}  // namespace fw
