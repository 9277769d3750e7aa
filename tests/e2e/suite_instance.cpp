// What a start does: its command line (/auto HH:MM with the daily backup switched on, anything else
// named in a message before the plain start), and one copy per log-on session: a later start
// brings the running copy to the front and exits, whatever it was given.

#include "tests/e2e/e2e.h"

#include <shellapi.h>

#include "tests/e2e/probes.h"
#include "tests/e2e/shell_output.h"

namespace e2e {

namespace {

const wchar_t* const kImage = L"VeldraneBackup.exe";
const char* const kUsage =
    "Veldrane-数据备份 可以这样启动：\r\n\r\n"
    "不带参数：照常启动，自动备份没有开启。\r\n"
    "/auto HH:MM：启动并开启每天的自动备份，例如 /auto 02:30；也可以写成 H:MM，数字和冒号用全角或半角都可以。\r\n"
    "/auto HH:MM /catchup：同上，程序没有运行时错过的自动备份补做一次。\r\n"
    "/auto HH:MM /wake：同上，电脑睡眠时到自动备份的时间唤醒电脑（可以和 /catchup 一起使用）。\r\n"
    "/expect \"位置\"：检查每次备份是否在这个位置产生了备份文件，例如 /expect \"D:\\backup\\exp*.dmp\"；可以单独使用。\r\n"
    "/? 或 /help：显示这个说明。\r\n\r\n"
    "参数前的 / 也可以写成 -，大小写都可以。\r\n程序照常启动，自动备份没有开启。";
const char* const kNotAnsweringText =
    "程序已经在运行，但没有响应。\r\n请稍后再试一次；如果仍然没有响应，请通知系统管理员。";

int CopiesRunning() { return static_cast<int>(ProcessesNamed(kImage).size()); }

bool Locked(const Controls& c) {
  return TextOf(c.button2) == StopCaption && !IsWindowEnabled(c.ehour) && !IsWindowEnabled(c.emin);
}

bool InFront(const Program& p) {
  return WaitUntil("the window shown in front",
                   [&] { return BothVisible(p) && !IsIconic(p.app) && GetForegroundWindow() == p.form; });
}

std::string Where(const Program& p) {
  return Format("app visible %d iconic %d, form visible %d, foreground %s", Visible(p.app), IsIconic(p.app) != 0,
                Visible(p.form), GetForegroundWindow() == p.form ? "the form" : ClassOf(GetForegroundWindow()).c_str());
}

// A refused command line's warning (1300), read back from Wine's debug output: logged by the time
// its message is open, with the line, the words and the reason (as Wine prints them: a quote as
// \", a character beyond ASCII as \ and its four hex digits), and the daily backup off.
struct Refusal {
  const char* line;
  const char* words;
  const char* reason;
};

bool RefusalLogged(const WineLog& log, size_t before, const Refusal& expected, std::string& seen) {
  const std::vector<LoggedEvent> events = log.Events();
  for (size_t i = before; i < events.size(); ++i) {
    const LoggedEvent& e = events[i];
    if (e.id != 1300) continue;
    seen = EventText(e);
    return e.type == EVENTLOG_WARNING_TYPE && e.strings.size() == 4 &&
           e.strings[0] == expected.line && e.strings[1] == expected.words && e.strings[2] == expected.reason &&
           e.strings[3] == "off";
  }
  seen = Format("no 1300 among %u events", static_cast<unsigned>(events.size() - before));
  return false;
}

// The program's Wine debug output shows its events while this lives.
class EventsLogged {
 public:
  EventsLogged() {
    const DWORD length = GetEnvironmentVariableA("WINEDEBUG", before_, sizeof before_);
    had_ = length > 0 && length < sizeof before_;
    SetEnvironmentVariableA("WINEDEBUG", WineLog::Debug);
  }
  ~EventsLogged() { SetEnvironmentVariableA("WINEDEBUG", had_ ? before_ : nullptr); }

