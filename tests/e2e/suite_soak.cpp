// A long run of the two things the program does over and over: hiding to the tray and showing
// again, and the minute tick writing the status clock. Neither may leave anything behind.

#include <cstring>

#include "tests/e2e/e2e.h"
#include "tests/e2e/probes.h"

namespace e2e {

namespace {

bool ShowsClock(const Controls& c) {
  return StatusText(c.status).compare(0, std::strlen(ClockPrefix), ClockPrefix) == 0;
}


// Each batch: cycles of close (hide) and the tray's left click (show), posted in pairs, and as many
// minute ticks. The last cycle of a batch is looked at once everything before it has been handled;
// the ticks are looked at once they have all been handled.
struct Soak {
  int cycles = 0, cyclesSeen = 0, ticks = 0, ticksSeen = 0;
};

void RunBatches(Program& p, const Controls& c, UINT_PTR timerId, int batches, int perBatch, Soak& soak) {
  for (int b = 0; b < batches; ++b) {
    for (int i = 0; i < perBatch - 1; ++i) {
      PostMessageA(p.form, WM_CLOSE, 0, 0);
      PostMessageA(p.form, WM_TRAYICON, TRAY_ICON_ID, WM_LBUTTONUP);
    }
    PostMessageA(p.form, WM_CLOSE, 0, 0);
    const bool hidden = Drain(c.emin) && WaitUntil("both windows hidden", [&] { return BothHidden(p); });
    PostMessageA(p.form, WM_TRAYICON, TRAY_ICON_ID, WM_LBUTTONUP);
    const bool shown = Drain(c.emin) && WaitUntil("both windows shown", [&] { return BothVisible(p); });
    soak.cycles += perBatch;
    soak.cyclesSeen += hidden && shown;

    Send(c.status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("-"));
    for (int i = 0; i < perBatch; ++i) PostMessageA(p.form, WM_TIMER, timerId, 0);
    soak.ticks += perBatch;
    soak.ticksSeen += Drain(c.emin) && ShowsClock(c);
  }
}

bool SetBoxes(const Controls& c, const SYSTEMTIME& t) {
  Send(c.ehour, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Format("%02u", t.wHour).c_str()));
  Send(c.emin, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Format("%02u", t.wMinute).c_str()));
  Send(c.button2, BM_CLICK);
  return TextOf(c.button2) == StopCaption;
}

// Whether the clock has reached the minute of t (or gone past it).
bool MinuteBegun(const SYSTEMTIME& t) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  SYSTEMTIME start = t;
  start.wSecond = 0;
  start.wMilliseconds = 0;
  FILETIME a, b;
  SystemTimeToFileTime(&now, &a);
  SystemTimeToFileTime(&start, &b);
  return CompareFileTime(&a, &b) >= 0;
}

bool SameMinute(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute;
}

// Switched on for the minute that is running, read before and after the click: the same minute
// both times, so that it began before the switch-on.
bool SwitchOn(const Controls& c, SYSTEMTIME& target) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    GetLocalTime(&target);
    if (!SetBoxes(c, target)) return false;
    SYSTEMTIME after;
    GetLocalTime(&after);
    if (SameMinute(target, after)) return true;
    Send(c.button2, BM_CLICK);  // a minute turned during the click: off, and again
  }
  return false;
}

// Counted before and after; zero in both means the system does not count it.
void CheckFlat(Report& r, const char* what, unsigned long before, unsigned long after, unsigned long slack,
               const char* unit) {
  if (before == 0 && after == 0) {
    r.Note(Format("%s: answers 0 before and after under this system, not counted", what));
    return;
  }
  r.Check(after <= before + slack, Format("%s flat (slack %lu%s)", what, slack, unit),
          Format("%lu%s before, %lu%s after", before, unit, after, unit));
}

}  // namespace

