#pragma once

// What the program showed and logged, as the suites read it from outside: the events Wine prints
// for ReportEventW, and the shell's tooltip windows (the balloons and the icon's tip).

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e.h"

namespace e2e {

// What the program logged, as Wine's ReportEventW prints it.
struct LoggedEvent {
  unsigned id = 0;
  unsigned type = 0;  // EVENTLOG_INFORMATION_TYPE 4, WARNING 2, ERROR 1
  std::vector<std::string> strings;
  size_t count = 0;  // the strings it was logged with (all of them are in once strings has as many)
};

std::string EventText(const LoggedEvent& e);

// Wine's debug output of the program (and of everything else started in the suite's desktop),
// which run-e2e.sh collects in the working folder. The driver sets WINEDEBUG for the programs it
// starts (WineLog::Debug).
class WineLog {
 public:
  explicit WineLog(const Setup& setup) : path_(setup.workWin + "\\wine-stderr.txt") {}

  static constexpr const char* Debug = "-all,+eventlog,fixme+advapi";
  static constexpr size_t kStrings = 11;  // a run's event; 16 for an end checked for its file

  // The events logged since the start, in order.
  std::vector<LoggedEvent> Events() const;
  // Waits for an event of that ID after the first `after` events, with all its strings; its
  // index, or -1.
  int WaitForEvent(unsigned id, size_t after, DWORD timeoutMs, LoggedEvent* found = nullptr) const;
  size_t Count() const { return Events().size(); }

 private:
  std::string path_;
};

bool WriteFile(const std::string& pathWin, const std::string& text);

// The program's own values under HKCU\Software\Veldrane\VeldraneBackup: a REG_SZ value's text, or
// "(no key)", "(no value)", "(not a string)".
std::string ProgramValue(const char* name);
// Sets one as an earlier run of the program (or a foreign writer) would leave it; text null
// deletes it (true also when there was none).
bool SetProgramValue(const char* name, const char* text, DWORD type = REG_SZ);
bool Exists(const std::string& pathWin);

// Moves the wall clock every Wine process of the suite sees (the program, its scripts and the
// driver itself) to the real one plus seconds: run-e2e.sh preloads its clock shim for the suites
// that ask for it, and the shim reads the offset from the working folder's clock-offset file at
// every reading, so that every reading after the call has it. The machine's clock is never touched.
bool SetClockOffset(const Setup& setup, long long seconds);
// The offset last set (0 before any).
long long ClockOffset();
// The same, to the offset that makes the local time now read `wanted`.
bool MoveClockTo(const Setup& setup, const SYSTEMTIME& wanted);

// The shell's tooltip windows (the balloons and the icon's tip, under Wine windows of explorer).
std::vector<std::string> TooltipTexts();
// A balloon (or tip) whose text holds part, waited for; what was seen in `seen`.
bool WaitForTooltip(const std::string& part, DWORD timeoutMs, std::string& seen);
// The icon's tip as the shell shows it when the pointer rests on the icon.
bool TipShows(const Setup& setup, const std::string& tip, DWORD timeoutMs, std::string& seen);

}  // namespace e2e
