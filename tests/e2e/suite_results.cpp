// Every run followed to its end, shown and logged: the real program under Wine with real scripts
// (exit 0, exit 3, a missing script, a script that leaves a child started with `start`, a stuck
// script at the next daily minute, the program restarted while a run is going). What it logged is
// read from Wine's debug output (ReportEventW's event ID and strings), the tip and the balloons
// from the shell's tooltip windows, and every message of the exe's own message table is formatted.

#include <cstdlib>
#include <cstring>

#include "tests/e2e/e2e.h"
#include "tests/e2e/probes.h"
#include "tests/e2e/shell_output.h"

#include <sddl.h>
#include <tlhelp32.h>

namespace e2e {

namespace {

// A script that waits, polling once a second, until a flag file exists; then writes done.
std::string WaitingScript(const char* flag, const char* done, int exitCode) {
  return Format(
      "@echo off\r\n:wait\r\nif exist %s goto done\r\nping -n 2 127.0.0.1 >nul\r\ngoto wait\r\n:done\r\n"
      "echo done>%s\r\nexit /b %d\r\n",
      flag, done, exitCode);
}

std::string Gbk(const char* text) { return text; }

const char* const kDailyRunObject = "Global\\Veldrane.VeldraneBackup.DailyRun";
// In place of a script's text: the script made a link to itself.
const char kLooped[] = "(a link to itself)";

class ResultsSuite {
 public:
  ResultsSuite(const Setup& setup, Report& r) : setup_(setup), r_(r), log_(setup) {}
  void Run();

 private:
  void MessageTable();
  void ButtonRuns(Program& p, const Controls& c);
  bool DailyAtNextMinute(const Controls& c, SYSTEMTIME& target);
  void DailyRuns(Program& p, const Controls& c);
  void Restarted(Program& p, const Controls& c, const LoggedEvent& stuckStart);
  void CheckDailyStrings(const LoggedEvent& e, const SYSTEMTIME& target, const char* what);
  std::string Path(const char* name) const { return setup_.workWin + "\\" + name; }

