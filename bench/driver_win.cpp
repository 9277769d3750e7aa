// Measures the program against the floor from inside one Wine desktop, alternating run by run:
//   bench_driver.exe PROGRAM FLOOR WORKDIR RESULTFILE IDLESECONDS PAIRS
// Each run: start-up (process creation -> main window visible), memory a second later, for the
// program a second start while it is hidden in the tray (process creation -> the running copy's
// window visible in front, and -> the second process's exit), idle cost with the automatic backup
// on, response of "立即备份" (click -> first line in the script's log), then exit. One warm-up run
// of each comes first (pair 0). Every run appends a line of name=value pairs to RESULTFILE.
//
// CPU time is the Linux scheduler's account of the Wine process (/proc/PID/task/*/schedstat,
// nanoseconds; Z: maps the Unix root): Wine 8's GetProcessTimes on another process returns the
// caller's own times. Its memory counters for another process are real (from /proc/PID/status:
// private usage = RssAnon + VmSwap, peak working set = VmHWM).
// Wake-ups come from the threads' context switches (/proc/PID/task/*/status), sampled every
// 100 ms: every wake of a blocked thread ends in a switch. The floor has only the minute timer, so
// its figures show what that timer costs.

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/handles_win.h"

namespace {

// Code page 936 captions the driver looks for.
const char kMainTitle[] = "数据备份";
const char kToggle[] = "启动自动备份";
const char kBackupNow[] = "立即备份";
const char kExit[] = "退出";
const char kResponseLog[] = "response.log";
constexpr int kResponseClicks = 5;

double Ms(LONGLONG ticks) {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  return 1000.0 * static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
}

LONGLONG Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

struct WindowSearch {
  DWORD pid;
  HWND found;
  bool anyWindow;  // any top-level window of the process, shown or not
};

BOOL CALLBACK FindVisibleMain(HWND window, LPARAM param) {
  WindowSearch* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != search->pid) return TRUE;
  search->anyWindow = true;
  if (!IsWindowVisible(window)) return TRUE;
  char title[64];
  GetWindowTextA(window, title, sizeof title);
  if (std::strcmp(title, kMainTitle) != 0) return TRUE;
  search->found = window;
  return FALSE;
}

HWND FindMainWindow(DWORD pid, bool& anyWindow) {
  WindowSearch search = {pid, nullptr, false};
  EnumWindows(FindVisibleMain, reinterpret_cast<LPARAM>(&search));
  anyWindow = search.anyWindow;
  return search.found;
}

struct ChildSearch {
  const char* className;
  const char* text;  // nullptr: any
  HWND found;
};

BOOL CALLBACK FindChild(HWND window, LPARAM param) {
  ChildSearch* search = reinterpret_cast<ChildSearch*>(param);
  char name[32];
  GetClassNameA(window, name, sizeof name);
  if (lstrcmpiA(name, search->className) != 0) return TRUE;
  if (search->text) {
    char text[64];
    GetWindowTextA(window, text, sizeof text);
    if (std::strcmp(text, search->text) != 0) return TRUE;
  }
  search->found = window;
  return FALSE;
}

