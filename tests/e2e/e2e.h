#pragma once

// The end-to-end driver: a Win32 console program running in the same Wine desktop as the program
// under test, looking at it from outside as the shell and an operator would.

#include <windows.h>

#include "base/handles_win.h"

#include <string>
#include <vector>

namespace e2e {

// Where the driver was told to work: paths from the shell, program under test.
struct Setup {
  std::string suite;
  std::string exe;         // Windows path of the program
  std::string workUnix;    // the working folder with the sample scripts, as the shell sees it
  std::string workWin;     // the same folder as a Windows path
  std::string shotsUnix;   // where screenshots go
};

// Per-check lines and the closing "N passed, N failed".
class Report {
 public:
  bool Check(bool ok, const std::string& what, const std::string& detail = std::string());
  void Note(const std::string& text);
  void Summary() const;
  int Failed() const { return failed_; }

 private:
  int passed_ = 0;
  int failed_ = 0;
};

// Prints a code page 936 text on the shell's UTF-8 terminal.
std::string Utf8(const std::string& ansi);
std::string Format(const char* fmt, ...);

// Waiting for the program. A suite decides from what the program did, never from how long the
// machine took: a wait for something the program is to do lasts until it has happened, bounded only
// by HangMs from the moment of the call, far beyond what a slow or loaded machine needs, so that
// only a program that stopped reaches it. A wait that runs out prints what it waited for, and the
// next failed check names it too.

// 120 s, times VELDRANE_TEST_TIME_SCALE when that is set to a whole number (runs on a machine
// known to be very slow).
DWORD HangMs();
// Records a wait that ran out: printed now, added to the next failed check's detail.
void RanOut(const std::string& what, DWORD waitedMs);
std::string TakeRanOut();  // what ran out since the last check, cleared

// Polls cond every few milliseconds until it holds or timeoutMs has passed. Quiet: for waits
// whose running out is an answer too.
template <class Cond>
bool WaitFor(Cond cond, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (cond()) return true;
    if (GetTickCount() - start >= timeoutMs) return cond();
    Sleep(20);
  }
}

// Waits until cond holds, the deadline set now; `what` names the condition ("the form shown").
template <class Cond>
bool WaitUntil(const std::string& what, Cond cond, DWORD timeoutMs = HangMs()) {
  const DWORD start = GetTickCount();
  if (WaitFor(cond, timeoutMs)) return true;
  if (timeoutMs > 0) RanOut(what, GetTickCount() - start);  // 0: only asked once
  return false;
}

// For a long stream of work (a burst of runs, a flood of messages) that a slow machine takes long
// over: waits until cond holds while progress() keeps changing; runs out only when progress()
// has stood still for idleMs.
template <class Cond, class Progress>
bool WaitWhileProgressing(const std::string& what, Cond cond, Progress progress, DWORD idleMs = HangMs()) {
  const DWORD start = GetTickCount();
  auto last = progress();
  DWORD movedAt = start;
  for (;;) {
    if (cond()) return true;
    const auto now = progress();
    if (now != last) {
      last = now;
      movedAt = GetTickCount();
    }
    if (GetTickCount() - movedAt >= idleMs) {
      if (cond()) return true;
      RanOut(what + Format(" (nothing moved for the last %lu s)", idleMs / 1000), GetTickCount() - start);
      return false;
    }
    Sleep(20);
  }
}

// One run of the program under test in the working folder.
class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  // Starts the program (showCmd < 0: no start-up show mode given) and waits until it has shown
  // its form.
  bool Start(const Setup& setup, int showCmd = -1, const std::string& arguments = std::string());
  // Only creates the process, suspended if asked (Resume lets it run).
  bool Launch(const Setup& setup, const std::string& arguments = std::string(), int showCmd = -1,
              bool suspended = false);
  void Resume() const;
  // Waits for the two windows; shown: until the form is shown (or the application minimised).
  bool WaitWindows(bool shown, DWORD timeoutMs = HangMs());
  HANDLE Thread() const { return process_.thread.Get(); }  // the program's first thread, its GUI thread
  bool Running() const;
  // Waits for the process to end; its exit code or STILL_ACTIVE.
  DWORD WaitExit(DWORD timeoutMs = HangMs()) const;
  // The interpreters (cmd.exe) it started that still run: none left means every run it started
  // has ended, and written what it writes.
  bool RunsEnded() const;
  bool WaitRunsEnded() const;  // WaitUntil with that condition
  // Ends a program that is still running and waits until the shell has dropped its icon.
  void Kill();

  HWND app = nullptr;   // the application window (TApplication)
  HWND form = nullptr;  // the main form (TForm1)
  DWORD pid = 0;

 private:
  base::UniqueProcessInformation process_;
};