void SuiteSoak(const Setup& setup, Report& r) {
  const DWORD suiteStart = GetTickCount();
  // A second run in the target minute would start beside the first: each is counted.
  WriteCountingScripts(setup.workWin);
  Program p;
  if (!r.Check(p.Start(setup), "program starts and shows its window")) return;
  const Controls c = FindControls(p.form);
  if (!r.Check(c.Complete(), "all controls found")) return;

  // On, for the minute that is running now: it began before the switch-on, so however long the
  // soak takes, none of its ticks may start anything today.
  SYSTEMTIME soakTarget;
  if (!SwitchOn(c, soakTarget)) {
    r.Check(false, "automatic backup switched on for the minute that is running", HourMinute(soakTarget, ':'));
    return;
  }
  const UINT_PTR timerId = MinuteTimerId(c);
  if (!r.Check(timerId != 0, "the minute timer's WM_TIMER found: it writes the status clock",
               Format("identifier %u", static_cast<unsigned>(timerId)))) {
    return;
  }

  Soak warmUp;
  RunBatches(p, c, timerId, 1, 100, warmUp);
  const ProcessCounts before = CountsOf(p.pid);
  r.Note("after a warm-up of 100 cycles and 100 ticks: " + CountsText(before));

  Soak soak;
  const int batches = 10, perBatch = 100;
  RunBatches(p, c, timerId, batches, perBatch, soak);
  const ProcessCounts after = CountsOf(p.pid);
  r.Note("after the soak: " + CountsText(after));
  r.Check(soak.cyclesSeen == batches,
          Format("%d hide/show cycles (close, then the tray's left click); every %dth looked at: hidden, then shown",
                 soak.cycles, perBatch),
          Format("%d of %d seen", soak.cyclesSeen, batches));
  r.Check(soak.ticksSeen == batches, Format("%d status-clock writes by the minute timer's message", soak.ticks),
          Format("%d of %d batches wrote the clock", soak.ticksSeen, batches));

  CheckFlat(r, "kernel handles (process list; GetProcessHandleCount answers 0 under Wine)", before.handles,
            after.handles, 2, "");
  CheckFlat(r, "GetProcessHandleCount", before.apiHandles, after.apiHandles, 2, "");
  CheckFlat(r, "GDI objects (GetGuiResources)", before.gdiObjects, after.gdiObjects, 4, "");
  CheckFlat(r, "USER objects (GetGuiResources)", before.userObjects, after.userObjects, 4, "");
  CheckFlat(r, "windows of the process", before.windows, after.windows, 0, "");
  // What a leaked GDI or USER object would also cost: the process's own memory. A thousand leaked
  // brushes, the smallest GDI object, add some 70 KiB under Wine.
  CheckFlat(r, "private memory", before.privateBytes / 1024, after.privateBytes / 1024, 32, " KiB");

  // Every tick so far was handled (each batch drained): a run any of them started has begun.
  p.WaitRunsEnded();
  r.Check(LogLines(setup, "autoexpdata.log") == 0,
          Format("%d ticks on the day whose target minute %s began before the switch-on start nothing",
                 warmUp.ticks + soak.ticks, HourMinute(soakTarget, ':').c_str()),
          Format("%d runs", LogLines(setup, "autoexpdata.log")));

  // Switched on again for the next minute, chosen now: ticks before it begins start nothing, and
  // of a flood of ticks once it has begun only the first starts the scheduled backup.
  Send(c.button2, BM_CLICK);
  SYSTEMTIME target = {};
  bool ready = false;
  int runsBefore = 0;
  std::string tries;
  for (int attempt = 0; attempt < 3 && !ready; ++attempt) {
    p.WaitRunsEnded();
    runsBefore = LogLines(setup, "autoexpdata.log");
    SYSTEMTIME now;
    GetLocalTime(&now);
    target = AddSeconds(now, 60);
    if (!SetBoxes(c, target)) break;
    for (int i = 0; i < 100; ++i) PostMessageA(p.form, WM_TIMER, timerId, 0);
    // All 100 handled before the target began, or it is tried again with a later minute.
    ready = Drain(c.emin) && !MinuteBegun(target);
    if (!ready) {
      tries += HourMinute(target, ':') + " began while its ticks were handled; ";
      Send(c.button2, BM_CLICK);
    }
  }
  p.WaitRunsEnded();
  const int runs = LogLines(setup, "autoexpdata.log") - runsBefore;
  if (!r.Check(ready && runs == 0, "100 ticks before the target minute start nothing",
               tries + Format("target %s, %d runs", HourMinute(target, ':').c_str(), runs))) {
    return;
  }
  const bool begun =
      WaitUntil("the target minute " + HourMinute(target, ':') + " to begin", [&] { return MinuteBegun(target); });
  Send(c.status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("-"));
  const int flood = 200;
  for (int i = 0; i < flood; ++i) PostMessageA(p.form, WM_TIMER, timerId, 0);
  // Once every tick has been handled, each run they started exists; once those have ended, each
  // has written its line.
  const bool flooded = Drain(c.emin) && ShowsClock(c);
  p.WaitRunsEnded();
  const int floodRuns = LogLines(setup, "autoexpdata.log") - runsBefore;
  r.Check(begun && flooded && floodRuns == 1,
          Format("%d ticks in the target minute %s: autoexpdata.cmd ran exactly once", flood,
                 HourMinute(target, ':').c_str()),
          Format("%d runs", floodRuns));
  // Once that run has ended, ticks the same day start nothing either: the tick keeps it to one,
  // not only the run still going.
  Send(c.status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("-"));
  for (int i = 0; i < flood; ++i) PostMessageA(p.form, WM_TIMER, timerId, 0);
  const bool reflooded = Drain(c.emin) && ShowsClock(c);
  p.WaitRunsEnded();
  const int laterRuns = LogLines(setup, "autoexpdata.log") - runsBefore - floodRuns;
  r.Check(flooded && reflooded && laterRuns == 0,
          Format("%d ticks more once that run has ended start nothing", flood), Format("%d runs", laterRuns));

  DWORD ms = 0;
  const bool answers = Answers(p.form, HangMs(), &ms);
  r.Check(p.Running() && answers && BothVisible(p) && TextOf(c.button2) == StopCaption,
          "still running, answering, shown, switched on", Format("WM_NULL %lu ms", ms));
  r.Check(ExitByButton(p, c), "退出 ends the program");
  r.Note(Format("soak suite: %lu s", (GetTickCount() - suiteStart) / 1000));
}

}  // namespace e2e
