// e2e_driver SUITE EXE WORKDIR SHOTDIR: runs one suite against the program, prints a line per
// check and "N passed, N failed"; exit code 0 only if all passed.
// e2e_driver dpi|pictures EXE WORKDIR SHOTDIR DPI: the same, in a prefix set to that DPI.
// e2e_driver time-separator SEP: sets the regional time separator (the shell's safety net).

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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
    fprintf(stderr, "usage: e2e_driver window|tray|tray-late|schedule|schedule-dot|faults|soak|instance|results|results-soak|missed|locale|days|cutoff|policy|exit EXE WORKDIR SHOTDIR\n"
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
  } else {
    report.Check(false, "known suite", setup.suite);
  }

  if (separator != ':') SetTimeSeparator(":");
  report.Summary();
  return report.Failed() == 0 ? 0 : 1;
}
