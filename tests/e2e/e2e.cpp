#include "tests/e2e/e2e.h"

#include <shellapi.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace e2e {

// These are compared byte for byte with what the ANSI window calls return, so they have to match
// the program's own texts exactly, blanks included.
const char* const AppTitle = "Veldrane-数据备份";
const char* const FormCaption = "数据备份";
const char* const StartCaption = "启动自动备份";
const char* const StopCaption = "关闭自动备份";
const char* const ClockPrefix = "当前时间:";
const char* const NotUnderstoodHead = "无法识别命令行：";
const char* const NotUnderstoodTail =
    "。\r\n\r\n可以使用的形式：/auto HH:MM 或 /auto H:MM（例如 /auto 02:30），后面可以再加 /catchup 和 /wake；或者不带参数。\r\n"
    "数字和冒号用全角或半角都可以。/? 显示全部说明。\r\n程序照常启动，自动备份没有开启。";
// The opening quotation mark ends this part and the closing one begins the tail: the time stands
// between the two.
const char* const NeverComesHead = "命令行中的时间“";
const char* const NeverComesTail =
    "”不存在：时只能是 0-23，分只能是 00-59。\r\n"
    "这个时间来自程序的快捷方式，需要由系统管理员改正：请通知系统管理员。\r\n\r\n程序照常启动，自动备份没有开启。";

// Goes through UTF-16, as Windows has no direct conversion between two code pages. Each step is
// called twice, first for the length and then for the text; the lengths are explicit, so no
// terminator is counted. Empty text returns early because the conversion treats a length of 0 as
// an error.
std::string Utf8(const std::string& ansi) {
  if (ansi.empty()) return ansi;
  int n = MultiByteToWideChar(936, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(936, 0, ansi.data(), static_cast<int>(ansi.size()), &wide[0], n);
  int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, &out[0], m, nullptr, nullptr);
  return out;
}

