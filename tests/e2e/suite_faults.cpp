// Faults, floods and bad input against the real program: bursts of clicks and toggles, every
// character into a time box, junk from the clipboard, floods of tray messages, missing scripts, a
// planted "cmd.exe", a re-created taskbar, and the end of the session.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tests/e2e/e2e.h"
#include "tests/e2e/probes.h"
#include "tests/e2e/shell_output.h"

namespace e2e {

namespace {

const char* const ImmediateCaption = "立即备份";
const char* const InvalidTimeText = "请输入有效的时间：时 00-23，分 00-59。";

std::string FolderOf(const std::string& pathWin) { return pathWin.substr(0, pathWin.find_last_of('\\')); }

// The same suite set-up with another program file and working folder.
Setup Elsewhere(const Setup& setup, const std::string& exeWin, const std::string& folderName) {
  Setup s = setup;
  s.exe = exeWin;
  s.workUnix = setup.workUnix + "/" + folderName;
  s.workWin = setup.workWin + "\\" + folderName;
  CreateDirectoryA(s.workWin.c_str(), nullptr);
  return s;
}

bool Stopped(const Controls& c) {
  return TextOf(c.button2) == StartCaption && IsWindowEnabled(c.ehour) && IsWindowEnabled(c.emin);
}
bool Running(const Controls& c) {
  return TextOf(c.button2) == StopCaption && !IsWindowEnabled(c.ehour) && !IsWindowEnabled(c.emin);
}

void SetText(HWND w, const std::string& text) { Send(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); }

// A button of an inactive window may ignore BM_CLICK, so bursts are posted while the form is the
// foreground window, as it is under the operator's clicks.
bool Activate(const Program& p) {
  SetForegroundWindow(p.form);
  return WaitUntil("the form in the foreground", [&] { return GetForegroundWindow() == p.form; });
}

// A real click where the button is not covered by a script's console.
bool ClickWhenUncovered(const Setup& setup, HWND w, int repeat = 1) {
  const POINT centre = Centre(w);
  WaitUntil("the control uncovered, to be clicked", [&] { return WindowFromPoint(centre) == w; });
  return Click(setup, centre, 1, repeat);
}

std::string Hex(const std::string& text) {
  std::string out;
  for (unsigned char ch : text) out += Format("%02x", ch);
  return out;
}

bool AllDigits(const std::string& text) {
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

bool SetClipboardText(const std::string& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  bool ok = memory != nullptr;
  if (ok) {
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    ok = SetClipboardData(CF_TEXT, memory) != nullptr;
    if (!ok) GlobalFree(memory);
  }
  CloseClipboard();
  return ok;
}

std::string SystemInterpreter() {
  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, MAX_PATH);
  return std::string(system) + "\\cmd.exe";
}

// The driver's own start of a program, without a window, in folder (null: the driver's).
bool StartHidden(const std::string& exe, std::string line, const char* folder, base::UniqueProcessInformation& started) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, folder, &si, &pi)) {
    return false;
  }
  started.Adopt(pi);
  return true;
}

// Started as above, and ended.
bool RunHidden(const std::string& exe, const std::string& line, const char* folder) {
  base::UniqueProcessInformation started;
  return StartHidden(exe, line, folder, started) && WaitForSingleObject(started.process.Get(), HangMs()) == WAIT_OBJECT_0;
}

// How long CreateProcess of the system's interpreter takes the driver, as it takes the program's
// click: under Wine it returns once the new process has loaded.
DWORD TimeInterpreterStart() {
  const std::string interpreter = SystemInterpreter();
  base::UniqueProcessInformation started;
  const DWORD start = GetTickCount();
  return StartHidden(interpreter, "cmd.exe /c exit", nullptr, started) ? GetTickCount() - start : 0;
}

// A fixed-seed generator, so that a failing flood can be replayed.
struct Random {
  unsigned long state;
  unsigned long Next() {
    state = state * 1103515245UL + 12345UL;
    return (state >> 8) ^ (state << 13);
  }
};

// ---------------------------------------------------------------------------------------------
// Missing scripts and a planted interpreter, each with a scheduled run by the real minute timer.
// One copy runs per session, so the two programs run one after the other, each switched on and
// hidden until its first tick.

class ScheduledFaults {
 public:
  ScheduledFaults(const Setup& setup, Report& r) : setup_(setup), r_(r) {}
  void Plant();
  void WithoutScripts();
  void BesidePlanted();

 private:
  bool SwitchOnAndHide(Program& p, const Controls& c);
  bool WaitForTick(const Controls& c);
  bool PlantedMarkers(std::string& found) const;

  const Setup& setup_;
  Report& r_;
  Setup missing_, planted_;
  std::string markers_[3];
  bool plantedOk_ = false;
  SYSTEMTIME target_ = {};
};