  const Setup& setup_;
  Report& r_;
  WineLog log_;
};

// Every ID, in both languages, from the exe loaded as a data file, with every insertion string.
void ResultsSuite::MessageTable() {
  HMODULE exe = LoadLibraryExA(setup_.exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!r_.Check(exe != nullptr, "the exe loads as a data file", setup_.exe)) return;
  const DWORD ids[] = {1000, 1001, 1100, 1101, 1102, 1103, 1104, 1200, 1201, 1202, 1203, 1300, 1301, 1302, 1303, 1304, 1400, 1401, 1402, 1500, 1501};
  const wchar_t* const inserts[11] = {L"S1", L"S2", L"S3", L"S4", L"S5", L"S6", L"S7", L"S8", L"S9", L"S10", L"S11"};
  for (WORD language : {WORD(0x409), WORD(0x804)}) {
    std::string problems;
    for (DWORD id : ids) {
      wchar_t buffer[1024] = {};
      const DWORD length =
          FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, exe, id, language, buffer, 1024,
                         reinterpret_cast<va_list*>(const_cast<wchar_t**>(inserts)));
      const std::wstring text(buffer, length);
      bool chinese = false;
      for (wchar_t ch : text) chinese = chinese || (ch >= 0x4E00 && ch <= 0x9FFF);
      // Every message names the script (%1), and nothing is left unformatted.
      if (length == 0 || text.find(L"S1") == std::wstring::npos ||
          text.find(L'%') != std::wstring::npos || chinese != (language == 0x804)) {
        problems += Format(" %lu(len %lu)", id, length);
      }
    }
    r_.Check(problems.empty(),
             Format("every event ID formats from the exe's message table in %s, with its insertion strings",
                    language == 0x409 ? "English" : "Chinese"),
             problems);
  }
  FreeLibrary(exe);
}

void ResultsSuite::ButtonRuns(Program& p, const Controls& c) {
  struct Case {
    const char* what;
    const char* script;  // null: no expdata.cmd; kLooped: a link to itself
    unsigned endId;
    unsigned endType;
    const char* exitCode;
    const char* exitHex;
    const char* balloonPart;  // null: no balloon
  };
  const Case cases[] = {
      {"exit 0", "@echo off\r\nexit /b 0\r\n", 1100, 4, "0", "0x00000000", nullptr},
      {"exit 3", "@echo off\r\nexit /b 3\r\n", 1101, 1, "3", "0x00000003", "以退出码 3 结束"},
      {"no expdata.cmd", nullptr, 1102, 1, "-", "-", "工作文件夹中没有 expdata.cmd"},
      // Whether the script is there cannot be read: Windows answers neither "there" nor "not
      // found" (here 1921, a name it cannot resolve; an access denied on the folder cannot be made
      // as root). The folder and the error are named, not "no expdata.cmd".
      {"an expdata.cmd that cannot be read", kLooped, 1104, 1, "-", "-", "无法读取工作文件夹 (Windows 错误 1921)"},
  };
  for (const Case& k : cases) {
    DeleteFileA(Path("expdata.cmd").c_str());
    if (k.script == kLooped) {
      RunUnix(setup_, "ln -s expdata.cmd '" + setup_.workUnix + "/expdata.cmd'");
    } else if (k.script) {
      WriteFile(Path("expdata.cmd"), k.script);
    }
    const size_t before = log_.Count();
    PostMessageA(c.button1, BM_CLICK, 0, 0);
    LoggedEvent end;
    const int endAt = log_.WaitForEvent(k.endId, before, 20000, &end);
    const std::vector<LoggedEvent> events = log_.Events();
    std::string all;
    for (size_t i = before; i < events.size(); ++i) all += EventText(events[i]) + "; ";
    const bool started = k.script != nullptr && k.script != kLooped;
    bool startLogged = !started;
    std::string pid = "-";
    if (started) {
      for (size_t i = before; i < events.size(); ++i) {
        if (events[i].id == 1000 && events[i].strings.size() == WineLog::kStrings) {
          startLogged = events[i].type == 4 && events[i].strings[0] == "expdata.cmd" && events[i].strings[1] == "button";
          pid = events[i].strings[5];
        }
      }
    }
    const bool endOk = endAt >= 0 && end.type == k.endType && end.strings[0] == "expdata.cmd" &&
                       end.strings[1] == "button" && end.strings[5] == pid && end.strings[6] == k.exitCode &&
                       end.strings[7] == k.exitHex && (started ? atoi(end.strings[8].c_str()) >= 0 && end.strings[8] != "-"
                                                               : end.strings[8] == "-");
    // Wine prints a backslash of a string doubled.
    std::string folder;
    for (char ch : setup_.workWin) folder += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    if (k.endId == 1104) {
      r_.Check(endAt >= 0 && end.strings[9] == "1921" && lstrcmpiA(end.strings[10].c_str(), folder.c_str()) == 0,
               "立即备份 with an expdata.cmd that cannot be read: 1104 names the Windows error and the working folder",
               EventText(end) + " against " + folder);
    }
    r_.Check(startLogged && endOk,
             Format("立即备份 with %s: %s%s logged with the script, trigger, process id, exit code and seconds", k.what,
                    started ? "1000 then " : "", Format("%u", k.endId).c_str()),
             all);
    if (k.balloonPart) {
      std::string seen;
      r_.Check(WaitForTooltip(Gbk(k.balloonPart), 15000, seen), Format("立即备份 with %s: a balloon says so", k.what),
               seen);
      if (k.endId == 1101) Screenshot(setup_, "results-balloon-exit-3");
    }
  }
  // The link goes as it came: Windows would resolve it to delete it.
  RunUnix(setup_, "rm -f '" + setup_.workUnix + "/expdata.cmd'");
  WriteFile(Path("expdata.cmd"), "@echo off\r\nexit /b 0\r\n");
  r_.Check(ChildProcesses(p.pid, L"cmd.exe").empty(), "no interpreter was left running by the button's runs");
}

// Switched off if on, set to the minute that begins next, switched on; false if that failed.
bool ResultsSuite::DailyAtNextMinute(const Controls& c, SYSTEMTIME& target) {
  if (TextOf(c.button2) == StopCaption) Send(c.button2, BM_CLICK);
  SYSTEMTIME now;
  GetLocalTime(&now);
  // Set well inside a minute, so that the switch-on is not already in the target minute.
  while (now.wSecond >= 57) {
    WaitFor([&] { GetLocalTime(&now); return now.wSecond < 57; }, 5000);
  }
  target = AddSeconds(now, 60);
  target.wSecond = 0;
  Send(c.ehour, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Format("%02u", target.wHour).c_str()));
  Send(c.emin, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Format("%02u", target.wMinute).c_str()));
  Send(c.button2, BM_CLICK);
  return r_.Check(TextOf(c.button2) == StopCaption,
                  Format("daily backup switched on for %02u:%02u", target.wHour, target.wMinute));
}