// The result is cut at 1023 bytes. The arguments are C varargs, so a std::string has to be passed
// as its c_str().
std::string Format(const char* fmt, ...) {
  char buf[1024];
  va_list args;
  va_start(args, fmt);
  vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

namespace {

std::string ranOut;  // the waits that ran out since the last check

}  // namespace

// The limit for anything that should happen promptly: two minutes, times the scale. A scale of 3
// gives 360000 ms; 1 or less, more than 100, or text that is no number leaves 120000. The
// environment is read once, at the first call, so a later change has no effect.
DWORD HangMs() {
  static const DWORD hang = [] {
    DWORD scale = 1;
    if (const char* text = std::getenv("VELDRANE_TEST_TIME_SCALE")) {
      const long value = std::strtol(text, nullptr, 10);
      if (value > 1 && value <= 100) scale = static_cast<DWORD>(value);
    }
    return 120000 * scale;
  }();
  return hang;
}

// Prints at once, so that the log shows where the time went, and keeps the line for the next
// check. The time is cut to tenths, not rounded: 2350 ms gives 350 / 100 = 3, shown as "2.3 s".
void RanOut(const std::string& what, DWORD waitedMs) {
  const std::string line =
      Format("waited %lu.%lu s for %s: ran out", waitedMs / 1000, waitedMs % 1000 / 100, what.c_str());
  printf("      %s\n", Utf8(line).c_str());
  fflush(stdout);
  ranOut += (ranOut.empty() ? "" : "; ") + line;
}

std::string TakeRanOut() {
  std::string taken;
  taken.swap(ranOut);
  return taken;
}

bool Report::Check(bool ok, const std::string& what, const std::string& detail) {
  (ok ? passed_ : failed_)++;
  std::string line = (ok ? "PASS  " : "FAIL  ") + what;
  // Taken whether or not the check passed: a wait that ran out before a passing check must not be
  // blamed for a later failure.
  const std::string waits = TakeRanOut();
  std::string full = detail;
  if (!ok && !waits.empty()) full += (full.empty() ? "" : "; ") + waits;
  if (!full.empty()) {
    std::string oneLine = full;
    // Line ends at the end are dropped first; those left inside become blanks, so that each check
    // stays on one line of output: "a\r\nb\r\n" becomes "a  b".
    while (!oneLine.empty() && (oneLine.back() == '\n' || oneLine.back() == '\r' || oneLine.back() == ' ')) {
      oneLine.pop_back();
    }
    for (char& ch : oneLine) {
      if (ch == '\r' || ch == '\n') ch = ' ';
    }
    line += "  [" + oneLine + "]";
  }
  printf("%s\n", Utf8(line).c_str());
  fflush(stdout);
  return ok;
}

void Report::Note(const std::string& text) {
  printf("      %s\n", Utf8(text).c_str());
  fflush(stdout);
}

void Report::Summary() const {
  printf("%d passed, %d failed\n", passed_, failed_);
  fflush(stdout);
}

// ---------------------------------------------------------------------------------------------

Program::~Program() { Kill(); }

// True only once the form is shown or the application minimised; a program that was launched but
// whose windows did not come in time gives false and is left running.
bool Program::Start(const Setup& setup, int showCmd, const std::string& arguments) {
  return Launch(setup, arguments, showCmd) && WaitWindows(true);
}

// Returns as soon as the process exists, before it has any window: app and form stay null until
// WaitWindows finds them. A negative showCmd leaves the start-up flag unset, so that the program
// falls back on its own default. One launched suspended does nothing until Resume.
bool Program::Launch(const Setup& setup, const std::string& arguments, int showCmd, bool suspended) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  if (showCmd >= 0) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(showCmd);
  }
  std::string cmd = "\"" + setup.exe + "\"";
  if (!arguments.empty()) cmd += " " + arguments;
  // Started as the shell starts it, without our console: Wine would otherwise hand our console
  // down to the program and from there to the scripts it starts, which then show no window.
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(setup.exe.c_str(), &cmd[0], nullptr, nullptr, FALSE,
                      DETACHED_PROCESS | (suspended ? CREATE_SUSPENDED : 0), nullptr, setup.workWin.c_str(), &si,
                      &pi)) {
    return false;
  }
  process_.Adopt(pi);
  pid = process_.processId;
  // Windows of an earlier run must not be taken for the new one's.
  app = form = nullptr;
  return true;
}

void Program::Resume() const { ResumeThread(process_.thread.Get()); }

bool Program::WaitWindows(bool shown, DWORD timeoutMs) {
  // Up and running: both windows exist and Run has shown the form (or minimised the application).
  return WaitUntil(
      shown ? "the program's two windows, the form shown" : "the program's two windows",
      [&] {
        // Cleared on every try, so that both handles come from the same pass and a window that has
        // gone since the last one is not kept.
        app = form = nullptr;
        // Hidden windows are listed too: a caller that passes shown as false accepts windows that
        // exist without being visible.
        for (HWND w : TopLevelOf(pid, false)) {
          std::string cls = ClassOf(w);
          if (cls == "TApplication") app = w;
          if (cls == "TForm1") form = w;
        }
        return app && form && (!shown || IsWindowVisible(form) || IsIconic(app));
      },
      timeoutMs);
}

bool Program::Running() const {
  return process_.process && WaitForSingleObject(process_.process.Get(), 0) == WAIT_TIMEOUT;
}