bool ScheduledFaults::PlantedMarkers(std::string& found) const {
  found.clear();
  for (const std::string& marker : markers_) {
    if (Exists(marker)) found += marker + " ";
  }
  return !found.empty();
}

void ScheduledFaults::Plant() {
  // A working folder with no scripts; a working folder with the scripts; a copy of the program. Each
  // gets a planted cmd.exe: the first is reached only through the working folder, the others also
  // through the program's own folder, which the system's search looks in first.
  missing_ = Elsewhere(setup_, setup_.exe, "no-scripts");
  planted_ = Elsewhere(setup_, setup_.workWin + "\\beside\\VeldraneBackup.exe", "planted");
  CreateDirectoryA(FolderOf(planted_.exe).c_str(), nullptr);
  WriteCountingScripts(planted_.workWin);
  char driver[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, driver, MAX_PATH);
  const std::string plantedSource = FolderOf(driver) + "\\planted_cmd.exe";
  const std::string plantedInWork = planted_.workWin + "\\cmd.exe";
  const std::string plantedBeside = FolderOf(planted_.exe) + "\\cmd.exe";
  const std::string plantedNoScripts = missing_.workWin + "\\cmd.exe";
  const bool copied = CopyFileA(setup_.exe.c_str(), planted_.exe.c_str(), FALSE) &&
                      CopyFileA(plantedSource.c_str(), plantedInWork.c_str(), FALSE) &&
                      CopyFileA(plantedSource.c_str(), plantedBeside.c_str(), FALSE) &&
                      CopyFileA(plantedSource.c_str(), plantedNoScripts.c_str(), FALSE);
  if (!r_.Check(copied,
                "cmd.exe planted beside a copy of the program, in its working folder and in the folder without scripts",
                plantedSource)) {
    return;
  }
  markers_[0] = plantedInWork + ".ran";
  markers_[1] = plantedBeside + ".ran";
  markers_[2] = plantedNoScripts + ".ran";

  // The planted interpreter is live: run directly, it leaves its marker.
  bool live = true;
  for (const std::string& planted : {plantedInWork, plantedBeside, plantedNoScripts}) {
    const bool ran = RunHidden(planted, "cmd.exe /c expdata.cmd", planted_.workWin.c_str());
    const std::string marker = planted + ".ran";
    live = r_.Check(ran && Exists(marker), "the planted cmd.exe, run directly, leaves its marker", marker) && live;
    DeleteFileA(marker.c_str());
  }
  plantedOk_ = live;
}

// On for the minute after the one the click falls in, and hidden: the first tick, 60 s later,
// comes in that minute or, late, after it, when the tick catches it up.
bool ScheduledFaults::SwitchOnAndHide(Program& p, const Controls& c) {
  std::string hour, minute;
  bool before = false;
  for (int attempt = 0; attempt < 3 && !before; ++attempt) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    target_ = AddSeconds(now, 60);
    hour = Format("%02u", target_.wHour);
    minute = Format("%02u", target_.wMinute);
    SetText(c.ehour, hour);
    SetText(c.emin, minute);
    Send(c.button2, BM_CLICK);
    SYSTEMTIME after;
    GetLocalTime(&after);
    // A minute that turned while the click was handled may have left the switch-on in the target.
    before = after.wMinute == now.wMinute;
    if (!before && Running(c)) Send(c.button2, BM_CLICK);
  }
  if (!r_.Check(before && Running(c), "switched on", Format("target %s:%s", hour.c_str(), minute.c_str()))) {
    return false;
  }
  // The status clock is written only by a tick: overwritten here, it shows when the tick came.
  SetText(c.status, "-");
  return r_.Check(Hide(p), "hidden; its first tick is due in 60 s");
}

bool ScheduledFaults::WaitForTick(const Controls& c) {
  return WaitUntil("the first tick to write the status clock",
                   [&] { return StatusText(c.status).compare(0, std::strlen(ClockPrefix), ClockPrefix) == 0; });
}