HWND FindDescendant(HWND top, const char* className, const char* text) {
  ChildSearch search = {className, text, nullptr};
  EnumChildWindows(top, FindChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  base::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  text.clear();
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return true;
}

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  base::UniqueFindFile find(FindFirstFileA((dir + "\\*").c_str(), &entry));
  if (!find) return names;
  do {
    if (entry.cFileName[0] >= '0' && entry.cFileName[0] <= '9') names.push_back(entry.cFileName);
  } while (FindNextFileA(find.Get(), &entry));
  return names;
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         lstrcmpiA(text.c_str() + text.size() - tail.size(), tail.c_str()) == 0;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The Unix process Wine runs the program in: its argv[0] is the Windows path of the exe, and it
// carries bench.sh's session mark (other Wine sessions on the machine may run the same exe).
// Several (a leftover of an aborted run): the newest.
std::string FindUnixPid(const std::string& exe) {
  std::string name = BaseName(exe), best;
  char session[64] = "";
  GetEnvironmentVariableA("VELDRANE_BENCH_SESSION", session, sizeof session);
  const std::string mark = std::string("VELDRANE_BENCH_SESSION=") + session;
  unsigned long long bestStart = 0;
  for (const std::string& pid : ListDir("Z:\\proc")) {
    std::string cmdline, stat, environment;
    if (!ReadWholeFile("Z:\\proc\\" + pid + "\\cmdline", cmdline)) continue;
    std::string argv0 = cmdline.c_str();
    if (!EndsWithNoCase(argv0, name)) continue;
    if (session[0] && (!ReadWholeFile("Z:\\proc\\" + pid + "\\environ", environment) ||
                       environment.find(mark + '\0') == std::string::npos))
      continue;
    unsigned long long start = 0;
    if (ReadWholeFile("Z:\\proc\\" + pid + "\\stat", stat)) {
      // Field 22 (starttime), counted after the ")" that closes the command name.
      size_t p = stat.rfind(')');
      int field = 2;
      while (p != std::string::npos && field < 22) {
        p = stat.find(' ', p + 1);
        ++field;
      }
      if (p != std::string::npos) start = std::strtoull(stat.c_str() + p + 1, nullptr, 10);
    }
    if (best.empty() || start >= bestStart) {
      best = pid;
      bestStart = start;
    }
  }
  return best;
}

long long StatusField(const std::string& status, const char* field) {
  size_t p = status.find(field);
  return p == std::string::npos ? 0 : std::atoll(status.c_str() + p + std::strlen(field));
}

// Resident memory private to the process, as Linux counts it (kB).
double UnixPrivateKib(const std::string& pid) {
  std::string rollup;
  if (pid.empty() || !ReadWholeFile("Z:\\proc\\" + pid + "\\smaps_rollup", rollup)) return -1;
  return static_cast<double>(StatusField(rollup, "\nPrivate_Clean:") +
                             StatusField(rollup, "\nPrivate_Dirty:"));
}

struct UnixSample {
  struct Task {
    std::string tid;
    double cpuMs = 0;
    long long switches = 0;
  };
  bool ok = false;
  double cpuMs = 0;          // on-CPU time of all threads (scheduler's account)
  long long switches = 0;    // voluntary + involuntary context switches of all threads
  int threads = 0;
  std::vector<Task> tasks;   // each thread's own, by its Linux thread id
};

UnixSample SampleUnix(const std::string& pid) {
  UnixSample sample;
  if (pid.empty()) return sample;
  std::string taskDir = "Z:\\proc\\" + pid + "\\task";
  for (const std::string& tid : ListDir(taskDir)) {
    std::string schedstat, status;
    UnixSample::Task task;
    task.tid = tid;
    if (ReadWholeFile(taskDir + "\\" + tid + "\\schedstat", schedstat))
      task.cpuMs = std::strtod(schedstat.c_str(), nullptr) / 1e6;
    if (ReadWholeFile(taskDir + "\\" + tid + "\\status", status))
      task.switches = StatusField(status, "\nvoluntary_ctxt_switches:") +
                      StatusField(status, "\nnonvoluntary_ctxt_switches:");
    sample.cpuMs += task.cpuMs;
    sample.switches += task.switches;
    sample.tasks.push_back(task);
    ++sample.threads;
  }
  sample.ok = sample.threads > 0;
  return sample;
}

// What the process's threads did between two samples, thread by thread: a thread that ended
// meanwhile takes its counts away from a sum of all threads (a pool's worker retired after a
// look), so the sums' difference could even go below 0. A thread new since `from` counts whole;
// one that ended counts nothing, as its last counts are gone with it.
struct UnixDelta {
  double cpuMs = 0;
  long long switches = 0;
  bool changed = false;  // a thread switched, began or ended
};

UnixDelta Between(const UnixSample& from, const UnixSample& to) {
  UnixDelta delta;
  for (const UnixSample::Task& t : to.tasks) {
    const UnixSample::Task* before = nullptr;
    for (const UnixSample::Task& f : from.tasks) {
      if (f.tid == t.tid) before = &f;
    }
    delta.cpuMs += t.cpuMs - (before ? before->cpuMs : 0);
    delta.switches += t.switches - (before ? before->switches : 0);
    delta.changed = delta.changed || !before || t.switches != before->switches;
  }
  delta.changed = delta.changed || to.tasks.size() != from.tasks.size();
  return delta;
}

bool Click(HWND button) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 10000, &result) != 0;
}

bool FileHasData(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) &&
         (data.nFileSizeLow > 0 || data.nFileSizeHigh > 0);
}

