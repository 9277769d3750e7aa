// The program's end while the daily backup is on: every way it comes (退出 clicked, the tray
// menu's 退出, Space on a focused 退出, the end-session messages as Windows sends them, Wine's own
// end of session) and whoever set the schedule (the window, /auto, a group policy). Each end is
// read back from Wine's eventlog output: 1303 (Warning) for the operator's, 1304 (Information)
// for Windows', naming the daily run it costs; none while the daily backup is off; one however
// many ends come.

#include <cstring>

#include "tests/e2e/e2e.h"
#include "tests/e2e/probes.h"
#include "tests/e2e/shell_output.h"

namespace e2e {

namespace {

const char kPolicyKey[] = "Software\\Policies\\Veldrane\\VeldraneBackup";
const unsigned kWarning = 2;
const unsigned kInformation = 4;

// Who switched the daily backup on before the end, if anybody.
enum class SetBy { Nobody, Window, CommandLine, Policy };

enum class Ender {
  Button,            // a real click on 退出
  Menu,              // a real right click on the icon, then on the menu's 退出
  SpaceAfterTab,     // Tab from 立即备份, then Space
  LogOff,            // WM_QUERYENDSESSION, then WM_ENDSESSION TRUE, each to every top-level window
  CloseApp,          // the same with ENDSESSION_CLOSEAPP, as Restart Manager sends it for an installer
  CancelledLogOff,   // the same, another program refused: WM_ENDSESSION FALSE; then 退出
  WineEndSession,    // wineboot --end-session
  EndWithExitBehind, // WM_ENDSESSION TRUE with a click of 退出 queued behind it
};

struct Row {
  const char* name;
  SetBy setBy;
  Ender ender;
  unsigned id;       // 0: no event of the end
  const char* from;  // string 3
  const char* how;   // 1304's string 4
};

// The machine's policy, written in the view the policy editor writes on 64-bit Windows; null
// removes it.
bool SetMachineAutoTime(const char* text) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPolicyKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG result = text ? RegSetValueExA(key, "AutoTime", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                            static_cast<DWORD>(std::strlen(text) + 1))
                           : RegDeleteValueA(key, "AutoTime");
  RegCloseKey(key);
  return result == ERROR_SUCCESS || (!text && result == ERROR_FILE_NOT_FOUND);
}

// The end-session messages as the system sends them: every top-level window of the process is
// asked, then told. True when every window consented.
bool EndSession(const Program& p, bool ends, LPARAM how) {
  const std::vector<HWND> windows = TopLevelOf(p.pid, false);
  bool consented = !windows.empty();
  for (HWND w : windows) {
    DWORD_PTR answer = 0;
    consented = SendMessageTimeoutA(w, WM_QUERYENDSESSION, 0, how, SMTO_NORMAL, HangMs(), &answer) && answer &&
                consented;
  }
  for (HWND w : windows) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(w, WM_ENDSESSION, ends, how, SMTO_NORMAL, HangMs(), &ignored);
  }
  return consented;
}

// A click of 退出 waiting in the queue when the session's end arrives: the GUI thread held while
// both are put to it, so that it finds them together (sent messages go first).
bool EndWithExitBehind(const Program& p, const Controls& c) {
  const std::vector<HWND> windows = TopLevelOf(p.pid, false);
  bool consented = !windows.empty();
  for (HWND w : windows) {
    DWORD_PTR answer = 0;
    consented = SendMessageTimeoutA(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, HangMs(), &answer) &&
                answer && consented;
  }
  if (SuspendThread(p.Thread()) == static_cast<DWORD>(-1)) return false;
  PostMessageA(c.button3, BM_CLICK, 0, 0);
  for (HWND w : windows) SendNotifyMessageA(w, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  ResumeThread(p.Thread());
  return consented;
}

// Wine's end of the session: every process of the desktop is asked and told, then ended if it
// stays.
bool WineEndSession(const Setup& setup) {
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  std::string command = std::string(system) + "\\wineboot.exe --end-session --shutdown";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, setup.workWin.c_str(), &si, &pi)) {
    return false;
  }
  const bool ended = WaitForSingleObject(pi.hProcess, HangMs()) == WAIT_OBJECT_0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return ended;
}

