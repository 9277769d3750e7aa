#include "framework/wake_timer_win.h"

namespace fw {

bool LocalToUtcFileTime(const base::LocalTime& local, FILETIME& utc) {
  SYSTEMTIME wall = {};
  wall.wYear = static_cast<WORD>(local.year);
  wall.wMonth = static_cast<WORD>(local.month);
  wall.wDay = static_cast<WORD>(local.day);
  wall.wHour = static_cast<WORD>(local.hour);
  wall.wMinute = static_cast<WORD>(local.minute);
  wall.wSecond = static_cast<WORD>(local.second);
  // LocalFileTimeToFileTime applies today's offset: wrong for a moment across a change of
  // daylight saving. TzSpecificLocalTimeToSystemTime takes the zone's rule for the moment's own
  // date; Windows XP brought it, so it is looked up, and Windows 2000 keeps today's offset.
  typedef BOOL(WINAPI * TzToSystem)(const TIME_ZONE_INFORMATION*, const SYSTEMTIME*, SYSTEMTIME*);
  // Through the generic function pointer type: FARPROC's own signature is not the export's.
  const TzToSystem tzToSystem = reinterpret_cast<TzToSystem>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "TzSpecificLocalTimeToSystemTime")));
  if (tzToSystem) {
    SYSTEMTIME universal;
    return tzToSystem(nullptr, &wall, &universal) && SystemTimeToFileTime(&universal, &utc);
  }
  FILETIME localFile;
  return SystemTimeToFileTime(&wall, &localFile) && LocalFileTimeToFileTime(&localFile, &utc);
}

void KeepSystemAwake(bool on) { SetThreadExecutionState(ES_CONTINUOUS | (on ? ES_SYSTEM_REQUIRED : 0)); }

TWakeTimer::Result TWakeTimer::SetAt(const base::LocalTime& local, DWORD& error) {
  error = 0;
  FILETIME utc;
  if (!LocalToUtcFileTime(local, utc)) {
    error = GetLastError();
    return Result::Refused;
  }
  if (!timer_) {
    timer_.Reset(CreateWaitableTimerA(nullptr, FALSE, nullptr));
    if (!timer_) {
      error = GetLastError();
      return Result::Refused;
    }
  }
  // Positive: an absolute UTC time, which follows changes of the system's clock.
  LARGE_INTEGER due;
  due.LowPart = utc.dwLowDateTime;
  due.HighPart = static_cast<LONG>(utc.dwHighDateTime);
  // It succeeds where the computer cannot be resumed too, and says so only through the last
  // error: ERROR_NOT_SUPPORTED as documented, or the status's own ERROR_TIMER_RESUME_IGNORED
  // (Wine's answer, which never wakes anything).
  SetLastError(ERROR_SUCCESS);
  if (!SetWaitableTimer(timer_.Get(), &due, 0, nullptr, nullptr, TRUE)) {
    error = GetLastError();
    return Result::Refused;
  }
  const DWORD answer = GetLastError();
  if (answer == ERROR_NOT_SUPPORTED || answer == ErrorTimerResumeIgnored) {
    error = answer;
    return Result::SetWithoutResume;
  }
  return Result::Set;
}

void TWakeTimer::Cancel() {
  if (timer_) CancelWaitableTimer(timer_.Get());
}

}  // namespace fw