// Gives the exit code, or STILL_ACTIVE when there is no process, it has not ended in time or its
// code cannot be read. The reason is recorded through RanOut for the next check, except for a
// plain timeout of 0, which is only a look at the state.
DWORD Program::WaitExit(DWORD timeoutMs) const {
  DWORD code = STILL_ACTIVE;
  if (!process_.process) return code;
  const DWORD start = GetTickCount();
  const DWORD waited = WaitForSingleObject(process_.process.Get(), timeoutMs);
  if (waited == WAIT_OBJECT_0) {
    // An ended process whose exit code cannot be read says so, not STILL_ACTIVE alone.
    if (!GetExitCodeProcess(process_.process.Get(), &code)) {
      RanOut(Format("the exit code of the ended process (error %lu)", GetLastError()), GetTickCount() - start);
    }
  } else if (waited != WAIT_TIMEOUT) {
    RanOut(Format("the program's process to end (wait result %lu, error %lu)", waited, GetLastError()),
           GetTickCount() - start);
  } else if (timeoutMs > 0) {
    RanOut("the program's process to end", GetTickCount() - start);
  }
  return code;
}


void Program::Kill() {
  if (!Running()) return;
  TerminateProcess(process_.process.Get(), 99);
  // TerminateProcess returns before the process is really gone, and its windows have to be
  // destroyed before the shell can drop the icon.
  WaitForSingleObject(process_.process.Get(), HangMs());
  // The shell drops the icons of destroyed windows on its own, within a few seconds; the next
  // run's icon must be the only one so that it sits at the right edge.
  WaitUntil("the shell to drop the ended program's tray icon", [&] { return !TrayIconPresent(form); });
}

// ---------------------------------------------------------------------------------------------

std::string ClassOf(HWND w) {
  char cls[128] = "";
  GetClassNameA(w, cls, sizeof cls);
  return cls;
}

// Asks by message because GetWindowText does not fetch a control's text from another process. The
// timeout keeps a hung program from hanging the driver; the text given then is one that no
// expected caption equals.
std::string TextOf(HWND w) {
  char buf[1024] = "";
  DWORD_PTR len = 0;
  if (!SendMessageTimeoutA(w, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf), SMTO_NORMAL, HangMs(),
                           &len)) {
    return "<no answer>";
  }
  return std::string(buf, len < sizeof buf ? len : sizeof buf - 1);
}

// Leading tabs in a status bar's text only set its alignment (one centres, two align right) and
// are not part of what is shown.
std::string StatusText(HWND statusBar) {
  std::string text = TextOf(statusBar);
  size_t i = 0;
  while (i < text.size() && text[i] == '\t') i++;
  return text.substr(i);
}

