// The daily minute met by a start and by a moved clock, and a daily run whose program was killed
// under it: the wall clock the program sees is moved by the suite's clock shim, the program's
// values are read back from HKCU, its events from Wine's debug output, its runs from the scripts'
// marker logs.

#include <cstdlib>

#include "tests/e2e/e2e.h"
#include "tests/e2e/probes.h"
#include "tests/e2e/shell_output.h"

namespace e2e {

namespace {

const char kLastDaily[] = "LastDaily";
const char kLastDailyRun[] = "LastDailyRun";
const unsigned kDailyStartedId = 1001;
const unsigned kFailedId = 1101;
const unsigned kMissedId = 1202;
const unsigned kUnknownId = 1204;
const unsigned kStuckId = 1201;
// The minute timer's period (ui/Unit1.dfm): its own tick comes within it.
const DWORD kMinuteTimerMs = 60000;

// A daily script that goes until the suite lets it end, then fails with 3; one line at its
// start and one at its end in held.log.
const char kHeldScript[] =
    "@echo off\r\n"
    "echo started %TIME% >>held.log\r\n"
    ":wait\r\n"
    "if exist release.flag goto done\r\n"
    "ping -n 2 127.0.0.1 >nul\r\n"
    "goto wait\r\n"
    ":done\r\n"
    "echo done %TIME% >>held.log\r\n"
    "exit /b 3\r\n";
// The shell's sample: one line a run.
const char kSampleScript[] = "@echo off\r\necho autoexpdata %CD% %TIME% >>autoexpdata.log\r\nping -n 3 127.0.0.1 >nul\r\n";

std::string HourMinuteArg(const SYSTEMTIME& t) { return Format("%02u:%02u", t.wHour, t.wMinute); }
std::string Tip(const SYSTEMTIME& t, const char* state) {
  return Format("上次自动备份 %02u-%02u %02u:%02u %s", t.wMonth, t.wDay, t.wHour, t.wMinute, state);
}

bool ProcessGoes(DWORD pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  const bool goes = process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  if (process) CloseHandle(process);
  return goes;
}

class CutoffSuite {
 public:
  CutoffSuite(const Setup& setup, Report& r) : setup_(setup), r_(r), log_(setup) {}
  void Run();

 private:
  SYSTEMTIME MoveToSecondFive();
  void SeedYesterday(const SYSTEMTIME& daily);
  bool StartAuto(Program& p, const SYSTEMTIME& daily);
  bool Exit(Program& p, const SYSTEMTIME& daily);
  size_t EventsSince(size_t from, unsigned id) const;
  bool StartHeldRun(Program& p, SYSTEMTIME& daily, DWORD& runPid);
  void StartedInsideTheMinute();
  // How the form is made to read the clock after it moved: its minute timer, a resume, a clock change.
  enum class Reading { Tick, Resume, ClockChange };
  void ClockMovedIntoTheMinute(Reading reading);
  void KilledWhileItsRunGoes();
  void KilledAndItsRunEndedMeanwhile();
  void KilledAndFollowedWithTheDailyBackupOff();