// The tray menu's 退出, its third and last row.
bool ExitFromMenu(const Setup& setup) {
  Click(setup, TrayIconPoint(), 3);
  HWND menu = nullptr;
  if (!WaitUntil("the tray menu open", [&] { return (menu = OpenPopupMenu()) != nullptr; })) return false;
  RECT client = {};
  GetClientRect(menu, &client);
  MapWindowPoints(menu, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const LONG row = (client.bottom - client.top) / 3;
  return Click(setup, POINT{(client.left + client.right) / 2, client.bottom - row / 2});
}

class ExitSuite {
 public:
  ExitSuite(const Setup& setup, Report& r) : setup_(setup), r_(r), log_(setup) {}
  void Run(const Row& row);

 private:
  bool SwitchOnInTheWindow(const Controls& c);
  bool TabToExit(const Program& p, const Controls& c);
  bool End(const Row& row, Program& p, const Controls& c);

  const Setup& setup_;
  Report& r_;
  WineLog log_;
  SYSTEMTIME daily_ = {};
  std::string time_;  // HH:MM
};

bool ExitSuite::SwitchOnInTheWindow(const Controls& c) {
  Send(c.ehour, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(time_.substr(0, 2).c_str()));
  Send(c.emin, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(time_.substr(3, 2).c_str()));
  PostMessageA(c.button2, BM_CLICK, 0, 0);
  return WaitUntil("the daily backup switched on", [&] { return TextOf(c.button2) == StopCaption; });
}

// From 立即备份 one Tab reaches 退出 while the toggle and the boxes are the policy's.
bool ExitSuite::TabToExit(const Program& p, const Controls& c) {
  SetForegroundWindow(p.form);
  for (int i = 0; i < 6 && FocusOf(p.form) != c.button1; ++i) {
    Keys(setup_, "Tab");
    WaitFor([&] { return FocusOf(p.form) == c.button1; }, 500);
  }
  if (!r_.Check(FocusOf(p.form) == c.button1, "the focus on 立即备份", ClassOf(FocusOf(p.form)))) return false;
  Keys(setup_, "Tab");
  return r_.Check(WaitUntil("the focus on 退出", [&] { return FocusOf(p.form) == c.button3; }),
                  "Tab from 立即备份 lands on 退出", TextOf(FocusOf(p.form)));
}

bool ExitSuite::End(const Row& row, Program& p, const Controls& c) {
  switch (row.ender) {
    case Ender::Button:
      return Click(setup_, Centre(c.button3));
    case Ender::Menu:
      return WaitUntil("the tray icon", [&] { return TrayIconPresent(p.form); }) && ExitFromMenu(setup_);
    case Ender::SpaceAfterTab:
      return TabToExit(p, c) && Keys(setup_, "space");
    case Ender::LogOff:
      return EndSession(p, true, static_cast<LPARAM>(ENDSESSION_LOGOFF));
    case Ender::CloseApp:
      return EndSession(p, true, ENDSESSION_CLOSEAPP);
    case Ender::CancelledLogOff: {
      const size_t before = log_.Count();
      const bool consented = EndSession(p, false, static_cast<LPARAM>(ENDSESSION_LOGOFF));
      Drain(c.emin);
      r_.Check(consented && p.WaitExit(0) == STILL_ACTIVE && log_.Count() == before,
               Format("%s: the cancelled end writes nothing and the program runs on", row.name),
               Format("%u events", static_cast<unsigned>(log_.Count() - before)));
      return Click(setup_, Centre(c.button3));
    }
    case Ender::WineEndSession:
      return WineEndSession(setup_);
    case Ender::EndWithExitBehind:
      return EndWithExitBehind(p, c);
  }
  return false;
}

void ExitSuite::Run(const Row& row) {
  // A daily time well away from now, so that no minute turns it into another day meanwhile.
  SYSTEMTIME now;
  GetLocalTime(&now);
  daily_ = AddSeconds(now, 3 * 3600);
  daily_.wSecond = 0;
  daily_.wMilliseconds = 0;
  time_ = Format("%02u:%02u", daily_.wHour, daily_.wMinute);
  const std::string next = Minute(daily_) + ":00";

  if (row.setBy == SetBy::Policy && !r_.Check(SetMachineAutoTime(time_.c_str()), "the machine's AutoTime set")) return;
  const size_t before = log_.Count();
  Program p;
  const bool started = p.Start(setup_, -1, row.setBy == SetBy::CommandLine ? "/auto " + time_ : std::string());
  if (r_.Check(started, Format("%s: program starts", row.name))) {
    const Controls c = row.setBy == SetBy::Nobody || row.setBy == SetBy::Window ? FindControls(p.form)
                                                                                : DailyControls(p.form, daily_);
    const bool on = row.setBy == SetBy::Nobody || (row.setBy == SetBy::Window ? SwitchOnInTheWindow(c)
                                                                               : TextOf(c.button2) == StopCaption);
    if (r_.Check(c.Complete() && on, Format("%s: the daily backup %s", row.name,
                                            row.setBy == SetBy::Nobody ? "off" : ("on at " + time_).c_str()))) {
      const bool done = End(row, p, c);
      const DWORD code = p.WaitExit();
      const bool iconGone = !TrayIconPresent(p.form);
      r_.Check(done && code == 0 && iconGone, Format("%s: the program ends with exit code 0, its icon removed", row.name),
               code == STILL_ACTIVE ? std::string("still running") : Format("exit code %lu", code));
    }
  }
  p.Kill();
  if (row.setBy == SetBy::Policy) SetMachineAutoTime(nullptr);

  // Written before the process ended, so all there once it has.
  std::vector<LoggedEvent> ends;
  const std::vector<LoggedEvent> events = log_.Events();
  for (size_t i = before; i < events.size(); ++i) {
    if (events[i].id == 1303 || events[i].id == 1304) ends.push_back(events[i]);
  }
  std::string seen;
  for (const LoggedEvent& e : ends) seen += EventText(e) + " ";
  if (row.id == 0) {
    r_.Check(ends.empty(), Format("%s: no event of the end", row.name), seen);
    return;
  }
  std::vector<std::string> strings = {next, time_, row.from};
  if (row.how) strings.push_back(row.how);
  const bool one = ends.size() == 1;
  r_.Check(one && ends[0].id == row.id && ends[0].type == (row.id == 1303 ? kWarning : kInformation) &&
               ends[0].strings == strings,
           Format("%s: one %u (%s) naming %s, %s, %s%s%s", row.name, row.id, row.id == 1303 ? "Warning" : "Information",
                  next.c_str(), time_.c_str(), row.from, row.how ? ", " : "", row.how ? row.how : ""),
           seen);
}

}  // namespace