void ScheduledFaults::WithoutScripts() {
  if (!plantedOk_) return;
  Program bare;
  if (!r_.Check(bare.Start(missing_), "a program in a folder without scripts starts")) return;
  const Controls c = FindControls(bare.form);
  if (!r_.Check(c.Complete(), "its controls found")) return;

  // 立即备份 without expdata.cmd: nothing is started (the interpreter would look along PATH), and
  // the program says so in its tray balloon, not in a window of its own. The clicks are handled
  // once the edit's selection change posted after them has been.
  const int clicks = 3;
  Activate(bare);
  for (int i = 0; i < clicks; ++i) PostMessageA(c.button1, BM_CLICK, 0, 0);
  Drain(c.emin);
  std::vector<DWORD> seen = ChildProcesses(bare.pid, L"cmd.exe");
  DWORD ms = 0;
  bool answers = Answers(bare.form, HangMs(), &ms);
  r_.Check(seen.empty() && bare.Running() && answers && OtherWindowsOf(bare.pid, bare.app, bare.form) == 0,
           Format("%d clicks on %s without expdata.cmd start no interpreter; the program runs on, answers, "
                  "opens no window",
                  clicks, ImmediateCaption),
           Format("%d interpreters seen, WM_NULL answered in %lu ms", static_cast<int>(seen.size()), ms));

  if (!SwitchOnAndHide(bare, c)) return;
  const bool ticked = WaitForTick(c);
  bare.WaitRunsEnded();
  Drain(c.emin);
  answers = Answers(bare.form, HangMs(), &ms);
  r_.Check(ticked && bare.Running() && answers && BothHidden(bare) &&
               OtherWindowsOf(bare.pid, bare.app, bare.form) == 0,
           "scheduled run without autoexpdata.cmd (real tick, window hidden): running, answers, opens no window",
           Format("status %s, WM_NULL %lu ms", StatusText(c.status).c_str(), ms));
  std::string found;
  r_.Check(!PlantedMarkers(found), "the cmd.exe planted in its working folder never ran", found);
  r_.Check(ExitByButton(bare, c), "退出 ends it with exit code 0");
}

void ScheduledFaults::BesidePlanted() {
  if (!plantedOk_) return;
  Program guarded;
  if (!r_.Check(guarded.Start(planted_), "a program beside a planted cmd.exe starts")) return;
  const Controls c = FindControls(guarded.form);
  if (!r_.Check(c.Complete(), "its controls found")) return;

  // 立即备份 beside the planted interpreters: the system's interpreter runs the script.
  Activate(guarded);
  PostMessageA(c.button1, BM_CLICK, 0, 0);
  const bool ran = WaitUntil("expdata.cmd's line in its log", [&] { return LogLines(planted_, "expdata.log") == 1; });
  guarded.WaitRunsEnded();
  std::string found;
  r_.Check(ran && LogText(planted_, "expdata.log").find(planted_.workWin) != std::string::npos,
           Format("%s beside two planted cmd.exe runs expdata.cmd in the working folder", ImmediateCaption),
           LogText(planted_, "expdata.log"));
  r_.Check(!PlantedMarkers(found), "no planted cmd.exe ran", found);

  if (!SwitchOnAndHide(guarded, c)) return;
  const bool ticked = WaitForTick(c);
  const bool scheduled =
      WaitUntil("autoexpdata.cmd's line in its log", [&] { return LogLines(planted_, "autoexpdata.log") == 1; });
  guarded.WaitRunsEnded();
  r_.Check(ticked && scheduled && LogText(planted_, "autoexpdata.log").find(planted_.workWin) != std::string::npos,
           "scheduled run beside two planted cmd.exe runs autoexpdata.cmd through the system's interpreter",
           LogText(planted_, "autoexpdata.log"));
  r_.Check(!PlantedMarkers(found), "no planted cmd.exe ran, by hand or on schedule, in either program", found);
  r_.Check(ExitByButton(guarded, c), "退出 ends it with exit code 0");
}

// ---------------------------------------------------------------------------------------------
// Set, NoDefaultCurrentDirectoryInExePath makes cmd.exe look for "expdata.cmd" along PATH only
// (Wine's cmd ignores it): the interpreter the program starts must not inherit it, and gets the
// rest of the program's environment. A script of the same name in a folder at the head of PATH
// must never run.

// The scripts write which they are, whether they got the variable, and a variable that must be kept.
std::string EnvironmentScript(const std::string& who, const std::string& log) {
  return "@echo off\r\nif defined NoDefaultCurrentDirectoryInExePath (set seen=inherited) else (set seen=absent)\r\n"
         "echo " + who + " %seen% %VELDRANE_E2E_KEPT%>>\"" + log + "\"\r\n";
}