  const Setup& setup_;
  Report& r_;
  WineLog log_;
};

std::string Path(const Setup& setup, const char* name) { return setup.workWin + "\\" + name; }

// The clock the programs see moved to second 5 of a minute: a start made now reads a time inside
// that minute, with the rest of it to spare.
SYSTEMTIME CutoffSuite::MoveToSecondFive() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const long long offset = ClockOffset() + 60 - now.wSecond + 5;
  r_.Check(SetClockOffset(setup_, offset), Format("the clock moved %lld s from the real one", offset));
  GetLocalTime(&now);
  return now;
}

// Yesterday's run of that daily time succeeded, and no run goes: an earlier run of the program's.
void CutoffSuite::SeedYesterday(const SYSTEMTIME& daily) {
  SetProgramValue(kLastDaily, (Minute(AddSeconds(daily, -86400)) + " succeeded").c_str());
  SetProgramValue(kLastDailyRun, "");
}

bool CutoffSuite::StartAuto(Program& p, const SYSTEMTIME& daily) {
  return StartAnswering(r_, p, setup_, "/auto " + HourMinuteArg(daily), "it answers: its start is over");
}

bool CutoffSuite::Exit(Program& p, const SYSTEMTIME& daily) {
  const Controls c = DailyControls(p.form, daily);
  return r_.Check(c.Complete() && ExitByButton(p, c), "退出 ends it");
}

size_t CutoffSuite::EventsSince(size_t from, unsigned id) const {
  const std::vector<LoggedEvent> events = log_.Events();
  size_t count = 0;
  for (size_t i = from; i < events.size(); ++i) count += events[i].id == id;
  return count;
}

// /auto for the minute the clock has just been moved into: the held script's run starts at once.
bool CutoffSuite::StartHeldRun(Program& p, SYSTEMTIME& daily, DWORD& runPid) {
  daily = MoveToSecondFive();
  daily.wSecond = 0;
  daily.wMilliseconds = 0;
  SeedYesterday(daily);
  const size_t before = log_.Count();
  const int runsBefore = LogLines(setup_, "held.log");
  if (!StartAuto(p, daily)) return false;
  LoggedEvent started;
  const bool logged = log_.WaitForEvent(kDailyStartedId, before, HangMs(), &started) >= 0;
  if (!r_.Check(logged && started.strings[2] == Minute(daily) + ":00" &&
                    WaitUntil("the held run's start line", [&] { return LogLines(setup_, "held.log") > runsBefore; }),
                "the daily run starts: the start falls inside its minute",
                logged ? EventText(started) : "no 1001")) {
    return false;
  }
  runPid = strtoul(started.strings[5].c_str(), nullptr, 10);
  const std::string going = ProgramValue(kLastDailyRun);
  return r_.Check(going.compare(0, started.strings[5].size() + 1, started.strings[5] + " ") == 0 &&
                      going.size() > started.strings[5].size() + 20 &&
                      going.substr(going.size() - 22) == Minute(daily) + " daily",
                  "LastDailyRun names its process id, its creation time and its daily time", going);
}

// Started with /auto at second 5 of the daily minute: the minute is now, its backup runs; the
// record of yesterday would otherwise make it a missed day.
void CutoffSuite::StartedInsideTheMinute() {
  SYSTEMTIME daily = MoveToSecondFive();
  daily.wSecond = 0;
  daily.wMilliseconds = 0;
  SeedYesterday(daily);
  const size_t before = log_.Count();
  Program p;
  if (!StartAuto(p, daily)) return;
  LoggedEvent started;
  const bool logged = log_.WaitForEvent(kDailyStartedId, before, HangMs(), &started) >= 0;
  r_.Check(logged && started.strings[1] == "daily" && started.strings[2] == Minute(daily) + ":00" &&
               started.strings[3].compare(0, 16, Minute(daily)) == 0,
           "started inside the daily minute, its run starts (1001 for that minute, within it)",
           logged ? EventText(started) : "no 1001");
  const bool ranOnce = WaitUntil("the sample script's line", [&] { return LogLines(setup_, "autoexpdata.log") == 1; });
  r_.Check(ranOnce, "autoexpdata.cmd runs once", Format("%d lines", LogLines(setup_, "autoexpdata.log")));
  p.WaitRunsEnded();
  r_.Check(WaitUntil("the outcome kept", [&] { return ProgramValue(kLastDaily) == Minute(daily) + " succeeded"; }) &&
               EventsSince(before, kMissedId) == 0,
           "no missed day reported; its end kept as the day's outcome", ProgramValue(kLastDaily));
  r_.Check(ProgramValue(kLastDailyRun).empty(), "its end seen, LastDailyRun is emptied", ProgramValue(kLastDailyRun));
  Exit(p, daily);
}

// The daily time four hours ahead; then the clock moved to second 20 of it and the clock read by a
// forced tick, a resume or a clock change: the readings are four hours apart, which catches
// nothing up, yet the minute is now and runs.
void CutoffSuite::ClockMovedIntoTheMinute(Reading reading) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  SYSTEMTIME daily = AddSeconds(now, 4 * 3600);
  daily.wSecond = 0;
  daily.wMilliseconds = 0;
  SeedYesterday(daily);
  const int runsBefore = LogLines(setup_, "autoexpdata.log");
  Program p;
  if (!StartAuto(p, daily)) return;
  const Controls c = DailyControls(p.form, daily);
  const UINT_PTR timer = MinuteTimerId(c);
  if (!r_.Check(c.Complete() && timer != 0, "the minute timer's WM_TIMER found")) return;
  const size_t before = log_.Count();
  SYSTEMTIME inside = daily;
  inside.wSecond = 20;
  if (!r_.Check(MoveClockTo(setup_, inside), "the clock moved to " + Minute(daily) + ":20")) return;
  const char* by = "the tick";
  if (reading == Reading::Resume) {
    by = "a resume";
    PostMessageA(p.form, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  } else if (reading == Reading::ClockChange) {
    by = "a clock change";
    PostMessageA(p.form, WM_TIMECHANGE, 0, 0);
  } else {
    PostMessageA(p.form, WM_TIMER, timer, 0);
  }
  LoggedEvent started;
  const bool logged = log_.WaitForEvent(kDailyStartedId, before, HangMs(), &started) >= 0;
  r_.Check(logged && started.strings[2] == Minute(daily) + ":00",
           std::string(by) + " after the move runs the minute's backup", logged ? EventText(started) : "no 1001");
  const bool ranOnce =
      WaitUntil("the sample script's line", [&] { return LogLines(setup_, "autoexpdata.log") == runsBefore + 1; });
  r_.Check(ranOnce, "autoexpdata.cmd runs once more", Format("%d lines", LogLines(setup_, "autoexpdata.log")));
  p.WaitRunsEnded();
  r_.Check(WaitUntil("the outcome kept", [&] { return ProgramValue(kLastDaily) == Minute(daily) + " succeeded"; }) &&
               EventsSince(before, kMissedId) == 0,
           "no missed day reported; the day kept as succeeded", ProgramValue(kLastDaily));
  Exit(p, daily);
  // Back to the real clock: the next parts follow processes whose creation times are real.
  r_.Check(SetClockOffset(setup_, 0), "the clock moved back to the real one");
}

// Killed while its daily run goes; the next copy follows the same process again and reports its
// end (1101 with exit code 3); the copy after that reports nothing of it.
void CutoffSuite::KilledWhileItsRunGoes() {
  DeleteFileA(Path(setup_, "release.flag").c_str());
  SYSTEMTIME daily;
  DWORD runPid = 0;
  Program p;
  if (!StartHeldRun(p, daily, runPid)) return;
  p.Kill();
  r_.Check(ProcessGoes(runPid), "killed with TerminateProcess, the program leaves its run going",
           Format("process %lu", runPid));

  const size_t before = log_.Count();
  Program again;
  if (!StartAuto(again, daily)) return;
  r_.Check(EventsSince(before, kUnknownId) == 0 && EventsSince(before, kDailyStartedId) == 0,
           "the next copy starts no run and reports no unknown result: the run still goes");
  WriteFile(Path(setup_, "release.flag"), "1");
  LoggedEvent failed;
  const bool logged = log_.WaitForEvent(kFailedId, before, HangMs(), &failed) >= 0;
  r_.Check(logged && failed.strings[5] == Format("%lu", runPid) && failed.strings[6] == "3" &&
               failed.strings[2] == Minute(daily) + ":00" && failed.strings[1] == "daily",
           "followed again, its end is reported with its exit code (1101, the same process, 3)",
           logged ? EventText(failed) : "no 1101");
  r_.Check(WaitUntil("the outcome kept", [&] { return ProgramValue(kLastDaily) == Minute(daily) + " failed"; }) &&
               ProgramValue(kLastDailyRun).empty(),
           "kept as failed, LastDailyRun emptied", ProgramValue(kLastDaily) + "; " + ProgramValue(kLastDailyRun));
  Exit(again, daily);

  const size_t beforeThird = log_.Count();
  Program third;
  if (!StartAuto(third, daily)) return;
  r_.Check(Answers(third.form, HangMs()) && EventsSince(beforeThird, kFailedId) == 0 &&
               EventsSince(beforeThird, kUnknownId) == 0,
           "the start after that reports nothing of it again");
  Exit(third, daily);
  DeleteFileA(Path(setup_, "release.flag").c_str());
}

// Killed while its daily run goes, and the run ends before the next copy starts: its result is
// unknown (1204, the tip), reported once.
void CutoffSuite::KilledAndItsRunEndedMeanwhile() {
  DeleteFileA(Path(setup_, "release.flag").c_str());
  SYSTEMTIME daily;
  DWORD runPid = 0;
  Program p;
  if (!StartHeldRun(p, daily, runPid)) return;
  p.Kill();
  WriteFile(Path(setup_, "release.flag"), "1");
  r_.Check(WaitUntil("the run's end", [&] { return !ProcessGoes(runPid); }),
           "the run ends while no copy of the program runs", Format("process %lu", runPid));
  DeleteFileA(Path(setup_, "release.flag").c_str());

  const size_t before = log_.Count();
  Program again;
  if (!StartAuto(again, daily)) return;
  LoggedEvent unknown;
  const bool logged = log_.WaitForEvent(kUnknownId, before, HangMs(), &unknown) >= 0;
  r_.Check(logged && unknown.type == EVENTLOG_WARNING_TYPE && unknown.strings[5] == Format("%lu", runPid) &&
               unknown.strings[2] == Minute(daily) + ":00" && unknown.strings[10] == "-",
           "the next start reports its result as unknown (1204, a warning, the process, its daily time)",
           logged ? EventText(unknown) : "no 1204");
  std::string seen;
  r_.Check(TipShows(setup_, Tip(daily, "结果未知"), HangMs(), seen), "the tip says the result is unknown", seen);
  r_.Check(ProgramValue(kLastDailyRun).empty() && ProgramValue(kLastDaily) == Minute(daily) + " started",
           "LastDailyRun emptied; LastDaily keeps its word",
           ProgramValue(kLastDaily) + "; " + ProgramValue(kLastDailyRun));
  Exit(again, daily);

  const size_t beforeThird = log_.Count();
  Program third;
  if (!StartAuto(third, daily)) return;
  r_.Check(Answers(third.form, HangMs()) && EventsSince(beforeThird, kUnknownId) == 0,
           "the start after that reports it no more");
  Exit(third, daily);
}

// Killed while its daily run goes, the next copy started without /auto: the daily backup is off,
// yet the run is followed again and is still that day's. The clock moved six hours on, the minute
// timer's own tick (none is posted) reports it possibly stuck (1201) and LastDaily keeps stuck;
// its end is reported (1101, exit code 3) and kept as failed, LastDailyRun emptied.
void CutoffSuite::KilledAndFollowedWithTheDailyBackupOff() {
  DeleteFileA(Path(setup_, "release.flag").c_str());
  SYSTEMTIME daily;
  DWORD runPid = 0;
  Program p;
  if (!StartHeldRun(p, daily, runPid)) return;
  p.Kill();
  const std::string pid = Format("%lu", runPid);

  const size_t before = log_.Count();
  Program again;
  if (!StartAnswering(r_, again, setup_, "", "started without /auto, it answers")) return;
  const Controls c = FindControls(again.form);
  r_.Check(c.Complete() && EventsSince(before, kUnknownId) == 0 && ProcessGoes(runPid) &&
               ProgramValue(kLastDailyRun).compare(0, pid.size() + 1, pid + " ") == 0,
           "the daily backup off, the run is followed again: no 1204, LastDailyRun kept",
           ProgramValue(kLastDailyRun));
  const long long offset = ClockOffset() + 6 * 3600 + 300;
  if (!r_.Check(SetClockOffset(setup_, offset), "the clock moved six hours and five minutes on")) return;
  LoggedEvent stuck;
  const bool stuckLogged = log_.WaitForEvent(kStuckId, before, kMinuteTimerMs + HangMs(), &stuck) >= 0;
  r_.Check(stuckLogged && stuck.strings[5] == pid && stuck.strings[1] == "daily" &&
               stuck.strings[2] == Minute(daily) + ":00",
           "the minute timer's own tick reports it possibly stuck (1201), the daily backup off",
           stuckLogged ? EventText(stuck) : "no 1201");
  r_.Check(WaitUntil("stuck kept", [&] { return ProgramValue(kLastDaily) == Minute(daily) + " stuck"; }),
           "LastDaily keeps stuck", ProgramValue(kLastDaily));
  WriteFile(Path(setup_, "release.flag"), "1");
  LoggedEvent failed;
  const bool logged = log_.WaitForEvent(kFailedId, before, HangMs(), &failed) >= 0;
  r_.Check(logged && failed.strings[5] == pid && failed.strings[6] == "3",
           "its end is reported (1101, the same process, exit code 3)", logged ? EventText(failed) : "no 1101");
  r_.Check(WaitUntil("the outcome kept", [&] { return ProgramValue(kLastDaily) == Minute(daily) + " failed"; }) &&
               ProgramValue(kLastDailyRun).empty(),
           "kept as failed though the daily backup is off, LastDailyRun emptied",
           ProgramValue(kLastDaily) + "; " + ProgramValue(kLastDailyRun));
  r_.Check(c.Complete() && ExitByButton(again, c), "退出 ends it");
  DeleteFileA(Path(setup_, "release.flag").c_str());
  r_.Check(SetClockOffset(setup_, 0), "the clock moved back to the real one");
}

void CutoffSuite::Run() {
  SetEnvironmentVariableA("WINEDEBUG", WineLog::Debug);
  StartedInsideTheMinute();
  for (Reading reading : {Reading::Tick, Reading::Resume, Reading::ClockChange}) ClockMovedIntoTheMinute(reading);
  r_.Check(WriteFile(Path(setup_, "autoexpdata.cmd"), kHeldScript), "the daily script now goes until released");
  KilledWhileItsRunGoes();
  KilledAndItsRunEndedMeanwhile();
  KilledAndFollowedWithTheDailyBackupOff();
  WriteFile(Path(setup_, "autoexpdata.cmd"), kSampleScript);
  SetProgramValue(kLastDaily, nullptr);
  SetProgramValue(kLastDailyRun, nullptr);
  SetClockOffset(setup_, 0);
}

}  // namespace

void SuiteCutoff(const Setup& setup, Report& report) {
  CutoffSuite suite(setup, report);
  suite.Run();
}

}  // namespace e2e
