#pragma once

// Looks into the program under test from outside, for the fault and soak suites: its resource
// counts, whether it answers, and a way to wait until it has handled what was posted to it.

#include <windows.h>

#include "tests/e2e/e2e.h"

#include <string>
#include <vector>

namespace e2e {

// What the system counts for a process. Wine answers GetProcessHandleCount and GetGuiResources
// with 0 for every process, so the counts come from the process list (NtQuerySystemInformation),
// which carries the handle count and the memory counters, and from the process's windows.
struct ProcessCounts {
  bool found = false;
  unsigned long handles = 0;        // kernel handles, as the process list reports them
  unsigned long apiHandles = 0;     // GetProcessHandleCount
  unsigned long gdiObjects = 0;     // GetGuiResources(GR_GDIOBJECTS)
  unsigned long userObjects = 0;    // GetGuiResources(GR_USEROBJECTS)
  unsigned long windows = 0;        // the process's windows, top-level and child
  unsigned long privateBytes = 0;   // PagefileUsage: committed private memory
};
ProcessCounts CountsOf(DWORD pid);
std::string CountsText(const ProcessCounts& c);

// The processes that pid started and that still run, of the image name given ("cmd.exe").
std::vector<DWORD> ChildProcesses(DWORD pid, const wchar_t* image);
// Every running process of that image name.
std::vector<DWORD> ProcessesNamed(const wchar_t* image);

// SendMessageTimeout(WM_NULL): true if the window's thread answered within timeoutMs; the time
// it took in *elapsedMs.
bool Answers(HWND w, DWORD timeoutMs, DWORD* elapsedMs = nullptr);

// Started with the arguments ("started with <arguments>"), then answering, checked as `answering`:
// what its start does before the message loop (the look at the daily record) is then over.
bool StartAnswering(Report& r, Program& p, const Setup& setup, const std::string& arguments,
                    const std::string& answering);

// Posted messages are handled in order: a selection change posted to an edit of the program after
// them shows that everything before it has been handled. The edit must hold some text.
bool Drain(HWND edit, DWORD timeoutMs = HangMs());
// The same in two steps, for a wait that also watches something else meanwhile (a menu that a
// posted message must not open): post the mark, then ask whether it has been handled.
struct DrainMark {
  HWND edit = nullptr;
  DWORD wanted = 0;
  bool posted = false;
  bool Handled(DWORD askMs = 5000) const;
};
DrainMark PostDrainMark(HWND edit);

// The form's WM_TIMER with the minute timer's identifier runs the real tick, which writes the
// status clock while the automatic backup is on: the identifier, found by what it does (0: none).
// Each try is a tick of the program.
UINT_PTR MinuteTimerId(const Controls& c);

// Visible top-level windows of the process other than the two given.
int OtherWindowsOf(DWORD pid, HWND app, HWND form);

}  // namespace e2e