void SuiteExit(const Setup& setup, Report& r) {
  // The program's events on Wine's debug output.
  SetEnvironmentVariableA("WINEDEBUG", WineLog::Debug);
  const Row rows[] = {
      {"退出 clicked, switched on in the window", SetBy::Window, Ender::Button, 1303, "window", nullptr},
      {"the tray menu's 退出, on by /auto", SetBy::CommandLine, Ender::Menu, 1303, "command-line", nullptr},
      {"Space on 退出, on by group policy", SetBy::Policy, Ender::SpaceAfterTab, 1303, "policy", nullptr},
      {"退出 clicked, the daily backup off", SetBy::Nobody, Ender::Button, 0, nullptr, nullptr},
      {"log-off, on by /auto", SetBy::CommandLine, Ender::LogOff, 1304, "command-line", "log-off"},
      {"an installer closes it, on by group policy", SetBy::Policy, Ender::CloseApp, 1304, "policy", "close-app"},
      {"log-off, the daily backup off", SetBy::Nobody, Ender::LogOff, 0, nullptr, nullptr},
      {"a cancelled log-off, then 退出", SetBy::Window, Ender::CancelledLogOff, 1303, "window", nullptr},
      {"Wine's end of the session", SetBy::Window, Ender::WineEndSession, 1304, "window", "shut-down"},
      {"log-off with a click of 退出 behind it", SetBy::CommandLine, Ender::EndWithExitBehind, 1304, "command-line",
       "log-off"},
  };
  ExitSuite suite(setup, r);
  for (const Row& row : rows) suite.Run(row);
}

}  // namespace e2e