// The main form's controls, found by class and caption right after start-up: the time boxes and
// the toggle as a plain start leaves them unless told otherwise.
struct Controls {
  HWND status = nullptr, group = nullptr;
  HWND label1 = nullptr, ehour = nullptr, label3 = nullptr, emin = nullptr, label2 = nullptr;
  HWND button2 = nullptr, button1 = nullptr, button3 = nullptr;
  bool Complete() const;
};
Controls FindControls(HWND form, const std::string& hour = "12", const std::string& minute = "00",
                      const char* toggleCaption = nullptr);
// The same while the daily backup is on for daily's hour and minute (the toggle reads 关闭自动备份).
Controls DailyControls(HWND form, const SYSTEMTIME& daily);
// The start a look at the window begins with: the program started with its window shown, checked,
// and the local time read just before and just after it, the minutes its status clock may show.
bool StartShown(Report& r, Program& p, const Setup& setup, SYSTEMTIME& before, SYSTEMTIME& after);
// Where each control is as the form is designed, at 96 dpi.
struct Placed {
  const char* name;
  HWND Controls::*control;
  bool inGroup;         // placed in the group box, else in the form's client area
  const char* caption;  // null: not compared
  RECT rect;            // left, top, right, bottom
};
extern const Placed DesignLayout[10];
// A message of the program (about, refusal): its visible top-level window besides its two windows
// and menus, waited for up to timeoutMs.
HWND ProgramDialog(const Program& program, DWORD timeoutMs = HangMs());
// The text of a message: its static texts, joined.
std::string DialogText(HWND dialog);
// The application window and the form, both shown or both hidden.
bool BothVisible(const Program& program);
bool BothHidden(const Program& program);
// Closes the form, which hides the program to its tray icon; true once both windows are hidden.
bool Hide(const Program& program);
// Presses 退出 and waits for the process to end; true if it ended with exit code 0.
bool ExitByButton(Program& program, const Controls& controls);

// Windows
std::string ClassOf(HWND w);
std::string TextOf(HWND w);               // WM_GETTEXT, code page 936, answered within HangMs
std::string StatusText(HWND statusBar);   // part 0 without the tabs that align it
std::vector<HWND> ChildrenOf(HWND parent);  // direct children, in Z order
HWND FindChild(HWND parent, const char* cls, const std::string& text);
HWND FindChildOfClass(HWND parent, const char* cls);
RECT RectIn(HWND w, HWND ref);            // w's window rect in ref's client coordinates (ref null: screen)
POINT Centre(HWND w);                     // screen coordinates
std::string RectText(const RECT& r);      // "x,y wxh"
// The screen as this driver sees it; where Wine gives the driver's process none (0 x 0, seen in
// one build's prefixes while the program's own was right), the desktop run-e2e.sh makes.
SIZE ScreenSize();
bool SameRect(const RECT& a, const RECT& b);
bool Visible(HWND w);
std::vector<HWND> TopLevelOf(DWORD pid, bool visibleOnly);  // pid 0: every process
// How many visible top-level windows there are now that were not in before.
int NewWindows(const std::vector<HWND>& before);
HWND FocusOf(HWND anyWindowOfThread);
LRESULT Send(HWND w, UINT msg, WPARAM wp = 0, LPARAM lp = 0);  // answered within HangMs

// Whether the program's tray icon (form, id 100) is there: a modify without changes succeeds only then.
bool TrayIconPresent(HWND form);
bool DeleteTrayIcon(HWND form);
// The centre of our icon in the taskbar: the only icon, lined up from the right edge.
POINT TrayIconPoint();
// How many icons the notification area shows: its cells from the right edge that differ from the
// taskbar's plain background, read from the screen.
int TrayIconsShown();
// The visible buttons of the taskbar (the start button left out).
int TaskbarButtonCount();
std::vector<HWND> TaskbarButtons();
HWND OpenPopupMenu();  // the visible "#32768" window, if any

// Real mouse input and screenshots through the X server (xdotool, ImageMagick), from the Unix side.
bool RunUnix(const Setup& setup, const std::string& command, DWORD timeoutMs = HangMs());
bool Click(const Setup& setup, POINT p, int button = 1, int repeat = 1);
bool MoveMouse(const Setup& setup, POINT p);
// Keys by name ("Tab", "shift+Tab", "Escape", "Return", "minus", letters, digits), space separated.
bool Keys(const Setup& setup, const std::string& keys);
void Screenshot(const Setup& setup, const std::string& name);