void CheckScriptAlongPath(const Setup& setup, Report& r) {
  const Setup here = Elsewhere(setup, setup.exe, "no-default-dir");
  const std::string pathFolder = setup.workWin + "\\on-path";
  CreateDirectoryA(pathFolder.c_str(), nullptr);
  const std::string pathLog = pathFolder + "\\expdata.log";
  const std::string workLog = here.workWin + "\\expdata.log";
  DeleteFileA(pathLog.c_str());
  DeleteFileA(workLog.c_str());

  char oldPath[32767] = "";
  const DWORD oldLength = GetEnvironmentVariableA("PATH", oldPath, sizeof oldPath);
  SetEnvironmentVariableA("PATH", (pathFolder + ";" + oldPath).c_str());
  SetEnvironmentVariableA("NoDefaultCurrentDirectoryInExePath", "1");
  SetEnvironmentVariableA("VELDRANE_E2E_KEPT", "kept");

  // The copy on PATH is live: cmd.exe, started from the folder before it has a script, runs it.
  bool written = WriteFile(pathFolder + "\\expdata.cmd", EnvironmentScript("path-copy", pathLog));
  const bool ran = written && RunHidden(SystemInterpreter(), "cmd.exe /c expdata.cmd", here.workWin.c_str());
  const std::string direct = ReadAll(pathLog);
  DeleteFileA(pathLog.c_str());
  written = WriteFile(here.workWin + "\\expdata.cmd", EnvironmentScript("working-folder", workLog));

  Program p;
  const bool started = r.Check(ran && direct.find("path-copy inherited kept") != std::string::npos && written,
                               "expdata.cmd in a folder at the head of PATH runs where the working folder has none",
                               direct) &&
                       r.Check(p.Start(here), "a program with NoDefaultCurrentDirectoryInExePath=1 starts");
  // The program has its own copy of the environment now.
  SetEnvironmentVariableA("PATH", oldLength ? oldPath : nullptr);
  SetEnvironmentVariableA("NoDefaultCurrentDirectoryInExePath", nullptr);
  SetEnvironmentVariableA("VELDRANE_E2E_KEPT", nullptr);
  if (!started) return;
  const Controls c = FindControls(p.form);
  if (!r.Check(c.Complete(), "its controls found")) return;

  Activate(p);
  PostMessageA(c.button1, BM_CLICK, 0, 0);
  const bool logged = WaitUntil("expdata.cmd's line in its log", [&] { return Exists(workLog); });
  p.WaitRunsEnded();
  const std::string text = ReadAll(workLog);
  r.Check(logged && text.find("working-folder absent kept") == 0,
          Format("%s runs the working folder's expdata.cmd, without the variable and with the rest of the "
                 "environment",
                 ImmediateCaption),
          text);
  r.Check(!Exists(pathLog), "the expdata.cmd on PATH never ran", ReadAll(pathLog));
  r.Check(ExitByButton(p, c), "退出 ends it with exit code 0");
}

// ---------------------------------------------------------------------------------------------

void CheckClickBurst(const Setup& setup, Report& r, Program& p, const Controls& c) {
  const int postedClicks = 27;
  const int realClicks = 3;
  const int total = postedClicks + realClicks;
  const std::string statusBefore = StatusText(c.status);
  const ProcessCounts before = CountsOf(p.pid);

  Activate(p);
  for (int i = 0; i < postedClicks; ++i) PostMessageA(c.button1, BM_CLICK, 0, 0);
  // Asked again and again while the runs start and end. The click starts its run and returns, so
  // each question is answered as soon as the click in hand has started its run: how long that takes
  // is the machine's (under Wine CreateProcess returns once the new process has loaded), and is
  // shown; a window that does not answer at all is stuck.
  // The driver's own start of an interpreter, now and then, is the yardstick shown beside it.
  DWORD slowest = 0, slowestStart = 0;
  int asked = 0, answered = 0;
  const bool burstRan = WaitWhileProgressing(
      Format("%d runs of the burst to log their lines", postedClicks),
      [&] {
        DWORD ms = 0;
        ++asked;
        answered += Answers(p.form, HangMs(), &ms);
        if (ms > slowest) slowest = ms;
        if (asked % 10 == 1) slowestStart = std::max(slowestStart, TimeInterpreterStart());
        return LogLines(setup, "expdata.log") >= postedClicks;
      },
      [&] { return LogLines(setup, "expdata.log"); });
  r.Check(burstRan, Format("%d BM_CLICK posted in a burst start %d runs", postedClicks, postedClicks),
          Format("%d lines", LogLines(setup, "expdata.log")));
  // Real clicks, each where the button shows between the consoles of the runs.
  for (int i = 1; i <= realClicks; ++i) {
    ClickWhenUncovered(setup, c.button1);
    WaitUntil(Format("run %d's line in the log", postedClicks + i),
              [&] { return LogLines(setup, "expdata.log") >= postedClicks + i; });
  }
  // No run more than asked for: every run started has ended, and so has written its line.
  p.WaitRunsEnded();
  const int lines = LogLines(setup, "expdata.log");
  r.Check(lines == total,
          Format("%d clicks on %s (%d posted in a burst, %d real) start %d runs of expdata.cmd", total,
                 ImmediateCaption, postedClicks, realClicks, total),
          Format("%d marker lines", lines));
  DWORD ms = 0;
  const bool answersAfter = Answers(p.form, HangMs(), &ms);
  r.Check(answered == asked && answersAfter, "the window answers throughout and after",
          Format("WM_NULL asked %d times during the burst's runs, answered %d, slowest %lu ms (the driver's own "
                 "CreateProcess of cmd.exe meanwhile: slowest %lu ms); after: %lu ms",
                 asked, answered, slowest, slowestStart, ms));
  r.Check(Stopped(c) && StatusText(c.status) == statusBefore, "the schedule and the status clock untouched",
          StatusText(c.status));
  // The program holds each run's process and job until it has ended, and the process list counts
  // the size of the handle table, which grows with the runs followed at once and never shrinks.
  // So the table is measured after the burst's runs have ended, and again after a second burst of
  // as many: a handle kept per run would need a larger table.
  const auto runsEnded = [&] { return ChildProcesses(p.pid, L"cmd.exe").empty(); };
  r.Check(WaitFor(runsEnded, 30000), "the burst's runs have ended");
  const ProcessCounts afterFirst = CountsOf(p.pid);
  for (int i = 0; i < total; ++i) PostMessageA(c.button1, BM_CLICK, 0, 0);
  const bool second = WaitFor([&] { return LogLines(setup, "expdata.log") >= 2 * total; }, 60000) &&
                      WaitFor(runsEnded, 30000);
  const ProcessCounts after = CountsOf(p.pid);
  r.Check(second && after.handles <= afterFirst.handles,
          Format("no handle kept per run: the handle table after a second burst of %d runs", total),
          Format("%lu before the bursts, %lu after the first, %lu after the second", before.handles, afterFirst.handles,
                 after.handles));
}

