// Days in one program run, the wall clock Wine sees moved a day at a time (run-e2e.sh preloads
// the clock shim; the machine's clock is never touched): a daily script that leaves a process
// running still lets every next day's backup start; a holder of the machine-wide object that never
// lets go costs at most one day, also with the program started anew before each daily time; the
// events of a run started beside it keep their own words. Each day the clock is set to the minute
// before the daily time and the minute timer's tick posted at once, then into the daily minute and
// posted again; what the program did is read from Wine's eventlog output, the sample script's log
// and LastDaily and DailyRunHeldSince in HKCU.

#include "tests/e2e/e2e.h"
#include "tests/e2e/probes.h"
#include "tests/e2e/shell_output.h"

namespace e2e {

namespace {

const char kKey[] = "Software\\Veldrane\\VeldraneBackup";
const char kValue[] = "LastDaily";
const char kHeldSinceValue[] = "DailyRunHeldSince";
const char kDailyRunObject[] = "Global\\Veldrane.VeldraneBackup.DailyRun";
const char kDailyTime[] = "02:30";

// No record: the program's first start ever, which takes the last daily time as handled.
void ForgetRecord() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, kValue);
  RegCloseKey(key);
}

bool ObjectHeld() {
  HANDLE object = OpenEventA(SYNCHRONIZE, FALSE, kDailyRunObject);
  if (object) CloseHandle(object);
  return object != nullptr || GetLastError() == ERROR_ACCESS_DENIED;
}

// A process the script leaves behind: polls once a second until the flag exists.
const char kAgentScript[] =
    "@echo off\r\n:wait\r\nif exist release-agents.flag goto done\r\nping -n 2 127.0.0.1 >nul\r\ngoto wait\r\n"
    ":done\r\nexit /b 0\r\n";
const char kLeavingScript[] =
    "@echo off\r\necho autoexpdata %CD% %TIME% >>autoexpdata.log\r\nstart \"\" /b cmd /c agent.cmd\r\nexit /b 0\r\n";
const char kPlainScript[] = "@echo off\r\necho autoexpdata %CD% %TIME% >>autoexpdata.log\r\nexit /b 0\r\n";
// Goes until released, then ends as a script whose command was not found would.
const char kWaitingScript[] =
    "@echo off\r\necho autoexpdata %CD% %TIME% >>autoexpdata.log\r\n:wait\r\nif exist release-day.flag goto done\r\n"
    "ping -n 2 127.0.0.1 >nul\r\ngoto wait\r\n:done\r\nexit /b 9009\r\n";

class DaysSuite {
 public:
  DaysSuite(const Setup& setup, Report& r) : setup_(setup), r_(r), log_(setup) {}
  void Run();

 private:
  bool Start();
  bool Tick();
  // The daily minute of day n (1: tomorrow): 02:29:00 and a tick, 02:30:05 and a tick; the 1001
  // or 1200 it gave (id 0: none).
  LoggedEvent DailyMinute(int n, size_t& before);
  SYSTEMTIME At(int n, int hour, int minute, int second) const;
  void LeftBehind();
  // Starts daily_object_holder.exe, which holds the machine-wide object until flag exists.
  bool StartHolder(const char* flag, base::UniqueProcessInformation& holder);
  void Holder();
  void Restarts();
  // The program ended (退出), DailyRunHeldSince left as given (null: as it is), and started again
  // with the daily time, the clock at 01:00 of day n.
  bool StartedAnew(int n, const char* heldSinceLeft);
  size_t CountSince(size_t from, unsigned id) const;
  std::string Path(const char* name) const { return setup_.workWin + "\\" + name; }

  const Setup& setup_;
  Report& r_;
  WineLog log_;
  Program p_;
  Controls c_;
  UINT_PTR timerId_ = 0;
  SYSTEMTIME today_ = {};  // the real date at the start, midnight
};

SYSTEMTIME DaysSuite::At(int n, int hour, int minute, int second) const {
  return DayAt(today_, n, hour, minute, second);
}

bool DaysSuite::Tick() {
  PostMessageA(p_.form, WM_TIMER, timerId_, 0);
  return Drain(c_.emin);
}

size_t DaysSuite::CountSince(size_t from, unsigned id) const {
  const std::vector<LoggedEvent> events = log_.Events();
  size_t n = 0;
  for (size_t i = from; i < events.size(); ++i) {
    n += events[i].id == id && events[i].strings.size() == WineLog::kStrings;
  }
  return n;
}

