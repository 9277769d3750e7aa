// The daily schedule with the real 60-second timer: switched on so that its first tick falls in the
// target minute.

#include "tests/e2e/e2e.h"

namespace e2e {

namespace {

// Opens the about message through the tray menu and returns its window.
HWND OpenAbout(const Setup& setup, const Program& p) {
  Click(setup, TrayIconPoint(), 3);
  if (!WaitFor([] { return OpenPopupMenu() != nullptr; }, 3000)) return nullptr;
  Keys(setup, "y");
  return ProgramDialog(p);
}

}  // namespace

void SuiteSchedule(const Setup& setup, Report& r, char separator) {
  const bool plain = separator == ':';
  SYSTEMTIME before, after;
  GetLocalTime(&before);
  Program p;
  if (!r.Check(p.Start(setup), "program starts and shows its window")) return;
  GetLocalTime(&after);
  const Controls c = FindControls(p.form);
  if (!r.Check(c.Complete(), "all controls found")) return;
  const std::string clock = StatusText(c.status);
  r.Check(ShowsClockBetween(clock, before, after, separator),
          Format("status clock written with the regional separator \"%c\"", separator), clock);

  // Switch on at least 12 s before a minute starts; the first tick, 60 s later, then falls well
  // inside that minute, which is the target.
  SYSTEMTIME now;
  WaitFor(
      [&] {
        GetLocalTime(&now);
        return now.wSecond < 48;
      },
      15000);
  const SYSTEMTIME target = AddSeconds(now, 60);
  const std::string hour = Format("%02u", target.wHour), minute = Format("%02u", target.wMinute);
  Send(c.ehour, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(hour.c_str()));
  Send(c.emin, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(minute.c_str()));
  Send(c.button2, BM_CLICK);
  const DWORD switchedOn = GetTickCount();
  r.Check(TextOf(c.button2) == StopCaption, Format("automatic backup switched on for %s:%s", hour.c_str(), minute.c_str()));
  Screenshot(setup, setup.suite);

  // The tick falls while the about message is open: its loop must keep the timer going.
  HWND about = plain ? OpenAbout(setup, p) : nullptr;
  if (plain) r.Check(about != nullptr, "about message open while waiting for the tick");
  const std::vector<HWND> windowsBefore = TopLevelOf(0, true);

  const bool ran = WaitFor([&] { return LogLines(setup, "autoexpdata.log") > 0; }, 80000);
  const DWORD after_ms = GetTickCount() - switchedOn;
  // The sample script lingers a moment, long enough to see whether it brought up a window.
  const int newWindows = NewWindows(windowsBefore);
  r.Check(ran && LogLines(setup, "autoexpdata.log") == 1, "the first tick runs autoexpdata.cmd once",
          Format("%d lines after %lu ms", LogLines(setup, "autoexpdata.log"), after_ms));
  r.Check(WaitFor([&] { return StatusText(c.status) == ClockPrefix + HourMinute(target, separator); }, 3000),
          "the tick writes the status clock", StatusText(c.status));
  r.Check(newWindows == 0, "the scheduled script shows no window", Format("%d new windows", newWindows));
  if (plain && about) {
    r.Check(IsWindow(about) && Visible(about), "the run started while the about message was open");
    Keys(setup, "Return");
    r.Check(WaitFor([&] { return !IsWindow(about) || !Visible(about); }, 3000), "about message closed");
  }

  if (plain) {
    // The next tick comes a minute later, in the next minute: it refreshes the clock only.
    const std::string next = ClockPrefix + HourMinute(AddSeconds(target, 60), separator);
    const bool ticked = WaitFor([&] { return StatusText(c.status) == next; }, 75000);
    Sleep(3000);
    r.Check(ticked && LogLines(setup, "autoexpdata.log") == 1, "the next tick does not run it again",
            Format("clock %s, %d lines", StatusText(c.status).c_str(), LogLines(setup, "autoexpdata.log")));
  }
  r.Check(TextOf(c.button2) == StopCaption, "the schedule is still on");
  r.Check(ExitByButton(p, c), "退出 ends the program");
}

}  // namespace e2e