void ResultsSuite::CheckDailyStrings(const LoggedEvent& e, const SYSTEMTIME& target, const char* what) {
  const std::string scheduled = Format("%04u-%02u-%02u %02u:%02u:00", target.wYear, target.wMonth, target.wDay,
                                       target.wHour, target.wMinute);
  r_.Check(e.strings.size() == WineLog::kStrings && e.strings[0] == "autoexpdata.cmd" && e.strings[1] == "daily" &&
               e.strings[2] == scheduled,
           Format("%s: the script, trigger and scheduled time %s in its strings", what, scheduled.c_str()), EventText(e));
}

void ResultsSuite::DailyRuns(Program& p, const Controls& c) {
  // The first daily run starts a child with `start` and ends at once with 0; the child waits.
  WriteFile(Path("child.cmd"), WaitingScript("release-child.flag", "child.done", 0));
  WriteFile(Path("autoexpdata.cmd"), "@echo off\r\nstart \"child\" /min cmd /c child.cmd\r\nexit /b 0\r\n");
  SYSTEMTIME target;
  if (!DailyAtNextMinute(c, target)) return;
  size_t before = log_.Count();
  LoggedEvent started, ended;
  const bool ran = log_.WaitForEvent(1001, before, 100000, &started) >= 0 &&
                   log_.WaitForEvent(1100, before, 30000, &ended) >= 0;
  if (!r_.Check(ran, "the daily run started (1001) and its interpreter ended with 0 (1100)",
                ran ? "" : Format("%u events since", static_cast<unsigned>(log_.Count() - before)))) {
    return;
  }
  CheckDailyStrings(started, target, "1001");
  CheckDailyStrings(ended, target, "1100");
  r_.Check(ended.strings[5] == started.strings[5] && ended.strings[6] == "0" && ended.strings[7] == "0x00000000",
           "1100 names the same process and exit code 0 (decimal and hex)", EventText(ended));
  const std::string okTip = Format("上次自动备份 %02u-%02u %02u:%02u 成功", target.wMonth, target.wDay, target.wHour,
                                   target.wMinute);
  std::string seen;
  r_.Check(TipShows(setup_, okTip, 15000, seen), "the tip names the daily run and its success", seen);
  r_.Check(ProcessesNamed(L"cmd.exe").size() >= 1 && !Exists(Path("child.done")),
           "the child the script started with `start` is still running");

  // The next minute, while the child still runs: nothing starts, the minute is skipped.
  if (!DailyAtNextMinute(c, target)) return;
  before = log_.Count();
  LoggedEvent skipped;
  const bool skip = log_.WaitForEvent(1200, before, 100000, &skipped) >= 0;
  r_.Check(skip && skipped.type == 2 && skipped.strings[10] == "previous-run",
           "a daily minute while the child of the previous run still runs is skipped (1200, warning, previous-run)",
           skip ? EventText(skipped) : "no 1200");
  if (skip) CheckDailyStrings(skipped, target, "1200");
  const std::vector<LoggedEvent> sinceSkip = log_.Events();
  int starts = 0;
  for (size_t i = before; i < sinceSkip.size(); ++i) starts += sinceSkip[i].id == 1001;
  r_.Check(starts == 0, "and nothing was started for it");
  r_.Check(WaitForTooltip(Gbk("上一次自动备份仍在运行"), 15000, seen), "a balloon says the daily run was skipped and why",
           seen);
  Screenshot(setup_, "results-balloon-skipped");
  const std::string skipTip = Format("上次自动备份 %02u-%02u %02u:%02u 已跳过", target.wMonth, target.wDay,
                                     target.wHour, target.wMinute);
  r_.Check(TipShows(setup_, skipTip, 15000, seen), "the tip says the last daily run was skipped", seen);

  // The child released; the next daily run is a stuck one that waits for its own flag.
  WriteFile(Path("release-child.flag"), "1");
  r_.Check(WaitFor([&] { return Exists(Path("child.done")); }, 20000), "the child ends once released");
  WriteFile(Path("autoexpdata.cmd"), WaitingScript("release-stuck.flag", "stuck.done", 3));
  if (!DailyAtNextMinute(c, target)) return;
  before = log_.Count();
  LoggedEvent stuck;
  if (!r_.Check(log_.WaitForEvent(1001, before, 100000, &stuck) >= 0,
                "once the child has ended, the next daily minute starts a run (1001)")) {
    return;
  }
  const std::string runningTip = Format("上次自动备份 %02u-%02u %02u:%02u 正在运行", target.wMonth, target.wDay,
                                        target.wHour, target.wMinute);
  r_.Check(TipShows(setup_, runningTip, 15000, seen), "the tip says the daily run is running", seen);
  Restarted(p, c, stuck);
}