LoggedEvent DaysSuite::DailyMinute(int n, size_t& before) {
  LoggedEvent found;
  before = log_.Count();
  const SYSTEMTIME minute = At(n, 2, 30, 5);
  if (!MoveClockTo(setup_, At(n, 2, 29, 0)) || !Tick() || !MoveClockTo(setup_, minute) || !Tick()) {
    r_.Check(false, "the clock moved to the daily minute of " + Day(minute) + " and the tick handled");
    return found;
  }
  WaitUntil("a 1001 or 1200 for the daily minute of " + Day(minute), [&] {
    const std::vector<LoggedEvent> events = log_.Events();
    for (size_t i = before; i < events.size(); ++i) {
      if ((events[i].id == 1001 || events[i].id == 1200) && events[i].strings.size() == WineLog::kStrings) {
        found = events[i];
        return true;
      }
    }
    return false;
  });
  const std::string scheduled = Day(minute) + " 02:30:00";
  r_.Check(found.id != 0 && found.strings[2] == scheduled,
           Format("the daily minute of %s gives one start or skip for %s", Day(minute).c_str(), scheduled.c_str()),
           found.id ? EventText(found) : "none");
  return found;
}

bool DaysSuite::Start() {
  ForgetRecord();
  SetEnvironmentVariableA("WINEDEBUG", WineLog::Debug);
  GetLocalTime(&today_);
  today_.wHour = today_.wMinute = today_.wSecond = today_.wMilliseconds = 0;
  const std::string arguments = std::string("/auto ") + kDailyTime;
  if (!r_.Check(p_.Start(setup_, -1, arguments), "started with " + arguments)) {
    return false;
  }
  c_ = FindControls(p_.form, "02", "30", StopCaption);
  if (!r_.Check(c_.Complete(), "its controls found, the daily backup on")) return false;
  timerId_ = MinuteTimerId(c_);
  return r_.Check(timerId_ != 0, "the minute timer's WM_TIMER found: it writes the status clock",
                  Format("identifier %u", static_cast<unsigned>(timerId_)));
}

// (a) A script that ends with `start "" /b cmd /c agent.cmd` and `exit /b 0`, three days running:
// each day starts, the first as usual, the later ones beside what the earlier left running.
void DaysSuite::LeftBehind() {
  WriteFile(Path("agent.cmd"), kAgentScript);
  WriteFile(Path("autoexpdata.cmd"), kLeavingScript);
  const size_t phase = log_.Count();
  for (int n = 1; n <= 3; ++n) {
    size_t before = 0;
    const LoggedEvent start = DailyMinute(n, before);
    if (start.id == 0) return;
    const SYSTEMTIME minute = At(n, 2, 30, 0);
    if (!r_.Check(start.id == 1001 && start.strings[10] == (n == 1 ? "-" : "lock-overridden"),
                  Format("day %d with what the earlier days left running: the backup starts (1001, %s)", n,
                         n == 1 ? "-" : "lock-overridden"),
                  EventText(start))) {
      continue;
    }
    LoggedEvent end;
    const bool ended = log_.WaitForEvent(1100, before, HangMs(), &end) >= 0;
    r_.Check(ended && end.strings[5] == start.strings[5] && end.strings[10].compare(0, 13, "left-running ") == 0,
             Format("day %d: its interpreter's end is the run's result (1100), naming the process it left running", n),
             ended ? EventText(end) : "no 1100");
    const std::string record = Day(minute) + " 02:30 succeeded";
    r_.Check(WaitUntil("LastDaily " + record, [&] { return ProgramValue(kValue) == record; }),
             Format("day %d kept as %s", n, record.c_str()), ProgramValue(kValue));
    r_.Check(WaitUntil("a log line of the day's script", [&] { return LogLines(setup_, "autoexpdata.log") == n; }),
             Format("day %d: autoexpdata.cmd ran, %d times in all", n, n),
             Format("%d lines", LogLines(setup_, "autoexpdata.log")));
  }
  r_.Check(CountSince(phase, 1200) == 0 && CountSince(phase, 1201) == 0,
           "nothing left running was a skipped day (1200) or a stuck run (1201)");
  const std::string tip = Format("上次自动备份 %02u-%02u 02:30 成功", At(3, 0, 0, 0).wMonth, At(3, 0, 0, 0).wDay);
  std::string seen;
  r_.Check(TipShows(setup_, tip, HangMs(), seen), "the tip names the third day's success", seen);
  r_.Check(ProcessesNamed(L"cmd.exe").size() >= 3, "the processes the scripts left are still running");
  r_.Note(ObjectHeld() ? "what the scripts left holds the machine-wide object (inherited through start)"
                       : "what the scripts left does not hold the machine-wide object (start passed no handle on)");
  WriteFile(Path("release-agents.flag"), "1");
  r_.Check(WaitUntil("the agents to end", [] { return ProcessesNamed(L"cmd.exe").empty(); }),
           "released, what the scripts left ends by itself");
  // A minute's look that finds the object free, so that the holder below is seen afresh.
  r_.Check(Tick() && !ObjectHeld(), "with them ended, the machine-wide object is free");
}