void CheckToggleBurst(Report& r, const Program& p, const Controls& c) {
  // One by one first, each state looked at; then a burst.
  const int oneByOne = 10;
  bool each = true;
  for (int i = 1; i <= oneByOne; ++i) {
    Send(c.button2, BM_CLICK);
    each = each && (i % 2 ? Running(c) : Stopped(c));
  }
  r.Check(each, Format("%d toggles sent one by one alternate running and stopped", oneByOne));
  const int burst = 189;
  Activate(p);
  for (int i = 0; i < burst; ++i) PostMessageA(c.button2, BM_CLICK, 0, 0);
  const bool drained = Drain(c.emin);
  r.Check(drained && Running(c), Format("after %d toggles (odd): running, 关闭自动备份, boxes disabled", oneByOne + burst),
          TextOf(c.button2));
  PostMessageA(c.button2, BM_CLICK, 0, 0);
  Drain(c.emin);
  r.Check(Stopped(c) && TextOf(c.ehour) == "12" && TextOf(c.emin) == "00",
          Format("after %d toggles (even): back where it began, 启动自动备份, boxes enabled, 12:00",
                 oneByOne + burst + 1),
          TextOf(c.button2));
}

void CheckEveryCharacter(const Setup& setup, Report& r, const Controls& c) {
  // Each character alone, typed after "5": a digit joins it, Backspace removes it, nothing else
  // gets in.
  int wrong = 0;
  std::string wrongList;
  for (int ch = 1; ch <= 255; ++ch) {
    SetText(c.ehour, "5");
    Send(c.ehour, EM_SETSEL, 1, 1);
    PostMessageA(c.ehour, WM_CHAR, static_cast<WPARAM>(ch), 1);
    Drain(c.emin);
    const std::string text = TextOf(c.ehour);
    const std::string expected = ch >= '0' && ch <= '9' ? std::string("5") + static_cast<char>(ch)
                                 : ch == VK_BACK        ? std::string()
                                                        : std::string("5");
    if (text != expected) {
      ++wrong;
      if (wrongList.size() < 200) wrongList += Format("%d->%s ", ch, Hex(text).c_str());
    }
  }
  r.Check(wrong == 0, "characters 1-255 one at a time after \"5\": digits join, Backspace deletes, 245 others refused",
          wrong ? wrongList : Format("255 characters tried, %d wrong", wrong));

  // What a Chinese input method types in full-width mode, and other characters beyond the code
  // page's single bytes. The ANSI window gets each as two bytes, or as the code page's best fit
  // ('²' becomes '2'): the box may gain an ASCII digit, never anything else.
  const wchar_t wide[] = {0xFF10, 0xFF11, 0xFF19, 0x65F6, 0x00B2, 0x0661, 0x2460, 0x3000, 0xFF0D};
  int wideWrong = 0;
  std::string wideSeen;
  for (wchar_t ch : wide) {
    SetText(c.ehour, "5");
    Send(c.ehour, EM_SETSEL, 1, 1);
    PostMessageW(c.ehour, WM_CHAR, ch, 1);
    Drain(c.emin);
    const std::string text = TextOf(c.ehour);
    wideSeen += Format("U+%04X->\"%s\" ", static_cast<unsigned>(ch), text.c_str());
    wideWrong += !(text.size() <= 2 && text[0] == '5' && AllDigits(text));
  }
  r.Check(wideWrong == 0,
          Format("%d full-width digits and other wide characters (WM_CHAR in Unicode) leave only ASCII digits",
                 static_cast<int>(sizeof wide / sizeof wide[0])),
          wideSeen);

  // Text committed by an input method arrives as WM_IME_CHAR (a double-byte character in one
  // message, lead byte high): it meets the same filter.
  const WPARAM imeChars[] = {0xD6D0 /* 中 */, 0xA3B1 /* full-width 1 */, 'a', '-', '7'};
  SetText(c.ehour, "");
  for (WPARAM ch : imeChars) PostMessageA(c.ehour, WM_IME_CHAR, ch, 1);
  Drain(c.emin);
  r.Check(TextOf(c.ehour) == "7",
          Format("%d characters committed by an input method (WM_IME_CHAR): only the digit gets in",
                 static_cast<int>(sizeof imeChars / sizeof imeChars[0])),
          Format("\"%s\"", TextOf(c.ehour).c_str()));

  // All of them in one burst into the empty box.
  SetText(c.ehour, "");
  for (int ch = 1; ch <= 255; ++ch) PostMessageA(c.ehour, WM_CHAR, static_cast<WPARAM>(ch), 1);
  Drain(c.emin);
  std::string text = TextOf(c.ehour);
  r.Check(text.size() <= 2 && AllDigits(text), "characters 1-255 in one burst leave at most two digits",
          Format("\"%s\"", text.c_str()));

  // Real keys through the X server, over the selected text.
  SetText(c.ehour, "12");
  ClickWhenUncovered(setup, c.ehour);
  Send(c.ehour, EM_SETSEL, 0, -1);
  // The last key changes the text, so the text it leaves shows that every key before it has been
  // handled: the "9" was refused on "32" if one Backspace then leaves "3".
  const char* keys = "a minus space 4 slash BackSpace 3 period 2 9 BackSpace";
  RunUnix(setup, Format("xdotool key --delay 60 %s", keys));
  const bool typed = WaitUntil("\"3\" in Ehour after the last key", [&] { return TextOf(c.ehour) == "3"; });
  r.Check(typed, Format("real keys \"%s\" into Ehour leave \"3\" (\"32\" before the last Backspace)", keys),
          TextOf(c.ehour));
  SetText(c.ehour, "12");
}

