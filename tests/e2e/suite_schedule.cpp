// The daily schedule with the real 60-second timer: switched on so that its first tick falls in the
// target minute.

#include <cstring>

#include "tests/e2e/e2e.h"
#include "tests/e2e/probes.h"

namespace e2e {

namespace {

// Opens the about message through the tray menu and returns its window.
HWND OpenAbout(const Setup& setup, const Program& p) {
  Click(setup, TrayIconPoint(), 3);
  if (!WaitUntil("the tray menu open", [] { return OpenPopupMenu() != nullptr; })) return nullptr;
  Keys(setup, "y");
  return ProgramDialog(p);
}

}  // namespace

void SuiteSchedule(const Setup& setup, Report& r, char separator) {
  const bool plain = separator == ':';
  SYSTEMTIME before, after;
  Program p;
  if (!StartShown(r, p, setup, before, after)) return;
  const Controls c = FindControls(p.form);
  if (!r.Check(c.Complete(), "all controls found")) return;
  const std::string clock = StatusText(c.status);
  r.Check(ShowsClockBetween(clock, before, after, separator),
          Format("status clock written with the regional separator \"%c\"", separator), clock);

  // Switched on for the minute after the one the click falls in (read before and after it: a
  // minute that turned during the click is tried again). The first tick, 60 s after the switch-on,
  // falls in the target minute, or, late, after it, when the tick catches the target up.
  SYSTEMTIME target = {}, switchedOn = {};
  std::string hour, minute;
  for (int attempt = 0; attempt < 3; ++attempt) {
    GetLocalTime(&switchedOn);
    target = AddSeconds(switchedOn, 60);
    hour = Format("%02u", target.wHour);
    minute = Format("%02u", target.wMinute);
    Send(c.ehour, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(hour.c_str()));
    Send(c.emin, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(minute.c_str()));
    Send(c.button2, BM_CLICK);
    SYSTEMTIME after;
    GetLocalTime(&after);
    if (after.wMinute == switchedOn.wMinute || TextOf(c.button2) != StopCaption) break;
    Send(c.button2, BM_CLICK);
  }
  r.Check(TextOf(c.button2) == StopCaption, Format("automatic backup switched on for %s:%s", hour.c_str(), minute.c_str()));
  // The status clock is written only by a tick: overwritten here, it shows when a tick came.
  Send(c.status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("-"));
  Screenshot(setup, setup.suite);

  // The tick falls while the about message is open: its loop must keep the timer going.
  HWND about = plain ? OpenAbout(setup, p) : nullptr;
  if (plain) r.Check(about != nullptr, "about message open while waiting for the tick");
  const std::vector<HWND> windowsBefore = TopLevelOf(0, true);

  const bool ran = WaitUntil("autoexpdata.cmd's line in its log",
                             [&] { return LogLines(setup, "autoexpdata.log") > 0; });
  SYSTEMTIME seen;
  GetLocalTime(&seen);
  // The sample script lingers a moment, long enough to see whether it brought up a window.
  const int newWindows = NewWindows(windowsBefore);
  p.WaitRunsEnded();
  r.Check(ran && LogLines(setup, "autoexpdata.log") == 1, "the first tick runs autoexpdata.cmd once",
          Format("%d lines, seen at %s", LogLines(setup, "autoexpdata.log"), HourMinute(seen, ':').c_str()));
  const std::string tickClock = StatusText(c.status);
  r.Check(ShowsClockBetween(tickClock, target, seen, separator),
          "the tick writes the status clock, of the target minute or later", tickClock);
  r.Check(newWindows == 0, "the scheduled script shows no window", Format("%d new windows", newWindows));
  if (plain && about) {
    r.Check(IsWindow(about) && Visible(about), "the run started while the about message was open");
    Keys(setup, "Return");
    r.Check(WaitUntil("the about message closed", [&] { return !IsWindow(about) || !Visible(about); }),
            "about message closed");
  }

  if (plain) {
    // The next tick comes a minute later, in the next minute: it refreshes the clock only.
    Send(c.status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("-"));
    const bool ticked = WaitUntil("the next tick to write the status clock", [&] {
      return StatusText(c.status).compare(0, std::strlen(ClockPrefix), ClockPrefix) == 0;
    });
    // The tick writes the clock first: once what came after it has been handled, anything it
    // started exists, and once that has ended, it has logged.
    Drain(c.emin);
    p.WaitRunsEnded();
    r.Check(ticked && StatusText(c.status) != tickClock && LogLines(setup, "autoexpdata.log") == 1,
            "the next tick, in the next minute, does not run it again",
            Format("clock %s, %d lines", StatusText(c.status).c_str(), LogLines(setup, "autoexpdata.log")));
  }
  r.Check(TextOf(c.button2) == StopCaption, "the schedule is still on");
  r.Check(ExitByButton(p, c), "退出 ends the program");
}

}  // namespace e2e