// Schedules the automatic backup twelve hours away, so that nothing is due during the idle window.
void MoveScheduleAway(HWND main) {
  HWND hour = FindDescendant(main, "Edit", nullptr);
  if (!hour) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[8];
  wsprintfA(text, "%02d", (now.wHour + 12) % 24);
  SendMessageA(hour, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

struct Result {
  std::string line;
  void Add(const char* name, double value) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s%s=%.3f", line.empty() ? "" : " ", name, value);
    line += buffer;
  }
  void Add(const char* name, int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    Add(name, buffer);
  }
  void Add(const char* name, const char* value) {
    line += (line.empty() ? "" : " ");
    line += name;
    line += "=";
    line += value;
  }
};

// A measured program: a run that fails part-way ends it, so that none is left behind.
struct MeasuredProcessTraits {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static void Release(Type h) {
    if (WaitForSingleObject(h, 0) != WAIT_OBJECT_0) TerminateProcess(h, 3);
    CloseHandle(h);
  }
};
using MeasuredProcess = base::UniqueHandle<MeasuredProcessTraits>;

// A second start of exe while the running copy's main window is hidden in the tray: it only
// brings that window to the front and exits. False when it could not be measured.
bool SecondStart(const std::string& exe, const std::string& workDir, HWND main, Result& result) {
  auto fail = [&result](const char* what) {
    result.Add("error", what);
    return false;
  };
  PostMessageA(main, WM_CLOSE, 0, 0);
  const LONGLONG hiding = Now();
  while (IsWindowVisible(main)) {
    if (Ms(Now() - hiding) > 5000) return fail("no-hide");
    Sleep(1);
  }
  std::string commandLine = "\"" + exe + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  const LONGLONG created = Now();
  if (!CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, workDir.c_str(),
                      &startup, &started)) {
    return fail("second-CreateProcess");
  }
  CloseHandle(started.hThread);
  const MeasuredProcess second(started.hProcess);
  double shownMs = -1;
  double exitMs = -1;
  while (shownMs < 0 || exitMs < 0) {
    if (shownMs < 0 && IsWindowVisible(main) && GetForegroundWindow() == main) shownMs = Ms(Now() - created);
    if (exitMs < 0 && WaitForSingleObject(second.Get(), 1) == WAIT_OBJECT_0) exitMs = Ms(Now() - created);
    if (Ms(Now() - created) > 10000) return fail(shownMs < 0 ? "second-not-in-front" : "second-no-exit");
  }
  DWORD code = 1;
  GetExitCodeProcess(second.Get(), &code);
  if (code != 0) return fail("second-exit-code");
  result.Add("second_start_ms", shownMs);
  result.Add("second_exit_ms", exitMs);
  return true;
}