// The program ended and started again while its daily run is still going: the run goes on, and the
// new copy's daily minute is skipped because the run holds the machine-wide object.
void ResultsSuite::Restarted(Program& p, const Controls& c, const LoggedEvent& stuckStart) {
  const DWORD runPid = static_cast<DWORD>(strtoul(stuckStart.strings[5].c_str(), nullptr, 10));
  // The machine-wide object exists, with the permissions chosen.
  HANDLE object = OpenEventA(SYNCHRONIZE | READ_CONTROL, FALSE, kDailyRunObject);
  std::string sddl;
  if (object) {
    char buffer[512];
    DWORD needed = 0;
    if (GetKernelObjectSecurity(object, DACL_SECURITY_INFORMATION, buffer, sizeof buffer, &needed)) {
      char* text = nullptr;
      if (ConvertSecurityDescriptorToStringSecurityDescriptorA(buffer, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                               &text, nullptr)) {
        sddl = text;
        LocalFree(text);
      }
    }
    CloseHandle(object);
  }
  r_.Check(object != nullptr, "while the daily run goes, the machine-wide object exists", kDailyRunObject);
  r_.Check(sddl.find("(A;;GA;;;SY)") != std::string::npos && sddl.find("(A;;GA;;;BA)") != std::string::npos &&
               sddl.find("(A;;0x100000;;;WD)") != std::string::npos,
           "its DACL: system and administrators all, everyone only SYNCHRONIZE", sddl);

  r_.Check(ExitByButton(p, c), "退出 ends the program while its daily run goes on");
  HANDLE run = OpenProcess(SYNCHRONIZE, FALSE, runPid);
  r_.Check(run && WaitForSingleObject(run, 0) == WAIT_TIMEOUT, "the run is not ended by the program's exit",
           Format("process %lu", runPid));

  SYSTEMTIME now;
  GetLocalTime(&now);
  while (now.wSecond >= 57) WaitFor([&] { GetLocalTime(&now); return now.wSecond < 57; }, 5000);
  SYSTEMTIME target = AddSeconds(now, 60);
  Program again;
  const bool startedAgain =
      again.Start(setup_, -1, Format("/auto %02u:%02u", target.wHour, target.wMinute));
  if (r_.Check(startedAgain, "the program starts again with /auto at the next minute")) {
    const size_t before = log_.Count();
    LoggedEvent skipped;
    const bool skip = log_.WaitForEvent(1200, before, 100000, &skipped) >= 0;
    r_.Check(skip && skipped.strings[10] == "other-session",
             "its daily minute is skipped: the earlier start's run holds the machine-wide object (other-session)",
             skip ? EventText(skipped) : "no 1200");
    std::string seen;
    r_.Check(WaitForTooltip(Gbk("本机另一个会话"), 15000, seen), "a balloon says so", seen);
  }
  WriteFile(Path("release-stuck.flag"), "1");
  r_.Check(run && WaitForSingleObject(run, 30000) == WAIT_OBJECT_0 && Exists(Path("stuck.done")),
           "released, the run ends by itself");
  if (run) CloseHandle(run);
  if (startedAgain) {
    const Controls c2 = DailyControls(again.form, target);
    r_.Check(c2.Complete() && ExitByButton(again, c2), "退出 ends the second start");
  }
  // The object goes with the last process that held it.
  HANDLE left = nullptr;
  WaitFor([&] {
    left = OpenEventA(SYNCHRONIZE, FALSE, kDailyRunObject);
    if (left) CloseHandle(left);
    return left == nullptr;
  }, 10000);
  r_.Check(left == nullptr, "with the run ended, the machine-wide object is gone");
}

void ResultsSuite::Run() {
  MessageTable();
  // The program's Wine debug output shows its events.
  SetEnvironmentVariableA("WINEDEBUG", WineLog::Debug);
  Program p;
  if (!r_.Check(p.Start(setup_), "the program starts")) return;
  const Controls c = FindControls(p.form);
  if (!r_.Check(c.Complete(), "its controls found")) return;
  std::string seen;
  r_.Check(TipShows(setup_, AppTitle, 15000, seen), "before the first run the tip reads as always", seen);
  ButtonRuns(p, c);
  DailyRuns(p, c);
  if (p.Running()) p.Kill();
}