namespace {

struct ChildSearch {
  HWND parent;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectChild(HWND w, LPARAM lp) {
  auto* search = reinterpret_cast<ChildSearch*>(lp);
  // EnumChildWindows also visits children of children; only direct ones are kept, so a search of
  // the form does not reach into the group box.
  if (GetAncestor(w, GA_PARENT) == search->parent) search->found.push_back(w);
  return TRUE;
}

struct TopSearch {
  DWORD pid;
  bool visibleOnly;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTop(HWND w, LPARAM lp) {
  auto* search = reinterpret_cast<TopSearch*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  // A pid of 0 stands for every process.
  if ((search->pid == 0 || pid == search->pid) && (!search->visibleOnly || IsWindowVisible(w))) {
    search->found.push_back(w);
  }
  return TRUE;
}

bool SameClass(const std::string& a, const char* b) { return lstrcmpiA(a.c_str(), b) == 0; }

}  // namespace

std::vector<HWND> ChildrenOf(HWND parent) {
  ChildSearch search{parent, {}};
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The first match wins, and null means none. The text has to be equal in full, and for an edit box
// it is the current content, so a caller must know what has been typed.
HWND FindChild(HWND parent, const char* cls, const std::string& text) {
  for (HWND w : ChildrenOf(parent)) {
    if (SameClass(ClassOf(w), cls) && TextOf(w) == text) return w;
  }
  return nullptr;
}

HWND FindChildOfClass(HWND parent, const char* cls) {
  for (HWND w : ChildrenOf(parent)) {
    if (SameClass(ClassOf(w), cls)) return w;
  }
  return nullptr;
}

std::vector<HWND> TopLevelOf(DWORD pid, bool visibleOnly) {
  TopSearch search{pid, visibleOnly, {}};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Counts the visible top-level windows of any process that are not in the earlier list. Windows
// closed since then are not subtracted: one closed and one opened gives 1.
int NewWindows(const std::vector<HWND>& before) {
  int count = 0;
  for (HWND w : TopLevelOf(0, true)) {
    bool known = false;
    for (HWND b : before) known = known || b == w;
    count += !known;
  }
  return count;
}

RECT RectIn(HWND w, HWND ref) {
  RECT r = {};
  GetWindowRect(w, &r);
  // A RECT is laid out as two POINTs, hence the 2. Without ref the rectangle stays in screen
  // coordinates.
  if (ref) MapWindowPoints(nullptr, ref, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

POINT Centre(HWND w) {
  RECT r = RectIn(w, nullptr);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

SIZE ScreenSize() {
  const SIZE seen = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (seen.cx > 0 && seen.cy > 0) return seen;
  return SIZE{1024, 768};
}

std::string RectText(const RECT& r) {
  return Format("%ld,%ld %ldx%ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Visible(HWND w) { return IsWindowVisible(w) != FALSE; }

// GetFocus answers only for the caller's own thread; this asks about the thread that owns the
// given window.
HWND FocusOf(HWND anyWindowOfThread) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(anyWindowOfThread, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// The result stays 0 when the window does not answer in time, the same as a real answer of 0.
LRESULT Send(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(w, msg, wp, lp, SMTO_NORMAL, HangMs(), &result);
  return static_cast<LRESULT>(result);
}

bool Controls::Complete() const {
  return status && group && label1 && ehour && label3 && emin && label2 && button2 && button1 && button3;
}

// Apart from the status bar, everything is looked up inside the group box, so without the box the
// rest stays null. The edit boxes are told apart by their content, and the toggle by its caption,
// which depends on whether the automatic backup is on. Complete tells whether all were found.
Controls FindControls(HWND form, const std::string& hour, const std::string& minute, const char* toggleCaption) {
  Controls c;
  c.status = FindChildOfClass(form, "msctls_statusbar32");
  c.group = FindChild(form, "Button", AppTitle);
  if (!c.group) return c;
  c.label1 = FindChild(c.group, "Static", "每天  ");
  c.ehour = FindChild(c.group, "Edit", hour);
  c.label3 = FindChild(c.group, "Static", "时");
  c.emin = FindChild(c.group, "Edit", minute);
  c.label2 = FindChild(c.group, "Static", "分");
  c.button2 = FindChild(c.group, "Button", toggleCaption ? toggleCaption : StartCaption);
  c.button1 = FindChild(c.group, "Button", "立即备份");
  c.button3 = FindChild(c.group, "Button", "退出");
  return c;
}

// For a program started with a daily time: both boxes hold two digits, so 2:05 is looked up as
// "02" and "05", and the toggle offers to switch off.
Controls DailyControls(HWND form, const SYSTEMTIME& daily) {
  return FindControls(form, Format("%02u", daily.wHour), Format("%02u", daily.wMinute), StopCaption);
}

// The two times bracket the start, so that a clock text can then be checked with
// ShowsClockBetween. The later one is set only if the start succeeds.
bool StartShown(Report& r, Program& p, const Setup& setup, SYSTEMTIME& before, SYSTEMTIME& after) {
  GetLocalTime(&before);
  if (!r.Check(p.Start(setup), "program starts and shows its window")) return false;
  GetLocalTime(&after);
  return true;
}

// The flag is true for exactly the controls that FindControls looks up inside the group box. The
// last four numbers are edges, not sizes: Button2 is 145 - 24 = 121 wide and 65 - 40 = 25 high.
const Placed DesignLayout[10] = {
    {"StatusBar1", &Controls::status, false, nullptr, {0, 131, 179, 150}},
    {"GroupBox1", &Controls::group, false, "Veldrane-数据备份", {0, 0, 177, 129}},
    {"Label1", &Controls::label1, true, "每天  ", {24, 24, 57, 37}},
    {"Ehour", &Controls::ehour, true, "12", {56, 16, 81, 37}},
    {"Label3", &Controls::label3, true, "时", {88, 24, 100, 37}},
    {"Emin", &Controls::emin, true, "00", {104, 16, 129, 37}},
    {"Label2", &Controls::label2, true, "分", {136, 24, 148, 37}},
    {"Button2", &Controls::button2, true, "启动自动备份", {24, 40, 145, 65}},
    {"Button1", &Controls::button1, true, "立即备份", {24, 72, 145, 97}},
    {"Button3", &Controls::button3, true, "退出", {24, 104, 145, 129}},
};

HWND ProgramDialog(const Program& program, DWORD timeoutMs) {
  HWND dialog = nullptr;
  WaitUntil(
      "a message of the program",
      [&] {
        for (HWND w : TopLevelOf(program.pid, true)) {
          // Class "#32768" is an open popup menu, not a message. If several windows qualify, the
          // last one listed is returned.
          if (w != program.app && w != program.form && ClassOf(w) != "#32768") dialog = w;
        }
        return dialog != nullptr;
      },
      timeoutMs);
  return dialog;
}

std::string DialogText(HWND dialog) {
  std::string text;
  for (HWND w : ChildrenOf(dialog)) {
    if (lstrcmpiA(ClassOf(w).c_str(), "Static") == 0) text += TextOf(w);
  }
  return text;
}

bool BothVisible(const Program& program) { return Visible(program.form) && Visible(program.app); }
bool BothHidden(const Program& program) { return !Visible(program.form) && !Visible(program.app); }

bool Hide(const Program& program) {
  // Posted, not sent, so that the driver does not wait inside the program's handler; the outcome
  // is then watched for separately.
  PostMessageA(program.form, WM_CLOSE, 0, 0);
  return WaitUntil("both windows hidden", [&] { return BothHidden(program); });
}

// The click is posted, as the program may be gone before it could answer a sent one. Only an exit
// code of 0 counts: one still running gives STILL_ACTIVE and so false.
bool ExitByButton(Program& program, const Controls& controls) {
  PostMessageA(controls.button3, BM_CLICK, 0, 0);
  return program.WaitExit() == 0;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The shell knows an icon by its window and number together, so these alone are enough to address
// the program's icon from this process.
NOTIFYICONDATAA IconKey(HWND form) {
  NOTIFYICONDATAA nid = {};
  nid.cbSize = NOTIFYICONDATAA_V1_SIZE;  // 88, as the program uses
  nid.hWnd = form;
  nid.uID = TRAY_ICON_ID;
  return nid;
}

// The one shown: a suite may put a hidden stand-in of that class before it.
HWND Taskbar() {
  HWND bar = nullptr;
  // Passing the last find back makes the search go on behind it; starting from null each time
  // would find the same hidden window forever.
  while ((bar = FindWindowExA(nullptr, bar, "Shell_TrayWnd", nullptr)) != nullptr) {
    if (IsWindowVisible(bar)) return bar;
  }
  return FindWindowA("Shell_TrayWnd", nullptr);
}

}  // namespace

bool TrayIconPresent(HWND form) {
  NOTIFYICONDATAA nid = IconKey(form);
  // With no flags set the call changes nothing; it fails when the shell has no such icon, which is
  // the answer wanted.
  return Shell_NotifyIconA(NIM_MODIFY, &nid) != FALSE;
}

bool DeleteTrayIcon(HWND form) {
  NOTIFYICONDATAA nid = IconKey(form);
  return Shell_NotifyIconA(NIM_DELETE, &nid) != FALSE;
}

POINT TrayIconPoint() {
  // Wine's taskbar draws each icon in a cell of the small icon size plus a 2-pixel border on each
  // side, the first one at the right edge.
  HWND bar = Taskbar();
  RECT client = {};
  GetClientRect(bar, &client);
  const int cell = GetSystemMetrics(SM_CXSMICON) + 4;
  // The middle of the rightmost cell: with small icons of 16 pixels a cell is 20 wide and the
  // point lies 10 left of the edge. It hits the program's icon only while that is the first one.
  POINT p{client.right - cell / 2, client.bottom / 2};
  MapWindowPoints(bar, nullptr, &p, 1);
  return p;
}

int TrayIconsShown() {
  // Each icon sits in a cell of the small icon size plus a 2-pixel border on each side, lined up
  // from the right edge; a cell far to the left of them shows the plain background. Read from the
  // screen, as the shell has drawn it.
  RECT bar = {};
  GetClientRect(Taskbar(), &bar);
  MapWindowPoints(Taskbar(), nullptr, reinterpret_cast<POINT*>(&bar), 2);
  const int cell = GetSystemMetrics(SM_CXSMICON) + 4;
  HDC screen = GetDC(nullptr);
  // Twelve cells from the edge, outside the eight scanned below, so that the sample of the
  // background is not taken from a cell being judged.
  const COLORREF plain = GetPixel(screen, bar.right - 12 * cell, (bar.top + bar.bottom) / 2);
  int shown = 0;
  for (int k = 0; k < 8; ++k) {
    bool marked = false;
    for (int y = bar.top + 3; y < bar.bottom - 3 && !marked; ++y) {
      // Leaves out the border on both sides: with a cell of 20, the first one is read from 18 to 3
      // pixels left of the edge, the 16 columns of the icon itself.
      for (int x = bar.right - (k + 1) * cell + 2; x < bar.right - k * cell - 2 && !marked; ++x) {
        marked = GetPixel(screen, x, y) != plain;
      }
    }
    // Icons are lined up without gaps, so the first plain cell ends the count; eight is the most
    // that can be reported.
    if (!marked) break;
    ++shown;
  }
  ReleaseDC(nullptr, screen);
  return shown;
}

std::vector<HWND> TaskbarButtons() {
  std::vector<HWND> buttons;
  HWND bar = Taskbar();
  RECT barRect = RectIn(bar, nullptr);
  for (HWND w : ChildrenOf(bar)) {
    RECT r = RectIn(w, nullptr);
    // The start button is known by its place at the bar's left edge and is not counted as a
    // program's button.
    bool startButton = r.left == barRect.left;
    if (IsWindowVisible(w) && r.right > r.left && !startButton) buttons.push_back(w);
  }
  return buttons;
}

int TaskbarButtonCount() { return static_cast<int>(TaskbarButtons().size()); }

HWND OpenPopupMenu() {
  for (HWND w : TopLevelOf(0, true)) {
    if (ClassOf(w) == "#32768") return w;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------

std::string ReadAll(const std::string& path) {
  std::string data;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return data;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  fclose(f);
  return data;
}

// True only if the command ended with status 0 in time. It is placed inside a double-quoted sh -c
// argument, so it can use single quotes but no double ones. When the wait runs out the command is
// not stopped.
bool RunUnix(const Setup& setup, const std::string& command, DWORD timeoutMs) {
  // Wine starts a Unix program from CreateProcess but hands back no process handle, so the
  // command leaves its exit status in a file that we wait for.
  static int serial = 0;
  const std::string name = Format(".unix-%d.rc", ++serial);
  const std::string doneUnix = setup.workUnix + "/" + name;
  const std::string doneWin = setup.workWin + "\\" + name;
  // One left by an earlier run of the driver in the same working folder would answer at once.
  DeleteFileA(doneWin.c_str());
  // The status is written under another name and then moved, so that the awaited file is complete
  // from the moment it exists.
  std::string line = "/bin/sh -c \"{ " + command + "; } >/dev/null 2>&1; echo $? >'" + doneUnix + ".tmp'; mv '" +
                     doneUnix + ".tmp' '" + doneUnix + "'\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  base::UniqueProcessInformation started;
  started.Adopt(pi);
  if (!WaitUntil("the Unix command to finish: " + command,
                 [&] { return GetFileAttributesA(doneWin.c_str()) != INVALID_FILE_ATTRIBUTES; }, timeoutMs)) {
    return false;
  }
  // An exit status is printed without leading zeros, so only status 0 begins with "0".
  return ReadAll(doneWin).compare(0, 1, "0") == 0;
}

bool MoveMouse(const Setup& setup, POINT p) {
  return RunUnix(setup, Format("xdotool mousemove %ld %ld sleep 0.1", p.x, p.y));
}

// The button is X's number: 1 left, 2 middle, 3 right. The short sleep lets the move arrive before
// the click.
bool Click(const Setup& setup, POINT p, int button, int repeat) {
  return RunUnix(setup, Format("xdotool mousemove %ld %ld sleep 0.1 click --repeat %d --delay 100 %d", p.x, p.y,
                               repeat, button));
}

namespace {

WORD VirtualKey(const std::string& name) {
  struct Named {
    const char* name;
    WORD vk;
  };
  static const Named named[] = {{"Tab", VK_TAB},     {"Escape", VK_ESCAPE}, {"Return", VK_RETURN},
                                {"minus", VK_OEM_MINUS}, {"space", VK_SPACE},   {"BackSpace", VK_BACK}};
  for (const Named& n : named) {
    if (name == n.name) return n.vk;
  }
  // The low byte is the key; the high byte, which says whether Shift is needed, is dropped. So "a"
  // and "A" press the same key, and a shifted one has to be asked for as "shift+a".
  if (name.size() == 1) return static_cast<WORD>(LOBYTE(VkKeyScanA(name[0])));
  return 0;
}

void SendKey(WORD vk, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
  Sleep(30);
}

}  // namespace

// Takes names separated by single blanks: "shift+Tab Return" presses two keys, the first with
// Shift held around it. An unknown name, or the empty one between two blanks, is skipped and makes
// the result false, while the remaining keys are still sent.
bool Keys(const Setup&, const std::string& keys) {
  // Injected on the Windows side, where it goes to the foreground thread as the keyboard's own
  // input does. Through X (xdotool) it follows the X focus instead, which Wine leaves on the
  // taskbar's X window while the foreground window is a hidden one.
  size_t start = 0;
  bool ok = true;
  while (start < keys.size()) {
    size_t end = keys.find(' ', start);
    if (end == std::string::npos) end = keys.size();
    std::string key = keys.substr(start, end - start);
    start = end + 1;
    const bool shift = key.compare(0, 6, "shift+") == 0;
    if (shift) key = key.substr(6);
    const WORD vk = VirtualKey(key);
    if (!vk) {
      ok = false;
      continue;
    }
    if (shift) SendKey(VK_SHIFT, false);
    SendKey(vk, false);
    SendKey(vk, true);
    if (shift) SendKey(VK_SHIFT, true);
    Sleep(50);
  }
  return ok;
}

void Screenshot(const Setup& setup, const std::string& name) {
  RunUnix(setup, "import -window root '" + setup.shotsUnix + "/" + name + ".png'");
}

// Runs side by side would overwrite each other's lines (Wine's interpreter appends by seeking to
// the end, then writing), so each takes a lock first: a folder, which only one of them can make.
// The error level stays set through a command that succeeds, so it is cleared before each try.
void WriteCountingScripts(const std::string& folderWin) {
  for (const char* script : {"expdata", "autoexpdata"}) {
    const std::string path = folderWin + "\\" + script + ".cmd";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) continue;
    // Doubled percent signs reach the file as single ones, so the folder and time are filled in
    // when the script runs, not when it is written. Each run adds one line to the log named after
    // its script, which is what LogLines counts.
    fprintf(f,
            "@echo off\r\n:lock\r\ncall :clear\r\nmkdir %s.lock 2>nul\r\nif errorlevel 1 goto lock\r\n"
            "echo %s %%CD%% %%TIME%% >>%s.log\r\nrmdir %s.lock\r\ngoto :eof\r\n:clear\r\nexit /b 0\r\n",
            script, script, script, script);
    fclose(f);
  }
}

std::string LogText(const Setup& setup, const char* logName) { return ReadAll(setup.workWin + "\\" + logName); }

// Counts line ends, so a line still being written is not included, and a log that does not exist
// yet gives 0.
int LogLines(const Setup& setup, const char* logName) {
  std::string data = LogText(setup, logName);
  int lines = 0;
  for (char c : data) lines += c == '\n';
  return lines;
}

// ---------------------------------------------------------------------------------------------

std::string HourMinute(const SYSTEMTIME& t, char separator) {
  return Format("%02u%c%02u", t.wHour, separator, t.wMinute);
}

// Accepts only the minutes at both ends, so the two readings should be at most one minute change
// apart: 10:59 and 11:00 cover every possible text, 10:00 and 10:02 would refuse 10:01.
bool ShowsClockBetween(const std::string& text, const SYSTEMTIME& before, const SYSTEMTIME& after, char separator) {
  return text == ClockPrefix + HourMinute(before, separator) || text == ClockPrefix + HourMinute(after, separator);
}

SYSTEMTIME AddSeconds(const SYSTEMTIME& t, int seconds) {
  FILETIME ft;
  SystemTimeToFileTime(&t, &ft);
  ULARGE_INTEGER v;
  v.LowPart = ft.dwLowDateTime;
  v.HighPart = ft.dwHighDateTime;
  // FILETIME counts units of 100 ns, ten million to the second; the product is made in 64 bits
  // because an int overflows after 214 seconds. A negative amount wraps as unsigned and so
  // subtracts. Days, months and years carry over by themselves.
  v.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(seconds) * 10000000LL);
  ft.dwLowDateTime = v.LowPart;
  ft.dwHighDateTime = v.HighPart;
  SYSTEMTIME out;
  FileTimeToSystemTime(&ft, &out);
  return out;
}

// Only the date is taken from the shifted time; the time of day is then set outright. With
// midnight on 31 January, days 1 and 2:30:00, the result is 1 February 02:30:00.
SYSTEMTIME DayAt(const SYSTEMTIME& midnight, int days, int hour, int minute, int second) {
  SYSTEMTIME t = AddSeconds(midnight, days * 86400);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  t.wMilliseconds = 0;
  return t;
}

std::string Day(const SYSTEMTIME& t) { return Format("%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay); }
std::string Minute(const SYSTEMTIME& t) { return Format("%s %02u:%02u", Day(t).c_str(), t.wHour, t.wMinute); }

// A daily time that has already passed, on a whole minute. Shortly after midnight it lies on the
// day before: 01:15 gives 23:15 of yesterday, so callers need its date as well as its hour.
SYSTEMTIME PassedTwoHoursAgo() {
  SYSTEMTIME now;
  WaitFor(
      [&] {
        GetLocalTime(&now);
        // Leaves about ten seconds before the minute changes. The wait for this lasts at most some
        // ten seconds, within the limit of 15.
        return now.wSecond < 50;
      },
      15000);
  SYSTEMTIME daily = AddSeconds(now, -2 * 3600);
  daily.wSecond = 0;
  daily.wMilliseconds = 0;
  return daily;
}

std::string TimeSeparator() {
  char buf[16] = "";
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, buf, sizeof buf);
  return buf;
}

// Changes the user's regional setting, which outlives this process; read TimeSeparator first if
// the old one is to be put back.
bool SetTimeSeparator(const char* separator) {
  return SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, separator) != FALSE;
}

}  // namespace e2e