 private:
  char before_[256] = {};
  bool had_ = false;
};

// Closes a message of the program by its OK button.
bool CloseMessage(HWND dialog) {
  HWND ok = FindChild(dialog, "Button", "OK");
  if (ok) PostMessageA(ok, BM_CLICK, 0, 0);
  return ok && WaitUntil("the message closed", [&] { return !IsWindow(dialog) || !Visible(dialog); });
}

// A later start with these arguments: it ends by itself with exit code 0 within the time given.
bool SecondStart(const Setup& setup, Report& r, const std::string& arguments, const std::string& name) {
  Program second;
  const DWORD started = GetTickCount();
  if (!r.Check(second.Launch(setup, arguments), name + ": started")) return false;
  const DWORD code = second.WaitExit();
  return r.Check(code == 0, name + ": it exits by itself with exit code 0",
                 code == STILL_ACTIVE ? std::string("still running")
                                      : Format("exit code %lu after %lu ms", code, GetTickCount() - started));
}

// The tray's own count, checked against an icon of the driver's: the check below can see a second.
void CheckTrayCount(Report& r) {
  HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  NOTIFYICONDATAA nid = {};
  nid.cbSize = NOTIFYICONDATAA_V1_SIZE;
  nid.hWnd = owner;
  nid.uID = 1;
  nid.uFlags = NIF_ICON;
  nid.hIcon = LoadIconA(nullptr, IDI_WARNING);
  const int before = TrayIconsShown();
  Shell_NotifyIconA(NIM_ADD, &nid);
  const bool seen = WaitUntil("the driver's icon shown", [&] { return TrayIconsShown() == before + 1; });
  Shell_NotifyIconA(NIM_DELETE, &nid);
  const bool gone = WaitUntil("the driver's icon gone", [&] { return TrayIconsShown() == before; });
  DestroyWindow(owner);
  r.Check(seen && gone, "the tray count sees an icon added and deleted beside the program's",
          Format("%d icons before", before));
}

void CheckBadCommandLines(const Setup& setup, Report& r) {
  struct Bad {
    const char* arguments;
    std::string message;  // the whole text of the one message
    Refusal event;        // null: none (the usage is no refusal)
  };
  const std::string head = NotUnderstoodHead;
  const Bad bad[] = {
      {"/start", head + "不认识的参数“/start”" + NotUnderstoodTail, {"/start", "/start", "unknown-switch"}},
      {"/auto", head + "“/auto”后面缺少时间" + NotUnderstoodTail, {"/auto", "/auto", "missing-time"}},
      {"-AUTO 2:3", head + "时间“2:3”的格式不对" + NotUnderstoodTail, {"-AUTO 2:3", "2:3", "bad-time"}},
      {"/auto 02:30 now", head + "时间后面多了“now”" + NotUnderstoodTail, {"/auto 02:30 now", "now", "extra-words"}},
      {"/auto \"02:30\"", head + "命令行里不能有引号：“/auto \"02:30\"”" + NotUnderstoodTail,
       {"/auto \\\"02:30\\\"", "/auto \\\"02:30\\\"", "quote"}},
      {"/catchup", head + "“/catchup”只能和 /auto HH:MM 一起使用" + NotUnderstoodTail,
       {"/catchup", "/catchup", "catchup-without-time"}},
      {"/catchup /catchup", head + "“/catchup”写了两次，只能写一次" + NotUnderstoodTail,
       {"/catchup /catchup", "/catchup", "catchup-twice"}},
      {"/wake", head + "“/wake”只能和 /auto HH:MM 一起使用" + NotUnderstoodTail, {"/wake", "/wake", "wake-without-time"}},
      {"/auto 02:30 /expect", head + "“/expect”后面缺少备份文件的位置" + NotUnderstoodTail,
       {"/auto 02:30 /expect", "/expect", "expect-without-pattern"}},
      // A pattern of the shortcut's that is none once the program's environment expands it (the
      // variable is not set): its own message, to tell the administrator; the daily backup off.
      {"/auto 02:30 /expect \"C:\\my backups\\%VELDRANE_E2E_NOT_SET%-*.dmp\"",
       "命令行中的备份文件位置“C:\\my backups\\%VELDRANE_...”不能使用：要写成以盘符或 \\\\服务器\\共享 开头的完整路径，"
       "只有文件名可以用 * 和 ?，环境变量要已设置。\r\n这个位置来自程序的快捷方式，需要由系统管理员改正：请通知系统管理员。"
       "\r\n\r\n程序照常启动，自动备份没有开启。",
       {"/auto 02:30 /expect \\\"C:\\\\my backups\\\\%VELDRANE_E2E_NOT_SET%-*.dmp\\\"",
        "C:\\\\my backups\\\\%VELDRANE_...", "expect-undefined-variable"}},
      // Full-width digits and colon are read as a time (this one never comes) and shown as typed.
      {"/auto \xa3\xb2\xa3\xb5\xa3\xba\xa3\xb0\xa3\xb0",
       std::string(NeverComesHead) + "\xa3\xb2\xa3\xb5\xa3\xba\xa3\xb0\xa3\xb0" + NeverComesTail,
       {"/auto \\ff12\\ff15\\ff1a\\ff10\\ff10", "\\ff12\\ff15\\ff1a\\ff10\\ff10", "time-never-comes"}},
      {"/?", kUsage, {nullptr, nullptr, nullptr}},
  };
  const EventsLogged logged;
  const WineLog log(setup);
  bool first = true;
  for (const Bad& b : bad) {
    const std::string name = Format("started with \"%s\"", b.arguments);
    const size_t before = log.Count();
    Program p;
    if (!r.Check(p.Launch(setup, b.arguments) && p.WaitWindows(false), name)) continue;
    HWND dialog = ProgramDialog(p);
    const std::string text = dialog ? DialogText(dialog) : std::string();
    r.Check(dialog && TextOf(dialog) == AppTitle && text == b.message, name + ": its one message", text);
    std::string seen;
    if (b.event.reason) {
      r.Check(dialog && RefusalLogged(log, before, b.event, seen), name + ": logged as refused (1300) before it", seen);
    } else {
      int refusals = 0;
      const std::vector<LoggedEvent> events = log.Events();
      for (size_t i = before; i < events.size(); ++i) refusals += events[i].id == 1300;
      r.Check(refusals == 0, name + ": no refusal logged", Format("%d", refusals));
    }
    if (first && dialog) Screenshot(setup, "command-line-message");
    first = false;
    if (!dialog) continue;
    r.Check(!Visible(p.form), "the window comes after the message");
    r.Check(CloseMessage(dialog), "OK closes it");
    const bool shown = p.WaitWindows(true);
    const Controls c = FindControls(p.form);
    r.Check(shown && c.Complete() && TextOf(c.button2) == StartCaption && IsWindowEnabled(c.ehour) &&
                IsWindowEnabled(c.emin),
            "then the plain start: 12:00, 启动自动备份, the boxes open", shown ? "" : "not shown");
    r.Check(ExitByButton(p, c), "退出 ends it");
  }
}

// A time that can never come, from a shortcut, says so and to tell the administrator (not the
// switch-on's message for a time typed by hand); then the plain start with the backup off.
void CheckImpossibleTime(const Setup& setup, Report& r) {
  const EventsLogged logged;
  const WineLog log(setup);
  const size_t before = log.Count();
  Program p;
  if (!r.Check(p.Launch(setup, "/auto 24:00") && p.WaitWindows(false), "started with \"/auto 24:00\"")) return;
  HWND dialog = ProgramDialog(p);
  r.Check(dialog && TextOf(dialog) == AppTitle && DialogText(dialog) == std::string(NeverComesHead) + "24:00" + NeverComesTail,
          "the message for a time from the shortcut that never comes", dialog ? DialogText(dialog) : std::string());
  // The site learns of it at once, whether or not anybody answers the message; meanwhile the
  // program is at work: its icon in the tray, its form answering.
  std::string seen;
  r.Check(dialog && RefusalLogged(log, before, Refusal{"/auto 24:00", "24:00", "time-never-comes"}, seen),
          "a warning (1300) naming \"/auto 24:00\" and the daily backup off is logged before the message", seen);
  DWORD ms = 0;
  r.Check(dialog && WaitUntil("the tray icon", [&] { return TrayIconPresent(p.form); }) &&
              Answers(p.form, HangMs(), &ms),
          "while the message is open, the tray icon is there and the form answers", Format("WM_NULL %lu ms", ms));
  if (!dialog || !CloseMessage(dialog)) return;
  const bool shown = p.WaitWindows(true);
  const Controls c = FindControls(p.form);
  r.Check(shown && c.Complete() && TextOf(c.button2) == StartCaption && IsWindowEnabled(c.ehour) &&
              IsWindowEnabled(c.emin),
          "then the plain start: 12:00, 启动自动备份, the boxes open");
  r.Check(ExitByButton(p, c), "退出 ends it");
}

// Started with /auto for the next minute: the boxes and the toggle as the switch-on leaves them,
// then, while its first tick is coming, later starts against it.
class AutoStart {
 public:
  AutoStart(const Setup& setup, Report& r) : setup_(setup), r_(r) {}

