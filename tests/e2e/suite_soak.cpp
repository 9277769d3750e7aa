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

// The form's WM_TIMER with the minute timer's identifier runs the real tick, which writes the status
// clock while the automatic backup is on. The identifier is found by what it does.
UINT_PTR FindTimerId(const Controls& c) {
  for (UINT_PTR id = 1000; id < 1064; ++id) {
    Send(c.status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("-"));
    PostMessageA(GetAncestor(c.status, GA_ROOT), WM_TIMER, id, 0);
    if (Drain(c.emin, 3000) && ShowsClock(c)) return id;
  }
  return 0;
}

// Each batch: cycles of close (hide) and the tray's left click (show), posted in pairs, and as many
// minute ticks. The last cycle of a batch is done step by step and looked at.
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
    const bool hidden = WaitFor([&] { return BothHidden(p); }, 20000);
    PostMessageA(p.form, WM_TRAYICON, TRAY_ICON_ID, WM_LBUTTONUP);
    const bool shown = WaitFor([&] { return BothVisible(p); }, 5000);
    soak.cycles += perBatch;
    soak.cyclesSeen += hidden && shown;

    Send(c.status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("-"));
    for (int i = 0; i < perBatch; ++i) PostMessageA(p.form, WM_TIMER, timerId, 0);
    soak.ticks += perBatch;
    soak.ticksSeen += Drain(c.emin, 10000) && ShowsClock(c);
  }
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
  Program p;
  if (!r.Check(p.Start(setup), "program starts and shows its window")) return;
  const Controls c = FindControls(p.form);
  if (!r.Check(c.Complete(), "all controls found")) return;

  // On, for the next minute: the ticks before it begins start nothing, and of the flood of ticks
  // after it only the first starts the scheduled backup.
  SYSTEMTIME now;
  GetLocalTime(&now);
  if (now.wSecond >= 50) {
    Sleep((61 - now.wSecond) * 1000);
    GetLocalTime(&now);
  }
  const SYSTEMTIME target = AddSeconds(now, 60);
  const std::string targetText = HourMinute(target, ':');
  Send(c.ehour, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Format("%02u", target.wHour).c_str()));
  Send(c.emin, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Format("%02u", target.wMinute).c_str()));
  Send(c.button2, BM_CLICK);
  if (!r.Check(TextOf(c.button2) == StopCaption, "automatic backup switched on", "target " + targetText)) return;
  auto targetBegun = [&] {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return HourMinute(t, ':') == targetText;
  };
  const UINT_PTR timerId = FindTimerId(c);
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

  // The target minute: a flood of ticks in it starts the backup once.
  const bool beforeTarget = !targetBegun();
  if (beforeTarget) {
    r.Check(LogLines(setup, "autoexpdata.log") == 0,
            Format("%d ticks before the target minute start nothing", warmUp.ticks + soak.ticks));
  }
  const bool begun = WaitFor(targetBegun, 65000);
  Send(c.status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("-"));
  const int flood = 200;
  for (int i = 0; i < flood; ++i) PostMessageA(p.form, WM_TIMER, timerId, 0);
  const bool flooded = Drain(c.emin, 10000) && ShowsClock(c);
  WaitFor([&] { return LogLines(setup, "autoexpdata.log") >= 1; }, 10000);
  Sleep(3000);  // a second run would have logged by now
  r.Check(begun && flooded && LogLines(setup, "autoexpdata.log") == 1,
          Format("%d ticks in the target minute %s%s: autoexpdata.cmd ran exactly once", flood, targetText.c_str(),
                 beforeTarget ? "" : " (it began during the soak)"),
          Format("%d runs", LogLines(setup, "autoexpdata.log")));

  DWORD ms = 0;
  const bool answers = Answers(p.form, 3000, &ms);
  r.Check(p.Running() && answers && BothVisible(p) && TextOf(c.button2) == StopCaption,
          "still running, answering, shown, switched on", Format("WM_NULL %lu ms", ms));
  r.Check(ExitByButton(p, c), "退出 ends the program");
  r.Note(Format("soak suite: %lu s", (GetTickCount() - suiteStart) / 1000));
}

}  // namespace e2e