// Sample scripts that end at once, each run adding its line to the log even when many run side by
// side (the shell's scripts linger a moment, and their lines can overwrite each other's).
void WriteCountingScripts(const std::string& folderWin);
// The working folder's marker logs: each run of a sample script adds a line with its current folder.
int LogLines(const Setup& setup, const char* logName);
std::string LogText(const Setup& setup, const char* logName);
// A whole file's bytes; empty when it cannot be read.
std::string ReadAll(const std::string& path);

// The time as the status clock shows it, with the separator given.
std::string HourMinute(const SYSTEMTIME& t, char separator);
// Whether a status bar's text is the status clock of a moment between before and after (the
// clock shows the minute, so either end's minute will do).
bool ShowsClockBetween(const std::string& text, const SYSTEMTIME& before, const SYSTEMTIME& after, char separator);
SYSTEMTIME AddSeconds(const SYSTEMTIME& t, int seconds);
// hour:minute:second of the day `days` after midnight (a day's start).
SYSTEMTIME DayAt(const SYSTEMTIME& midnight, int days, int hour, int minute, int second);
// A day and a minute as the stored record writes them: "2027-01-02", "2027-01-02 08:30".
std::string Day(const SYSTEMTIME& t);
std::string Minute(const SYSTEMTIME& t);
// A daily time that passed two hours ago, a whole minute. The clock is read away from a minute's
// end, so that the program, reading it at its start, finds that time passed by the same minutes.
SYSTEMTIME PassedTwoHoursAgo();

// The regional time separator (the setting programs read at start-up).
std::string TimeSeparator();
bool SetTimeSeparator(const char* separator);

// The suites.
void SuiteWindow(const Setup& setup, Report& report);
void SuiteTray(const Setup& setup, Report& report);
// The tray icon when the shell comes late, and when it loses the icon.
void SuiteTrayLate(const Setup& setup, Report& report);
void SuiteSchedule(const Setup& setup, Report& report, char separator);
void SuiteFaults(const Setup& setup, Report& report);
void SuiteSoak(const Setup& setup, Report& report);
// At the prefix's DPI, which the shell has set to dpi.
void SuiteDpi(const Setup& setup, Report& report, int dpi);
void SuitePictures(const Setup& setup, Report& report, int dpi);
void SuiteInstance(const Setup& setup, Report& report);
void SuiteResults(const Setup& setup, Report& report);
void SuiteResultsSoak(const Setup& setup, Report& report);
void SuiteMissed(const Setup& setup, Report& report);
void SuiteDays(const Setup& setup, Report& report);
// Where the system's ANSI code page is not 936 (the shell starts Wine with another locale).
void SuiteLocale(const Setup& setup, Report& report);
// With the clock shim: the daily minute met by a start and by a moved clock, a run cut off by a kill.
void SuiteCutoff(const Setup& setup, Report& report);
// With the clock shim and Wine's trace of timers: the wake timer of /wake, set, moved and cancelled.
void SuiteWake(const Setup& setup, Report& report);
// Group policy set before the start and changed while it runs, with the clock shim.
void SuitePolicy(const Setup& setup, Report& report);
// The program's end (退出, the end of the session) with the daily backup on and off, as events.
void SuiteExit(const Setup& setup, Report& report);
// The backup files checked after each run, their age and the free space, on the real clock.
void SuiteFiles(const Setup& setup, Report& report);

// Texts of the program (code page 936: the compiler emits GBK).
extern const char* const AppTitle;      // "Veldrane-数据备份"
extern const char* const FormCaption;   // "数据备份"
extern const char* const StartCaption;  // "启动自动备份"
extern const char* const StopCaption;   // "关闭自动备份"
extern const char* const ClockPrefix;   // "当前时间:"
// A command line not understood: head, what was not understood, tail. A time of the right form
// that never comes, from the shortcut (the administrator must fix it): head, the time, tail.
extern const char* const NotUnderstoodHead;
extern const char* const NotUnderstoodTail;
extern const char* const NeverComesHead;
extern const char* const NeverComesTail;

constexpr UINT WM_TRAYICON = WM_USER + 1;
constexpr UINT TRAY_ICON_ID = 100;

}  // namespace e2e