  bool Begin() {
    // The switch-on, made while the program starts, must fall before the target minute: read
    // before the start and once the window is shown, the same minute both times. A start that
    // took the clock past a minute's turn is ended and made again.
    std::string arguments;
    for (int attempt = 0; attempt < 3; ++attempt) {
      SYSTEMTIME now, shown;
      GetLocalTime(&now);
      target_ = AddSeconds(now, 60);
      // One hour digit where the hour has one: the switch-on pads it.
      arguments = Format("/auto %u:%02u", target_.wHour, target_.wMinute);
      hour_ = Format("%02u", target_.wHour);
      minute_ = Format("%02u", target_.wMinute);
      if (!r_.Check(p_.Start(setup_, -1, arguments), "started with \"" + arguments + "\"")) return false;
      GetLocalTime(&shown);
      if (shown.wMinute == now.wMinute) break;
      r_.Note(Format("the minute turned while it started (%s, then %s): again", HourMinute(now, ':').c_str(),
                     HourMinute(shown, ':').c_str()));
      c_ = FindControls(p_.form, hour_, minute_, StopCaption);
      if (!c_.Complete() || !ExitByButton(p_, c_)) p_.Kill();
    }
    switchedOn_ = true;
    c_ = FindControls(p_.form, hour_, minute_, StopCaption);
    if (!r_.Check(c_.Complete() && Locked(c_), Format("the boxes read %s and %s, locked; the toggle reads 关闭自动备份",
                                                      hour_.c_str(), minute_.c_str()))) {
      return false;
    }
    Screenshot(setup_, "auto-start");
    return true;
  }