void CheckJunkPaste(const Setup& setup, Report& r, Program& p, const Controls& c) {
  struct Junk {
    bool hour;
    const char* clipboard;
    const char* expected;  // what the box holds after the paste (at most two characters)
    bool realKeys;         // Shift+Insert through the X server instead of WM_PASTE
    bool realOk;           // OK pressed by a real click
  };
  const Junk junk[] = {
      {true, "ab", "ab", false, false},      {false, "5x", "5x", false, false},
      {true, "-1", "-1", false, true},       {false, " 7", " 7", false, false},
      {true, "时分秒", "时分", false, false}, {false, "99", "99", false, false},
      {true, "24", "24", true, false},       {false, "1\t2", "1\t", false, false},
      {true, "", "", false, false},          {false, "6:", "6:", true, false},
  };
  int refused = 0;
  for (const Junk& j : junk) {
    HWND box = j.hour ? c.ehour : c.emin;
    SetText(c.ehour, "12");
    SetText(c.emin, "00");
    SetClipboardText(j.clipboard);
    if (j.realKeys) {
      ClickWhenUncovered(setup, box);
      Send(box, EM_SETSEL, 0, -1);
      RunUnix(setup, "xdotool key shift+Insert");
      WaitUntil("the pasted text in the box", [&] { return TextOf(box) == j.expected; });
    } else {
      Send(box, EM_SETSEL, 0, -1);
      Send(box, WM_PASTE);
    }
    const std::string name = Format("%s \"%s\" pasted (%s)", j.hour ? "Ehour" : "Emin", j.clipboard,
                                    j.realKeys ? "Shift+Insert" : "WM_PASTE");
    if (!r.Check(TextOf(box) == j.expected, name + " gets into the box unfiltered", Hex(TextOf(box)))) continue;

    PostMessageA(c.button2, BM_CLICK, 0, 0);
    HWND box2 = ProgramDialog(p);
    const std::string caption = box2 ? TextOf(box2) : std::string();
    const HWND label = box2 ? FindChildOfClass(box2, "Static") : nullptr;
    const std::string message = label ? TextOf(label) : std::string();
    const bool ok = r.Check(box2 && caption == AppTitle && message == InvalidTimeText,
                            name + ": 启动自动备份 refused with the message", caption + " / " + message);
    r.Check(Stopped(c) && TextOf(box) == j.expected, name + ": still stopped, the box as it was", TextOf(c.button2));
    refused += ok;
    if (!box2) continue;
    HWND okButton = FindChild(box2, "Button", "OK");
    if (j.realOk && okButton) {
      ClickWhenUncovered(setup, okButton);
    } else if (okButton) {
      PostMessageA(okButton, BM_CLICK, 0, 0);
    }
    r.Check(okButton && WaitUntil("the message closed", [&] { return !IsWindow(box2) || !Visible(box2); }) &&
                WaitUntil("the form enabled", [&] { return IsWindowEnabled(p.form) != FALSE; }),
            name + Format(": OK (%s) closes the message, the window takes input again",
                          j.realOk ? "real click" : "BM_CLICK"));
  }
  r.Note(Format("%d junk pastes tried, %d refused", static_cast<int>(sizeof junk / sizeof junk[0]), refused));

  // A good time pasted is taken: the refusal above is about the text, not about pasting.
  SetText(c.emin, "00");
  SetClipboardText("7");
  Send(c.ehour, EM_SETSEL, 0, -1);
  Send(c.ehour, WM_PASTE);
  Send(c.button2, BM_CLICK);
  r.Check(Running(c) && TextOf(c.ehour) == "07" && OtherWindowsOf(p.pid, p.app, p.form) == 0,
          "\"7\" pasted into Ehour switches on as 07", TextOf(c.ehour));
  Send(c.button2, BM_CLICK);
  SetText(c.ehour, "12");
}