// Runs of 立即备份 in batches, each batch waited for by its end events.
bool RunBatches(Program& p, const Controls& c, const WineLog& log, int runs, int batch, Report& r) {
  int done = 0;
  while (done < runs) {
    const int n = runs - done < batch ? runs - done : batch;
    size_t ends = 0;
    for (const LoggedEvent& e : log.Events()) ends += e.id == 1100;
    for (int i = 0; i < n; ++i) PostMessageA(c.button1, BM_CLICK, 0, 0);
    size_t now = 0;
    const bool ended = WaitFor(
        [&] {
          now = 0;
          for (const LoggedEvent& e : log.Events()) now += e.id == 1100 && e.strings.size() == WineLog::kStrings;
          return now >= ends + static_cast<size_t>(n);
        },
        60000);
    if (!ended) {
      return r.Check(false, "every run of the batch ended (1100)",
                     Format("%d of %d after %d runs", static_cast<int>(now - ends), n, done));
    }
    done += n;
  }
  // Nothing of the runs is left: no interpreter, no console of the program's.
  return WaitFor([&] { return ChildProcesses(p.pid, L"cmd.exe").empty(); }, 30000);
}

// The process's threads, from the system's process list.
int ThreadsOf(DWORD pid) {
  int threads = -1;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return threads;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == pid) threads = static_cast<int>(entry.cntThreads);
  }
  CloseHandle(snapshot);
  return threads;
}

void CheckFlat(Report& r, const char* what, unsigned long before, unsigned long after, unsigned long slack,
               const char* unit) {
  r.Check(after <= before + slack, Format("%s flat over the runs (at most %lu%s more)", what, slack, unit),
          Format("%lu -> %lu%s", before, after, unit));
}

}  // namespace

void SuiteResults(const Setup& setup, Report& report) {
  ResultsSuite suite(setup, report);
  suite.Run();
}

// 1,000 runs started and ended: the program's kernel handles (from the process list, since
// GetProcessHandleCount answers 0 under Wine), its windows, and its private memory stay flat.
void SuiteResultsSoak(const Setup& setup, Report& r) {
  const WineLog log(setup);
  SetEnvironmentVariableA("WINEDEBUG", "-all,+eventlog,fixme+advapi");
  WriteFile(setup.workWin + "\\expdata.cmd", "@echo off\r\nexit /b 0\r\n");
  Program p;
  if (!r.Check(p.Start(setup), "the program starts")) return;
  const Controls c = FindControls(p.form);
  if (!r.Check(c.Complete(), "its controls found")) return;
  // The system's thread pool waits for the runs; its threads end a while after the last wait, and
  // each holds a stack: the counts are read once the program is back to its own threads.
  const int ownThreads = ThreadsOf(p.pid);
  if (!r.Check(RunBatches(p, c, log, 50, 10, r), "a warm-up of 50 runs ended")) return;
  if (!WaitFor([&] { return ThreadsOf(p.pid) <= ownThreads; }, 60000)) {
    r.Note(Format("after the warm-up the thread pool's threads had not all ended in 60 s: %d threads, %d before",
                  ThreadsOf(p.pid), ownThreads));
  }
  const ProcessCounts before = CountsOf(p.pid);
  r.Note("after the warm-up: " + CountsText(before));
  if (!r.Check(RunBatches(p, c, log, 1000, 10, r), "1000 runs started and ended, none left running")) return;
  if (!WaitFor([&] { return ThreadsOf(p.pid) <= ownThreads; }, 60000)) {
    r.Note(Format("after the runs the thread pool's threads had not all ended in 60 s: %d threads, %d before",
                  ThreadsOf(p.pid), ownThreads));
  }
  const ProcessCounts after = CountsOf(p.pid);
  r.Note("after 1000 runs: " + CountsText(after));
  CheckFlat(r, "kernel handles", before.handles, after.handles, 4, "");
  CheckFlat(r, "windows", before.windows, after.windows, 0, "");
  // A leak of a kilobyte a run would show as a megabyte.
  CheckFlat(r, "private memory", before.privateBytes / 1024, after.privateBytes / 1024, 256, " KiB");
  DWORD ms = 0;
  r.Check(Answers(p.form, 3000, &ms), "the program answers", Format("WM_NULL %lu ms", ms));
  PostMessageA(c.button3, BM_CLICK, 0, 0);
  const DWORD code = p.WaitExit(30000);
  r.Check(code == 0, "退出 ends it with exit code 0", Format("exit code %lu", code));
}

}  // namespace e2e