// One run of exe; false when it could not be measured (the reason is in the line).
// A full run measures everything; a start-up run stops after the memory reading (and the second
// start, for the program).
bool RunOnce(const std::string& exe, const std::string& workDir, bool full, bool secondStart, int idleSeconds,
             Result& result) {
  const std::string responseLog = workDir + "\\" + kResponseLog;

  // Start-up: from just before the process is created to its main window being visible. The
  // program's own arguments, where given (BENCH_PROGRAM_ARGS): the floor takes none.
  std::string commandLine = "\"" + exe + "\"";
  const char* arguments = secondStart ? std::getenv("BENCH_PROGRAM_ARGS") : nullptr;
  if (arguments && *arguments) commandLine += std::string(" ") + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  const LONGLONG created = Now();
  if (!CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                      workDir.c_str(), &startup, &started)) {
    result.Add("error", "CreateProcess");
    return false;
  }
  CloseHandle(started.hThread);
  const MeasuredProcess process(started.hProcess);
  auto fail = [&result](const char* what) {
    result.Add("error", what);
    return false;
  };

  // The first window of any kind splits the start-up into loading and building the window.
  HWND main = nullptr;
  double firstWindowMs = -1;
  bool anyWindow = false;
  while (!(main = FindMainWindow(started.dwProcessId, anyWindow))) {
    if (anyWindow && firstWindowMs < 0) firstWindowMs = Ms(Now() - created);
    if (Ms(Now() - created) > 30000) return fail("no-window");
    if (WaitForSingleObject(process.Get(), 1) == WAIT_OBJECT_0) return fail("exited");
  }
  const double startupMs = Ms(Now() - created);
  result.Add("startup_ms", startupMs);
  result.Add("first_window_ms", firstWindowMs < 0 ? startupMs : firstWindowMs);

  // Memory, a second after start-up. PrivateUsage and PagefileUsage are the same commit figure;
  // Wine fills only the latter for another process.
  Sleep(1000);
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  if (!GetProcessMemoryInfo(process.Get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                            sizeof memory))
    return fail("GetProcessMemoryInfo");
  const SIZE_T privateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
  const std::string unixPid = FindUnixPid(exe);
  if (unixPid.empty()) return fail("no-unix-process");
  result.Add("unix_pid", unixPid.c_str());
  result.Add("private_kib", privateBytes / 1024.0);
  result.Add("peak_ws_kib", memory.PeakWorkingSetSize / 1024.0);
  result.Add("linux_private_kib", UnixPrivateKib(unixPid));
  result.Add("startup_cpu_ms", SampleUnix(unixPid).cpuMs);

  if (secondStart && !SecondStart(exe, workDir, main, result)) return false;

  HWND exitButton = FindDescendant(main, "Button", kExit);
  auto exitProgram = [&] {
    // Exit through the program's own button; the floor's button does the same.
    if (exitButton)
      PostMessageA(exitButton, BM_CLICK, 0, 0);
    else
      PostMessageA(main, WM_CLOSE, 0, 0);
    result.Add("exit", WaitForSingleObject(process.Get(), 10000) == WAIT_OBJECT_0 ? "clean"
                                                                                    : "killed");
    return true;
  };
  if (!full) return exitProgram();

  HWND toggle = FindDescendant(main, "Button", kToggle);
  HWND backupNow = FindDescendant(main, "Button", kBackupNow);
  if (!toggle || !backupNow) return fail("buttons");

  // Idle: the automatic backup on, nothing due.
  if (idleSeconds > 0) {
    MoveScheduleAway(main);
    if (!Click(toggle)) return fail("toggle");
    Sleep(2000);
    const UnixSample before = SampleUnix(unixPid);
    const LONGLONG idleStart = Now();
    // A tenth of a second in which any thread switched is one wake-up: a timer tick and the
    // repaint it causes count once, a second timer shows as more.
    int wakeups = 0;
    UnixSample last = before;
    while (Ms(Now() - idleStart) < idleSeconds * 1000.0) {
      Sleep(100);
      UnixSample now = SampleUnix(unixPid);
      if (now.ok && Between(last, now).changed) ++wakeups;
      if (now.ok) last = std::move(now);
    }
    const UnixSample after = SampleUnix(unixPid);
    const double minutes = Ms(Now() - idleStart) / 60000.0;
    result.Add("idle_s", minutes * 60);
    if (before.ok && after.ok) {
      const UnixDelta idle = Between(before, after);
      result.Add("idle_sched_ms_per_min", idle.cpuMs / minutes);
      result.Add("idle_switches", static_cast<double>(idle.switches));
      result.Add("idle_wakeups", wakeups);
      result.Add("threads", after.threads);
    }
  }

  // Response: the click to the first line the script writes; the median of a few clicks, as
  // starting a console under Wine varies by a fifth from one start to the next.
  std::vector<double> responses;
  for (int i = 0; i < kResponseClicks; ++i) {
    DeleteFileA(responseLog.c_str());
    const LONGLONG clicked = Now();
    if (!Click(backupNow)) return fail("backup-click");
    while (!FileHasData(responseLog)) {
      if (Ms(Now() - clicked) > 30000) return fail("no-log");
      Sleep(1);
    }
    responses.push_back(Ms(Now() - clicked));
    Sleep(1500);  // let the console close before the next click
  }
  std::sort(responses.begin(), responses.end());
  result.Add("response_ms", responses[responses.size() / 2]);

  return exitProgram();
}

void Append(const std::string& resultFile, const std::string& line) {
  FILE* out = std::fopen(resultFile.c_str(), "a");
  if (out) {
    std::fprintf(out, "%s\n", line.c_str());
    std::fclose(out);
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: bench_driver PROGRAM FLOOR WORKDIR RESULTFILE IDLESECONDS PAIRS "
                         "STARTUPPAIRS\n");
    return 2;
  }
  const std::string exes[2] = {argv[1], argv[2]};
  const char* const labels[2] = {"program", "floor"};
  const std::string workDir = argv[3], resultFile = argv[4];
  const int idleSeconds = std::atoi(argv[5]), pairs = std::atoi(argv[6]);
  const int startupPairs = std::atoi(argv[7]);

  Sleep(2000);  // let the Wine session's own services settle first
  int failures = 0;
  // Pair 0 warms up; then the full pairs; then start-up-only pairs, which are cheap and narrow
  // the start-up and memory medians (a Wine process start varies by ten milliseconds or more).
  for (int pair = 0; pair <= pairs + startupPairs; ++pair) {
    const bool full = pair <= pairs;
    for (int which = 0; which < 2; ++which) {
      Result result;
      result.Add("who", labels[which]);
      result.Add("pair", pair);
      result.Add("kind", full ? "full" : "startup");
      if (!RunOnce(exes[which], workDir, full, which == 0, pair == 0 ? 0 : idleSeconds, result)) ++failures;
      Append(resultFile, result.line);
    }
  }
  return failures == 0 ? 0 : 1;
}
