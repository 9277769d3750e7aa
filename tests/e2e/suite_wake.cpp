// Waking the computer for the daily backup (/wake), seen from outside: Wine wakes nothing, but its
// trace shows each timer the program sets with its resume flag (+sync: NtSetTimer), and each
// cancel (+relay, limited to CancelWaitableTimer); the moment a timer holds is read from the timer
// itself, its handle duplicated from the program and asked how long it has to go (NtQueryTimer).
// The wall clock the program sees is moved by the suite's clock shim (never the machine's), the
// minute timer's tick posted at once, as the days suite does.

#include "tests/e2e/e2e.h"
#include "tests/e2e/probes.h"
#include "tests/e2e/shell_output.h"

#include <cstdlib>
#include <cstring>

namespace e2e {

namespace {

const char kDailyTime[] = "02:30";
const unsigned kDailyStartedId = 1001;
const unsigned kWakeNotSupportedId = 1500;
// Wine takes a timer with resume and answers that it ignores the resume
// (ERROR_TIMER_RESUME_IGNORED), as Windows does where the computer cannot be woken.
const char kResumeIgnored[] = "722";

// One NtSetTimer of Wine's trace: (handle,when,callback,arg,resume,period,state).
struct TimerSet {
  unsigned long handle = 0;
  unsigned long resume = 0;
};

// The timers set with resume, and the handles cancelled, in the order of the trace.
struct TimerTrace {
  std::vector<TimerSet> sets;
  std::vector<unsigned long> cancels;
  // SetThreadExecutionState's flags, each call: 0x80000001 keeps the computer awake, 0x80000000
  // lets it go.
  std::vector<unsigned long> awake;
};

class WakeSuite {
 public:
  WakeSuite(const Setup& setup, Report& r) : setup_(setup), r_(r), log_(setup) {}
  void Run();

 private:
  TimerTrace Trace() const;
  bool Start(const std::string& arguments);
  bool Tick();
  SYSTEMTIME At(int n, int hour, int minute, int second) const;
  // Waits for the trace to hold more than `sets` resume timers; checks the last one is the one
  // timer, set with resume, and holds the local moment `due`.
  void CheckSetFor(const SYSTEMTIME& due, size_t sets, const std::string& what);
  // The local moment the program's timer holds, from its remaining time; false if unreadable.
  bool DueOf(unsigned long handle, SYSTEMTIME& due, std::string& detail) const;
  void WithoutWake();
  void WithWake();

  const Setup& setup_;
  Report& r_;
  WineLog log_;
  Program p_;
  Controls c_;
  UINT_PTR timerId_ = 0;
  SYSTEMTIME today_ = {};
  unsigned long handle_ = 0;
};

SYSTEMTIME WakeSuite::At(int n, int hour, int minute, int second) const {
  return DayAt(today_, n, hour, minute, second);
}

TimerTrace WakeSuite::Trace() const {
  TimerTrace trace;
  const std::string text = ReadAll(setup_.workWin + "\\wine-stderr.txt");
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // a line still being written
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t set = line.find(":sync:NtSetTimer (");
    if (set != std::string::npos) {
      std::vector<std::string> fields;
      size_t p = set + std::strlen(":sync:NtSetTimer (");
      while (fields.size() < 5) {
        const size_t comma = line.find(',', p);
        if (comma == std::string::npos) break;
        fields.push_back(line.substr(p, comma - p));
        p = comma + 1;
      }
      if (fields.size() < 5) continue;
      TimerSet s;
      s.handle = strtoul(fields[0].c_str(), nullptr, 16);
      s.resume = strtoul(fields[4].c_str(), nullptr, 16);
      // Only the program's: nothing else of the suite asks for resume.
      if (s.resume != 0) trace.sets.push_back(s);
      continue;
    }
    const char kAwake[] = "Call KERNEL32.SetThreadExecutionState(";
    const size_t awake = line.find(kAwake);
    if (awake != std::string::npos) {
      trace.awake.push_back(strtoul(line.c_str() + awake + std::strlen(kAwake), nullptr, 16));
      continue;
    }
    const char kCancel[] = "Call KERNEL32.CancelWaitableTimer(";
    const size_t cancel = line.find(kCancel);
    if (cancel != std::string::npos) {
      trace.cancels.push_back(strtoul(line.c_str() + cancel + std::strlen(kCancel), nullptr, 16));
    }
  }
  return trace;
}

bool WakeSuite::DueOf(unsigned long handle, SYSTEMTIME& due, std::string& detail) const {
  struct TimerBasicInformation {
    LARGE_INTEGER remaining;
    BOOLEAN signalled;
  };
  typedef LONG(WINAPI * QueryTimer)(HANDLE, int, void*, ULONG, ULONG*);
  const QueryTimer query = reinterpret_cast<QueryTimer>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryTimer")));
  HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, p_.pid);
  HANDLE timer = nullptr;
  const bool duplicated = process && DuplicateHandle(process, reinterpret_cast<HANDLE>(handle), GetCurrentProcess(),
                                                     &timer, 0, FALSE, DUPLICATE_SAME_ACCESS);
  if (process) CloseHandle(process);
  if (!query || !duplicated) {
    detail = Format("handle 0x%lx not duplicated (error %lu)", handle, GetLastError());
    return false;
  }
  TimerBasicInformation info = {};
  ULONG length = 0;
  const LONG status = query(timer, 0, &info, sizeof info, &length);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  CloseHandle(timer);
  if (status != 0) {
    detail = Format("NtQueryTimer: status 0x%08lx", static_cast<unsigned long>(status));
    return false;
  }
  // Now plus what remains, to the second: the moment in UTC, then as the local clock reads it.
  ULARGE_INTEGER at;
  at.LowPart = now.dwLowDateTime;
  at.HighPart = now.dwHighDateTime;
  at.QuadPart += static_cast<ULONGLONG>(info.remaining.QuadPart) + 5000000;
  at.QuadPart -= at.QuadPart % 10000000;
  const FILETIME atFile = {at.LowPart, at.HighPart};
  SYSTEMTIME utc;
  if (!FileTimeToSystemTime(&atFile, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &due)) {
    detail = "the moment not converted";
    return false;
  }
  detail = Format("handle 0x%lx due %s:%02u", handle, Minute(due).c_str(), due.wSecond);
  return true;
}