  void SecondStartWhileHidden() {
    if (!r_.Check(Hide(p_), "hidden to the tray")) return;
    if (!SecondStart(setup_, r_, "/auto 03:00", "a second start with \"/auto 03:00\" while it is hidden")) return;
    const bool front = InFront(p_);
    r_.Check(front, "the running copy's window is shown, in front", Where(p_));
    Screenshot(setup_, "second-start");
    r_.Check(CopiesRunning() == 1 && TrayIconPresent(p_.form) && TrayIconsShown() == 1,
             "one program process and one tray icon", Format("%d processes, %d icons", CopiesRunning(), TrayIconsShown()));
    r_.Check(TextOf(c_.ehour) == hour_ && TextOf(c_.emin) == minute_ && Locked(c_),
             "the second start's arguments are not applied", TextOf(c_.ehour) + ":" + TextOf(c_.emin));
  }

  void SecondStartWhileMinimised() {
    PostMessageA(p_.form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    const bool minimised = WaitUntil("minimised", [&] { return IsIconic(p_.app) && !Visible(p_.form); });
    if (!r_.Check(minimised, "minimised", Where(p_))) return;
    if (!SecondStart(setup_, r_, "", "a second start while it is minimised")) return;
    const bool front = InFront(p_);
    r_.Check(front, "the running copy's window is restored, in front", Where(p_));
    r_.Check(CopiesRunning() == 1 && TrayIconsShown() == 1, "one program process and one tray icon",
             Format("%d processes, %d icons", CopiesRunning(), TrayIconsShown()));
  }

  // The first tick, 60 s after the switch-on, falls in the target minute and runs the scheduled
  // backup, hidden, once.
  void Finish() {
    if (!switchedOn_) return;
    const std::vector<HWND> windowsBefore = TopLevelOf(0, true);
    const bool ran =
        WaitUntil("autoexpdata.cmd's line in its log", [&] { return LogLines(setup_, "autoexpdata.log") > 0; });
    SYSTEMTIME seen;
    GetLocalTime(&seen);
    const int newWindows = NewWindows(windowsBefore);
    r_.Check(ran, "autoexpdata.cmd runs at the first tick", "seen at " + HourMinute(seen, ':'));
    // The first tick, 60 s after the switch-on, falls in the target minute, or late after it.
    r_.Check(ShowsClockBetween(StatusText(c_.status), target_, seen, ':'), "in the target minute (or later, caught up)",
             StatusText(c_.status));
    r_.Check(newWindows == 0, "hidden: no window appears", Format("%d new windows", newWindows));
    // Every run that tick started has ended, and so has logged.
    Drain(c_.emin);
    p_.WaitRunsEnded();
    r_.Check(LogLines(setup_, "autoexpdata.log") == 1 && Locked(c_), "once, and the schedule stays on",
             Format("%d runs", LogLines(setup_, "autoexpdata.log")));
    r_.Check(ExitByButton(p_, c_), "退出 ends it");
  }

 private:
  const Setup& setup_;
  Report& r_;
  Program p_;
  Controls c_;
  SYSTEMTIME target_ = {};
  std::string hour_, minute_;
  bool switchedOn_ = false;
};

// Five starts at the same moment, none running before: exactly one copy is left. Returns its index.
int CheckSimultaneousStarts(const Setup& setup, Report& r, Program (&starts)[5]) {
  bool launched = true;
  for (Program& p : starts) launched = p.Launch(setup, "", -1, true) && launched;
  if (!r.Check(launched, "five starts made, held before their first instruction")) return -1;
  for (const Program& p : starts) p.Resume();
  int survivor = -1;
  const bool settled = WaitUntil(
      "one of five starts left running, its window shown",
      [&] {
        int running = 0;
        for (int i = 0; i < 5; ++i) {
          if (starts[i].Running()) {
            ++running;
            survivor = i;
          }
        }
        return running == 1 && starts[survivor].WaitWindows(true, 0);
      });
  int cleanExits = 0;
  for (int i = 0; i < 5; ++i) cleanExits += i != survivor && starts[i].WaitExit(0) == 0;
  r.Check(settled && cleanExits == 4, "five starts at once: one copy runs and shows its window, four exit 0",
          Format("%d exited 0", cleanExits));
  // The survivor adds its icon once its window is shown: read off the screen once drawn.
  WaitUntil("the survivor's tray icon drawn", [] { return TrayIconsShown() >= 1; });
  r.Check(CopiesRunning() == 1 && TrayIconsShown() == 1, "one program process and one tray icon",
          Format("%d processes, %d icons", CopiesRunning(), TrayIconsShown()));
  return settled ? survivor : -1;
}

// A message the running copy has open, here the about message opened from the tray while the
// window is hidden, comes to the front with the window.
void CheckOpenMessage(const Setup& setup, Report& r, Program& p) {
  if (!r.Check(Hide(p), "hidden to the tray")) return;
  Click(setup, TrayIconPoint(), 3);
  if (!r.Check(WaitUntil("the tray menu open",
                         [] { return OpenPopupMenu() != nullptr; }), "the tray menu opens")) return;
  Keys(setup, "y");
  HWND about = ProgramDialog(p);
  if (!r.Check(about != nullptr && BothHidden(p), "关于 opens the about message, the window stays hidden")) return;
  if (SecondStart(setup, r, "", "a second start while the about message is open")) {
    const bool front = WaitUntil("the message in front", [&] { return GetForegroundWindow() == about; });
    r.Check(front && BothVisible(p) && Visible(about), "the window is shown and the message is in front", Where(p));
  }
  CloseMessage(about);
}

// The running copy's GUI thread suspended: a later start says that it does not answer, exits 2,
// and starts nothing of its own.
void CheckNotAnswering(const Setup& setup, Report& r, Program& p) {
  if (!r.Check(SuspendThread(p.Thread()) != static_cast<DWORD>(-1), "the running copy's GUI thread suspended")) return;
  Program second;
  const DWORD started = GetTickCount();
  second.Launch(setup);
  HWND dialog = ProgramDialog(second);
  const DWORD shownAfter = GetTickCount() - started;
  r.Check(dialog && TextOf(dialog) == AppTitle && DialogText(dialog) == kNotAnsweringText,
          "a second start shows that the program is running and does not answer",
          Format("after %lu ms: %s", shownAfter, dialog ? DialogText(dialog).c_str() : "no message"));
  std::string made;
  for (HWND w : TopLevelOf(second.pid, false)) {
    if (w != dialog) made += ClassOf(w) + " ";
  }
  r.Check(made.find("TApplication") == std::string::npos && made.find("TForm1") == std::string::npos,
          "it has made no window of the program's own", made);
  if (dialog) Screenshot(setup, "not-answering");
  ResumeThread(p.Thread());
  if (dialog) CloseMessage(dialog);
  const DWORD code = second.WaitExit();
  r.Check(code == 2, "closed, it exits with exit code 2", Format("exit code %lu", code));
  DWORD ms = 0;
  r.Check(CopiesRunning() == 1 && Answers(p.form, HangMs(), &ms) && TrayIconsShown() == 1,
          "one copy runs, and answers again", Format("%d processes, WM_NULL %lu ms", CopiesRunning(), ms));
}

}  // namespace

void SuiteInstance(const Setup& setup, Report& r) {
  const DWORD suiteStart = GetTickCount();
  CheckBadCommandLines(setup, r);
  CheckImpossibleTime(setup, r);
  {
    AutoStart autoStart(setup, r);
    if (autoStart.Begin()) {
      CheckTrayCount(r);
      autoStart.SecondStartWhileHidden();
      autoStart.SecondStartWhileMinimised();
    }
    autoStart.Finish();
  }
  Program starts[5];
  const int survivor = CheckSimultaneousStarts(setup, r, starts);
  if (survivor >= 0) {
    Program& p = starts[survivor];
    CheckOpenMessage(setup, r, p);
    CheckNotAnswering(setup, r, p);
    r.Check(ExitByButton(p, FindControls(p.form)), "退出 ends the one copy");
  }
  r.Note(Format("instance suite: %lu s", (GetTickCount() - suiteStart) / 1000));
}

}  // namespace e2e