void CheckTrayFlood(Report& r, Program& p, const Controls& c) {
  const UINT codes[] = {WM_MOUSEMOVE,   WM_LBUTTONDOWN,   WM_RBUTTONDOWN, WM_MBUTTONUP,
                        WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK,
                        WM_MOUSEWHEEL,  WM_CONTEXTMENU,   0};
  const WPARAM ids[] = {TRAY_ICON_ID, 0, 1, 99, 101, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
  const int perState = 500;  // hidden, then shown: a thousand in all
  Random random{20260611UL};
  for (int shown = 0; shown < 2; ++shown) {
    if (!shown && !r.Check(Hide(p), "close hides the window")) continue;
    const RECT before = RectIn(p.form, nullptr);
    int randomCodes = 0;
    for (int i = 0; i < perState; ++i) {
      LPARAM code = static_cast<LPARAM>(codes[random.Next() % (sizeof codes / sizeof codes[0])]);
      if (random.Next() % 4 == 0) {
        // Any other value; the two that the handler acts on left out.
        do {
          code = static_cast<LPARAM>(random.Next());
        } while (LOWORD(code) == WM_LBUTTONUP || LOWORD(code) == WM_RBUTTONUP);
        ++randomCodes;
      }
      const WPARAM id = random.Next() % 3 ? ids[random.Next() % (sizeof ids / sizeof ids[0])] : random.Next();
      PostMessageA(p.form, WM_TRAYICON, id, code);
    }
    // Watched for a menu while they are handled: one opened would hold the rest until it closed.
    bool menu = false;
    const DrainMark mark = PostDrainMark(c.emin);
    const bool drained = WaitUntil("the tray messages handled, or a menu opened", [&] {
      menu = menu || OpenPopupMenu() != nullptr;
      return menu || mark.Handled(200);
    }) && !menu;
    menu = menu || OpenPopupMenu() != nullptr;
    const RECT after = RectIn(p.form, nullptr);
    const bool samePlace = std::memcmp(&before, &after, sizeof before) == 0;
    DWORD ms = 0;
    const bool answers = Answers(p.form, HangMs(), &ms);
    r.Check(drained && (shown ? BothVisible(p) && samePlace : BothHidden(p)) && !menu && p.Running() && answers &&
                OtherWindowsOf(p.pid, p.app, p.form) == 0,
            Format("%d tray messages with other mouse codes (%d random) and odd identifiers: window stays %s, no "
                   "menu, running",
                   perState, randomCodes, shown ? "shown in place" : "hidden"),
            Format("WM_NULL %lu ms", ms));
    if (!shown) {
      // The handler still works after the flood.
      PostMessageA(p.form, WM_TRAYICON, TRAY_ICON_ID, WM_LBUTTONUP);
      r.Check(WaitUntil("both windows shown", [&] { return BothVisible(p); }), "then WM_LBUTTONUP still shows it");
    }
  }
}

// The window suite covers a shown window; a program living hidden in the tray needs its icon most.
void CheckTaskbarCreated(const Setup& setup, Report& r, Program& p) {
  if (!r.Check(Hide(p), "close hides the window")) return;
  const bool deleted = DeleteTrayIcon(p.form) && !TrayIconPresent(p.form);
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0, SMTO_ABORTIFHUNG, 5000,
                      &ignored);
  const bool back = WaitUntil("the tray icon back", [&] { return TrayIconPresent(p.form); });
  r.Check(deleted && back && BothHidden(p),
          "icon deleted from outside while the window is hidden comes back after the TaskbarCreated broadcast; "
          "the window stays hidden");
  // Ours is the only icon: the program runs alone.
  Click(setup, TrayIconPoint());
  r.Check(WaitUntil("both windows shown", [&] { return BothVisible(p); }),
          "a real left click on the icon added again shows the window");
}