void WakeSuite::CheckSetFor(const SYSTEMTIME& due, size_t sets, const std::string& what) {
  TimerTrace trace;
  WaitUntil("a timer set with resume (" + what + ")", [&] {
    trace = Trace();
    return trace.sets.size() > sets;
  });
  if (!r_.Check(trace.sets.size() == sets + 1, what + ": one timer set with resume",
                Format("%u set with resume", static_cast<unsigned>(trace.sets.size() - sets)))) {
    return;
  }
  const TimerSet& set = trace.sets.back();
  if (handle_ == 0) handle_ = set.handle;
  SYSTEMTIME held = {};
  std::string detail;
  const bool read = DueOf(set.handle, held, detail);
  r_.Check(set.handle == handle_ && read && Minute(held) == Minute(due) && held.wSecond == 0,
           what + ": the one timer, for " + Minute(due) + ":00", detail);
}

bool WakeSuite::Tick() {
  PostMessageA(p_.form, WM_TIMER, timerId_, 0);
  return Drain(c_.emin);
}

bool WakeSuite::Start(const std::string& arguments) {
  if (!r_.Check(p_.Start(setup_, -1, arguments), "started with " + arguments)) return false;
  c_ = FindControls(p_.form, "02", "30", StopCaption);
  if (!r_.Check(c_.Complete(), "its controls found, the daily backup on")) return false;
  timerId_ = MinuteTimerId(c_);
  return r_.Check(timerId_ != 0, "the minute timer's WM_TIMER found: it writes the status clock");
}

// Without /wake nothing is set to resume the computer, at the start or at a tick.
void WakeSuite::WithoutWake() {
  if (!MoveClockTo(setup_, At(0, 1, 0, 0)) || !Start(std::string("/auto ") + kDailyTime)) return;
  Tick();
  const TimerTrace trace = Trace();
  r_.Check(trace.sets.empty() && trace.awake.empty(), "without /wake: no timer set with resume, nothing kept awake");
  r_.Check(ExitByButton(p_, c_), "ended by 退出");
}