// (b) A program of its own holds the machine-wide object and never lets it go: at most one daily
// minute is skipped, every later day starts without the object. (c) The events of such a run:
// lock-overridden on its start only; its stuck report and its end keep their own words.
bool DaysSuite::StartHolder(const char* flag, base::UniqueProcessInformation& holder) {
  char driver[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, driver, MAX_PATH);
  std::string holderExe = driver;
  holderExe = holderExe.substr(0, holderExe.find_last_of('\\')) + "\\daily_object_holder.exe";
  std::string line = "daily_object_holder.exe " + Path(flag);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!r_.Check(CreateProcessA(holderExe.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                               nullptr, &si, &pi) != FALSE,
                "the holder of the machine-wide object starts", holderExe)) {
    return false;
  }
  holder.Adopt(pi);
  return r_.Check(WaitUntil("the machine-wide object held", ObjectHeld), "the machine-wide object is held by it");
}

void DaysSuite::Holder() {
  base::UniqueProcessInformation holder;
  if (!StartHolder("release-holder.flag", holder)) return;

  const size_t phase = log_.Count();
  int skipped = 0;
  int started = 0;
  bool waitingDayDone = false;
  for (int n = 4; n <= 7; ++n) {
    size_t before = 0;
    // The first day started beside the holder goes on and is looked at closely.
    const bool closely = !waitingDayDone;
    WriteFile(Path("autoexpdata.cmd"), closely ? kWaitingScript : kPlainScript);
    const LoggedEvent e = DailyMinute(n, before);
    if (e.id == 0) return;
    const SYSTEMTIME minute = At(n, 2, 30, 0);
    if (e.id == 1200) {
      ++skipped;
      r_.Check(e.strings[10] == "other-session" && started == 0,
               Format("day %d: skipped for the holder (1200 other-session), only before any day started", n - 3),
               EventText(e));
      continue;
    }
    ++started;
    r_.Check(e.strings[10] == "lock-overridden",
             Format("day %d: started beside the holder (1001 lock-overridden)", n - 3), EventText(e));
    if (!closely) {
      LoggedEvent end;
      const bool ended = log_.WaitForEvent(1100, before, HangMs(), &end) >= 0;
      r_.Check(ended && end.strings[10] == "-", Format("day %d: its end (1100) keeps \"-\"", n - 3),
               ended ? EventText(end) : "no 1100");
      continue;
    }
    std::string seen;
    const std::string tip =
        Format("上次自动备份 %02u-%02u 02:30 正在运行, 之前的仍未结束", minute.wMonth, minute.wDay);
    r_.Check(TipShows(setup_, tip, HangMs(), seen), "the tip says it runs beside the earlier one", seen);
    // Six hours on, still going: reported stuck, in its own words.
    before = log_.Count();
    LoggedEvent stuck;
    const bool reported =
        MoveClockTo(setup_, At(n, 8, 30, 10)) && Tick() && log_.WaitForEvent(1201, before, HangMs(), &stuck) >= 0;
    r_.Check(reported && stuck.strings[10] == "-" && stuck.strings[5] == e.strings[5],
             "six hours on it is reported stuck (1201) with \"-\", not lock-overridden",
             reported ? EventText(stuck) : "no 1201");
    WriteFile(Path("release-day.flag"), "1");
    LoggedEvent end;
    const bool ended = log_.WaitForEvent(1101, before, HangMs(), &end) >= 0;
    r_.Check(ended && end.strings[6] == "9009" && end.strings[10].find("not found") != std::string::npos,
             "released, it ends with 9009 (1101), string 11 naming what 9009 means",
             ended ? EventText(end) : "no 1101");
    waitingDayDone = true;
    DeleteFileA(Path("release-day.flag").c_str());
  }
  // A first look at the holder less than 6 h before the daily minute costs that day (a minute
  // timer's own tick may have seen it earlier); the next days start, every one.
  r_.Check(skipped <= 1 && started == 4 - skipped, "over four days the holder cost at most one",
           Format("%d started, %d skipped", started, skipped));
  r_.Check(CountSince(phase, 1202) == 0, "no day was reported missed while the clock moved");
  WriteFile(Path("release-holder.flag"), "1");
  r_.Check(WaitForSingleObject(holder.process.Get(), HangMs()) == WAIT_OBJECT_0, "released, the holder ends");
}