void CheckEndSession(const Setup& setup, Report& r) {
  struct Ending {
    const char* name;
    LPARAM lParam;
    bool ends;         // WM_ENDSESSION's wParam: FALSE when another program refused
    bool messageOpen;  // the refusal message's modal loop runs when the session ends
  };
  const LPARAM logOff = static_cast<LPARAM>(ENDSESSION_LOGOFF);
  const Ending endings[] = {{"log-off", logOff, true, false},
                            {"shut-down", 0, true, false},
                            {"log-off with a message open", logOff, true, true},
                            {"cancelled log-off", logOff, false, false}};
  for (const Ending& e : endings) {
    Program p;
    if (!r.Check(p.Start(setup), Format("program starts (for the %s)", e.name))) continue;
    const Controls c = FindControls(p.form);
    if (e.messageOpen) {
      SetText(c.ehour, "ab");
      PostMessageA(c.button2, BM_CLICK, 0, 0);
      if (!r.Check(ProgramDialog(p) != nullptr, "the refusal message is open")) continue;
    }
    // As the system does: every top-level window of the process is asked, then told.
    const std::vector<HWND> windows = TopLevelOf(p.pid, false);
    int consenting = 0;
    for (HWND w : windows) {
      DWORD_PTR answer = 0;
      if (SendMessageTimeoutA(w, WM_QUERYENDSESSION, 0, e.lParam, SMTO_NORMAL, HangMs(), &answer) && answer) {
        ++consenting;
      }
    }
    r.Check(consenting == static_cast<int>(windows.size()) && p.Running(),
            Format("%s query: every window consents, nothing ends yet", e.name),
            Format("%d of %d windows answered TRUE", consenting, static_cast<int>(windows.size())));
    for (HWND w : windows) {
      DWORD_PTR ignored = 0;
      SendMessageTimeoutA(w, WM_ENDSESSION, e.ends, e.lParam, SMTO_ABORTIFHUNG, 5000, &ignored);
    }
    const std::string told = Format("WM_ENDSESSION %s, lParam 0x%08lx", e.ends ? "TRUE" : "FALSE",
                                    static_cast<unsigned long>(e.lParam));
    if (!e.ends) {
      // An end it had begun would have come in what it posted itself while handling the message.
      Drain(c.emin);
      DWORD ms = 0;
      const bool answers = Answers(p.form, HangMs(), &ms);
      r.Check(p.WaitExit(0) == STILL_ACTIVE && answers && BothVisible(p) && TrayIconPresent(p.form),
              Format("%s (%s): the program runs on, shown, with its icon", e.name, told.c_str()));
      r.Check(ExitByButton(p, c), "退出 then ends it");
      continue;
    }
    const DWORD code = p.WaitExit();
    r.Check(code == 0, Format("%s (%s) ends the process cleanly", e.name, told.c_str()),
            code == STILL_ACTIVE ? std::string("still running") : Format("exit code %lu", code));
    // The end of the session runs the exit operation, which deletes the icon.
    WaitUntil("the shell to drop the icon", [&] { return !TrayIconPresent(p.form); });
  }
}

}  // namespace

void SuiteFaults(const Setup& setup, Report& r) {
  WriteCountingScripts(setup.workWin);
  DeleteFileA((setup.workWin + "\\expdata.log").c_str());
  DWORD suiteStart = GetTickCount();

  {
    Program p;
    if (r.Check(p.Start(setup), "program starts and shows its window")) {
      const Controls c = FindControls(p.form);
      if (r.Check(c.Complete(), "all controls found")) {
        CheckClickBurst(setup, r, p, c);
        CheckToggleBurst(r, p, c);
        CheckEveryCharacter(setup, r, c);
        CheckJunkPaste(setup, r, p, c);
        CheckTrayFlood(r, p, c);
        CheckTaskbarCreated(setup, r, p);
        r.Check(ExitByButton(p, c), "退出 ends the program");
      }
    }
  }
  ScheduledFaults scheduled(setup, r);
  scheduled.Plant();
  scheduled.WithoutScripts();
  scheduled.BesidePlanted();
  CheckScriptAlongPath(setup, r);
  CheckEndSession(setup, r);
  r.Note(Format("faults suite: %lu s", (GetTickCount() - suiteStart) / 1000));
}

}  // namespace e2e
