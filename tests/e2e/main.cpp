// e2e_driver SUITE EXE WORKDIR SHOTDIR: runs one suite against the program, prints a line per
// check and "N passed, N failed"; exit code 0 only if all passed.
// e2e_driver dpi|pictures EXE WORKDIR SHOTDIR DPI: the same, in a prefix set to that DPI.
// e2e_driver time-separator SEP: sets the regional time separator (the shell's safety net).

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/handles_win.h"
#include "tests/e2e/e2e.h"

namespace {

// Wine maps drive Z: to the Unix root.
std::string WindowsPath(const std::string& unixPath) {
  std::string path = "Z:" + unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The Windows version the suite's prefix runs as (VELDRANE_WINDOWS, make test WINDOWS=NAME; else
// Wine's default, Windows 7 SP1), as the program sees it: GetVersionEx in a probe that carries the
// program's manifest, and the NT CurrentVersion key in both views of the registry.
void CheckWindowsVersion(const e2e::Setup& setup, e2e::Report& report) {
  using namespace e2e;
  struct Version {
    const char* name;
    const char* title;
    DWORD major, minor, servicePack;
  };
  static const Version versions[] = {
      {"win2k", "Windows 2000 SP4", 5, 0, 4}, {"winxp", "Windows XP SP3", 5, 1, 3},
      {"win7", "Windows 7 SP1", 6, 1, 1},     {"win81", "Windows 8.1", 6, 3, 0},
      {"win10", "Windows 10", 10, 0, 0},
  };
  const char* asked = getenv("VELDRANE_WINDOWS");
  const std::string name = asked && *asked ? asked : "win7";
  const Version* want = nullptr;
  for (const Version& v : versions) {
    if (name == v.name) want = &v;
  }
  if (!report.Check(want != nullptr, "a Windows version the suites know", name)) return;

  char driver[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, driver, MAX_PATH);
  std::string folder = driver;
  folder.resize(folder.find_last_of('\\') + 1);
  const std::string probe = folder + "windows_version.exe";
  const std::string out = setup.workWin + "\\windows_version.txt";
  DeleteFileA(out.c_str());
  std::string line = "windows_version.exe \"" + out + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  DWORD code = 1;
  if (CreateProcessA(probe.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    base::UniqueProcessInformation started;
    started.Adopt(pi);
    if (WaitForSingleObject(pi.hProcess, HangMs()) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  }
  std::string seen = ReadAll(out);
  while (!seen.empty() && (seen.back() == '\n' || seen.back() == '\r')) seen.pop_back();
  // MAJOR.MINOR.BUILD SERVICE_PACK|CSD|CURRENT_VERSION_64|CURRENT_VERSION_32
  unsigned long major = 0, minor = 0, build = 0, pack = 0;
  const bool read = code == 0 && sscanf(seen.c_str(), "%lu.%lu.%lu %lu", &major, &minor, &build, &pack) == 4;
  const std::string registry = Format("%lu.%lu", want->major, want->minor);
  const size_t views = seen.find('|', seen.find('|') + 1);
  report.Check(read && major == want->major && minor == want->minor && pack == want->servicePack,
               std::string("the program sees ") + want->title + " (GetVersionEx under its manifest)", seen);
  report.Check(views != std::string::npos && seen.substr(views) == "|" + registry + "|" + registry,
               "the registry names " + registry + " in both views (CurrentVersion)", seen);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace e2e;
  // Plain "\n" line ends for the shell.
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc == 3 && std::string(argv[1]) == "time-separator") {
    return SetTimeSeparator(argv[2]) ? 0 : 1;
  }
  const std::string suite = argc > 1 ? argv[1] : "";
  const bool atDpi = suite == "dpi" || suite == "pictures";
  if (argc != (atDpi ? 6 : 5)) {
    fprintf(stderr, "usage: e2e_driver window|tray|tray-late|schedule|schedule-dot|faults|soak|instance|results|results-soak|missed|locale|days|cutoff|policy|exit|files EXE WORKDIR SHOTDIR\n"
                    "       e2e_driver dpi|pictures EXE WORKDIR SHOTDIR DPI\n");
    return 2;
  }
  Setup setup;
  setup.suite = suite;
  setup.exe = argv[2];
  setup.workUnix = argv[3];
  setup.workWin = WindowsPath(setup.workUnix);
  setup.shotsUnix = argv[4];

  Report report;
  // The program reads the separator at start-up; every suite but one wants the usual ":".
  const char separator = setup.suite == "schedule-dot" ? '.' : ':';
  const std::string wanted(1, separator);
  if (TimeSeparator() != wanted) SetTimeSeparator(wanted.c_str());
  report.Check(TimeSeparator() == wanted, "regional time separator set to \"" + wanted + "\"");
  // Real input goes through the X server: its pointer must land where Windows sees it.
  const POINT probe{123, 45};
  MoveMouse(setup, probe);
  POINT seen = {};
  GetCursorPos(&seen);
  report.Check(seen.x == probe.x && seen.y == probe.y, "X pointer and desktop coordinates agree",
               Format("%ld,%ld", seen.x, seen.y));
  CheckWindowsVersion(setup, report);

  if (setup.suite == "window") {
    SuiteWindow(setup, report);
  } else if (setup.suite == "tray") {
    SuiteTray(setup, report);
  } else if (setup.suite == "tray-late") {
    SuiteTrayLate(setup, report);
  } else if (setup.suite == "schedule" || setup.suite == "schedule-dot") {
    SuiteSchedule(setup, report, separator);
  } else if (setup.suite == "faults") {
    SuiteFaults(setup, report);
  } else if (setup.suite == "soak") {
    SuiteSoak(setup, report);
  } else if (setup.suite == "dpi") {
    SuiteDpi(setup, report, atoi(argv[5]));
  } else if (setup.suite == "pictures") {
    SuitePictures(setup, report, atoi(argv[5]));
  } else if (setup.suite == "instance") {
    SuiteInstance(setup, report);
  } else if (setup.suite == "results") {
    SuiteResults(setup, report);
  } else if (setup.suite == "results-soak") {
    SuiteResultsSoak(setup, report);
  } else if (setup.suite == "missed") {
    SuiteMissed(setup, report);
  } else if (setup.suite == "locale") {
    SuiteLocale(setup, report);
  } else if (setup.suite == "days") {
    SuiteDays(setup, report);
  } else if (setup.suite == "cutoff") {
    SuiteCutoff(setup, report);
  } else if (setup.suite == "wake") {
    SuiteWake(setup, report);
  } else if (setup.suite == "policy") {
    SuitePolicy(setup, report);
  } else if (setup.suite == "exit") {
    SuiteExit(setup, report);
  } else if (setup.suite == "files") {
    SuiteFiles(setup, report);
  } else {
    report.Check(false, "known suite", setup.suite);
  }

  if (separator != ':') SetTimeSeparator(":");
  report.Summary();
  return report.Failed() == 0 ? 0 : 1;
}