bool DaysSuite::StartedAnew(int n, const char* heldSinceLeft) {
  const std::string arguments = std::string("/auto ") + kDailyTime;
  if (!r_.Check(ExitByButton(p_, c_), Format("restarted day %d: 退出 ends the program first", n - 7))) return false;
  if (heldSinceLeft && !r_.Check(SetProgramValue(kHeldSinceValue, heldSinceLeft),
                                 std::string("DailyRunHeldSince left as ") + heldSinceLeft)) {
    return false;
  }
  if (!MoveClockTo(setup_, At(n, 1, 0, 0)) ||
      !r_.Check(p_.Start(setup_, -1, arguments),
                Format("restarted day %d: started again at 01:00 with %s", n - 7, arguments.c_str()))) {
    return false;
  }
  c_ = FindControls(p_.form, "02", "30", StopCaption);
  timerId_ = c_.Complete() ? MinuteTimerId(c_) : 0;
  return r_.Check(timerId_ != 0, Format("restarted day %d: its controls and minute timer found", n - 7));
}

// (d) A holder that never lets go, and the program started anew at 01:00 before each daily time
// (as at every log-on): the moment it was first seen held is kept in DailyRunHeldSince, so only
// the first of these days is lost. A damaged value left before them counts as none.
void DaysSuite::Restarts() {
  WriteFile(Path("autoexpdata.cmd"), kPlainScript);
  // The holder above has ended: a minute's look finds the object free and empties the value.
  const bool freeSeen =
      Tick() && WaitUntil("DailyRunHeldSince emptied", [] { return ProgramValue(kHeldSinceValue).empty(); });
  r_.Check(freeSeen, "the object found free, DailyRunHeldSince is emptied", ProgramValue(kHeldSinceValue));
  base::UniqueProcessInformation holder;
  if (!StartHolder("release-holder-2.flag", holder)) return;
  const size_t phase = log_.Count();
  std::string firstSeen;
  for (int n = 8; n <= 10; ++n) {
    // Left while no copy runs, not of the one form: none.
    if (!StartedAnew(n, n == 8 ? "2020-01-01 00:00" : nullptr)) return;
    size_t before = 0;
    const LoggedEvent e = DailyMinute(n, before);
    if (e.id == 0) return;
    const std::string held = ProgramValue(kHeldSinceValue);
    if (n == 8) {
      firstSeen = held;
      r_.Check(held.size() == 19 && held.compare(0, 14, Day(At(n, 0, 0, 0)) + " 01:") == 0,
               "restarted day 1: DailyRunHeldSince is the first look's moment, 01:xx:xx that day", held);
      r_.Check(e.id == 1200 && e.strings[10] == "other-session",
               "restarted day 1: the holder first seen at 01:00 costs the 02:30 minute (1200 other-session)",
               EventText(e));
      continue;
    }
    r_.Check(held == firstSeen, Format("restarted day %d: DailyRunHeldSince kept", n - 7), held);
    if (!r_.Check(e.id == 1001 && e.strings[10] == "lock-overridden",
                  Format("restarted day %d: started beside the holder seen before the restarts (1001 lock-overridden)",
                         n - 7),
                  EventText(e))) {
      continue;
    }
    LoggedEvent end;
    const bool ended = log_.WaitForEvent(1100, before, HangMs(), &end) >= 0;
    r_.Check(ended && end.strings[5] == e.strings[5], Format("restarted day %d: its run ends (1100)", n - 7),
             ended ? EventText(end) : "no 1100");
  }
  r_.Check(CountSince(phase, 1202) == 0, "no day was reported missed across the restarts");
  WriteFile(Path("release-holder-2.flag"), "1");
  r_.Check(WaitForSingleObject(holder.process.Get(), HangMs()) == WAIT_OBJECT_0, "released, the holder ends");
  const bool emptied =
      Tick() && WaitUntil("DailyRunHeldSince emptied", [] { return ProgramValue(kHeldSinceValue).empty(); });
  r_.Check(emptied, "then a minute's look empties DailyRunHeldSince", ProgramValue(kHeldSinceValue));
}

void DaysSuite::Run() {
  if (!Start()) return;
  LeftBehind();
  Holder();
  Restarts();
  r_.Check(ExitByButton(p_, c_), "退出 ends the program");
  SetClockOffset(setup_, 0);
}

}  // namespace

void SuiteDays(const Setup& setup, Report& report) {
  DaysSuite suite(setup, report);
  suite.Run();
}

}  // namespace e2e