void WakeSuite::WithWake() {
  const size_t before = log_.Count();
  if (!MoveClockTo(setup_, At(0, 1, 0, 0)) || !Start(std::string("/auto ") + kDailyTime + " /wake")) return;
  CheckSetFor(At(0, 2, 29, 0), 0, "at the start at 01:00");

  // Once: Wine cannot wake the computer, and says so.
  LoggedEvent warning;
  WaitUntil("a 1500 with its three strings", [&] {
    const std::vector<LoggedEvent> events = log_.Events();
    for (size_t i = before; i < events.size(); ++i) {
      if (events[i].id == kWakeNotSupportedId && events[i].strings.size() == 3) {
        warning = events[i];
        return true;
      }
    }
    return false;
  });
  const bool warned = warning.id == kWakeNotSupportedId && warning.type == EVENTLOG_WARNING_TYPE &&
                      warning.strings[0] == Minute(At(0, 2, 29, 0)) + ":00" && warning.strings[1] == kDailyTime &&
                      warning.strings[2] == kResumeIgnored;
  r_.Check(warned, "a warning (1500) that the computer cannot be woken, with the moment, the daily time and the error",
           EventText(warning));

  // The ticks before the daily time leave the timer as it is.
  Tick();
  MoveClockTo(setup_, At(0, 2, 28, 30));
  Tick();
  r_.Check(Trace().sets.size() == 1, "the ticks before the wake moment set nothing again");

  // The daily minute: the run starts, and the timer moves to tomorrow.
  size_t events = log_.Count();
  if (!MoveClockTo(setup_, At(0, 2, 30, 5)) || !Tick()) {
    r_.Check(false, "the clock moved into the daily minute and the tick handled");
    return;
  }
  LoggedEvent started;
  const bool ran = log_.WaitForEvent(kDailyStartedId, events, HangMs(), &started) >= 0 &&
                   started.strings[2] == Minute(At(0, 2, 30, 0)) + ":00";
  r_.Check(ran, "the daily minute starts the run (1001)", EventText(started));
  CheckSetFor(At(1, 2, 29, 0), 1, "after the daily minute");
  // While it goes the computer is kept awake, then let go once its end is seen (1100).
  LoggedEvent ended;
  const bool endSeen = log_.WaitForEvent(1100, events, HangMs(), &ended) >= 0;
  TimerTrace kept;
  WaitUntil("the computer let go", [&] {
    kept = Trace();
    return kept.awake.size() >= 2;
  });
  const std::vector<unsigned long> keptThenLetGo = {0x80000001, 0x80000000};
  r_.Check(endSeen && kept.awake == keptThenLetGo, "kept awake while the run went, let go at its end (1100)",
           Format("%u requests", static_cast<unsigned>(kept.awake.size())));

  // Switched off: cancelled, and nothing set; on again: set again.
  size_t cancels = Trace().cancels.size();
  PostMessageA(c_.button2, BM_CLICK, 0, 0);
  TimerTrace trace;
  WaitUntil("the timer cancelled", [&] {
    trace = Trace();
    return trace.cancels.size() > cancels;
  });
  r_.Check(trace.cancels.size() == cancels + 1 && trace.cancels.back() == handle_ && trace.sets.size() == 2,
           "switched off: the timer cancelled, none set", Format("%u cancels", static_cast<unsigned>(trace.cancels.size())));
  PostMessageA(c_.button2, BM_CLICK, 0, 0);
  CheckSetFor(At(1, 2, 29, 0), 2, "switched on again");

  // A clock change and a resume set it again, for the moment as the clock now reads it.
  if (!MoveClockTo(setup_, At(1, 1, 0, 0))) return;
  Send(p_.form, WM_TIMECHANGE);
  CheckSetFor(At(1, 2, 29, 0), 3, "after a clock change");
  if (!MoveClockTo(setup_, At(1, 2, 29, 3))) return;
  Send(p_.form, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC);
  CheckSetFor(At(2, 2, 29, 0), 4, "after a resume at 02:29:03, woken by it");

  std::vector<LoggedEvent> all = log_.Events();
  size_t warnings = 0;
  for (size_t i = before; i < all.size(); ++i) warnings += all[i].id == kWakeNotSupportedId;
  r_.Check(warnings == 1, "the warning written once", Format("%u", static_cast<unsigned>(warnings)));

  // The program ends: its timer is cancelled.
  cancels = Trace().cancels.size();
  r_.Check(ExitByButton(p_, c_), "ended by 退出");
  trace = Trace();
  bool ours = trace.cancels.size() > cancels;
  for (size_t i = cancels; i < trace.cancels.size(); ++i) ours = ours && trace.cancels[i] == handle_;
  r_.Check(ours, "ended: the timer cancelled");
}

void WakeSuite::Run() {
  // Its days begin tomorrow: Wine's timers keep the real clock, and a moment that has passed for
  // it reads as no time left.
  GetLocalTime(&today_);
  today_.wHour = today_.wMinute = today_.wSecond = today_.wMilliseconds = 0;
  today_ = AddSeconds(today_, 86400);
  // Only these two are traced by +relay; Wine reads the list when a process starts.
  HKEY key = nullptr;
  const char kCancelOnly[] = "KERNEL32.CancelWaitableTimer;KERNEL32.SetThreadExecutionState";
  const bool relayLimited =
      RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Debug", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) == ERROR_SUCCESS &&
      RegSetValueExA(key, "RelayInclude", 0, REG_SZ, reinterpret_cast<const BYTE*>(kCancelOnly), sizeof kCancelOnly) ==
          ERROR_SUCCESS;
  if (key) RegCloseKey(key);
  if (!r_.Check(relayLimited, "Wine's relay trace limited to CancelWaitableTimer and SetThreadExecutionState")) {
    return;
  }
  SetEnvironmentVariableA("WINEDEBUG", (std::string(WineLog::Debug) + ",+sync,+relay").c_str());
  WithoutWake();
  WithWake();
}

}  // namespace

void SuiteWake(const Setup& setup, Report& report) { WakeSuite(setup, report).Run(); }

}  // namespace e2e
