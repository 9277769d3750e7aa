// The tray icon when the shell comes late, as at a slow log-on: a stand-in notification area of the
// driver's own, found by every program before Wine's taskbar, refuses each add (as a shell that
// is not ready does) until it goes away. The program keeps trying, keeps its window within reach
// meanwhile, and once the real notification area takes the icon shows the tip and the balloon
// that waited. Then the icon deleted from outside comes back at "TaskbarCreated" (also when the
// shell refuses the first add after it) and at the next change of the icon.

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e.h"
#include "tests/e2e/probes.h"
#include "tests/e2e/shell_output.h"

namespace e2e {

namespace {

// A top-level window of the notification area's class, topmost so that Shell_NotifyIcon finds it
// before the taskbar's: it answers every request with a refusal and notes who asked for what.
// Its own thread answers at once, whatever the suite waits for meanwhile.
class StandInTray {
 public:
  struct Request {
    DWORD message;  // NIM_ADD, NIM_MODIFY, ...
    HWND window;
    UINT id;
    bool shown;  // the asking window visible while its request was being answered
  };

  StandInTray() { InitializeCriticalSection(&lock_); }
  ~StandInTray() {
    Stop();
    DeleteCriticalSection(&lock_);
  }
  StandInTray(const StandInTray&) = delete;
  StandInTray& operator=(const StandInTray&) = delete;

  // True once its window is the notification area every program of the desktop finds.
  bool Start() {
    ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &ThreadMain, this, 0, nullptr);
    if (!thread_ || WaitForSingleObject(ready_, HangMs()) != WAIT_OBJECT_0 || !window_) return false;
    return FindWindowExA(nullptr, nullptr, kTrayClass, nullptr) == window_;
  }
  // Gone: programs find the taskbar's notification area again.
  void Stop() {
    if (!thread_) return;
    PostMessageA(window_, WM_CLOSE, 0, 0);
    WaitForSingleObject(thread_, HangMs());
    CloseHandle(thread_);
    CloseHandle(ready_);
    thread_ = ready_ = nullptr;
    window_ = nullptr;
  }
  // The requests about that window's icons.
  size_t Count(HWND from, DWORD message) {
    EnterCriticalSection(&lock_);
    size_t n = 0;
    for (const Request& r : requests_) n += r.window == from && r.message == message;
    LeaveCriticalSection(&lock_);
    return n;
  }
  // Whether that window was already shown when it first asked for its icon (false: never asked).
  bool FirstAddShown(HWND from) {
    EnterCriticalSection(&lock_);
    bool shown = false;
    for (const Request& r : requests_) {
      if (r.window == from && r.message == NIM_ADD) {
        shown = r.shown;
        break;
      }
    }
    LeaveCriticalSection(&lock_);
    return shown;
  }

 private:
  static constexpr const char* kTrayClass = "Shell_TrayWnd";

  static DWORD WINAPI ThreadMain(void* self) {
    StandInTray& tray = *static_cast<StandInTray*>(self);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kTrayClass;
    RegisterClassExA(&wc);
    tray.window_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kTrayClass, "", WS_POPUP, 0, 0, 1, 1, nullptr,
                                   nullptr, GetModuleHandleA(nullptr), &tray);
    if (tray.window_) SetWindowPos(tray.window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetEvent(tray.ready_);
    MSG msg;
    while (tray.window_ && GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    UnregisterClassA(kTrayClass, GetModuleHandleA(nullptr));
    return 0;
  }

  // Wine's Shell_NotifyIcon hands the request over as WM_COPYDATA: dwData the message, the data
  // beginning with the icon's window (32 bits) and id.
  static LRESULT CALLBACK Procedure(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      SetWindowLongPtrA(w, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    }
    StandInTray* tray = reinterpret_cast<StandInTray*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    if (message == WM_COPYDATA && tray) {
      const COPYDATASTRUCT& data = *reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      Request r = {static_cast<DWORD>(data.dwData), nullptr, 0, false};
      if (data.cbData >= 8) {
        const DWORD* fields = static_cast<const DWORD*>(data.lpData);
        r.window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(fields[0]));
        r.id = fields[1];
        // The sender waits for this answer: what it has done before asking is all there is.
        r.shown = r.window && IsWindowVisible(r.window);
      }
      EnterCriticalSection(&tray->lock_);
      tray->requests_.push_back(r);
      LeaveCriticalSection(&tray->lock_);
      return FALSE;  // refused, as by a shell that is not ready
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(w, message, wParam, lParam);
  }

  HANDLE thread_ = nullptr;
  HANDLE ready_ = nullptr;
  HWND window_ = nullptr;
  CRITICAL_SECTION lock_;
  std::vector<Request> requests_;
};

const char kKey[] = "Software\\Veldrane\\VeldraneBackup";
const char kValue[] = "LastDaily";

bool SeedLastDaily(const std::string& text) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG result = RegSetValueExA(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                     static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

void ClearLastDaily() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, kValue);
  RegCloseKey(key);
}

bool Iconic(const Program& p) { return IsIconic(p.app) && !Visible(p.form) && p.Running(); }

std::string States(const Program& p) {
  return Format("application %s%s, form %s", Visible(p.app) ? "shown" : "hidden", IsIconic(p.app) ? " minimised" : "",
                Visible(p.form) ? "shown" : "hidden");
}

// Closing the window while the shell has no icon of it: minimised, not hidden; a click on its
// taskbar button (or its title) brings it back.
void CheckCloseWithoutIcon(const Setup& setup, Report& r, Program& p, const char* when) {
  PostMessageA(p.form, WM_CLOSE, 0, 0);
  const bool minimised = WaitUntil("the window minimised", [&] { return Iconic(p); });
  r.Check(minimised, Format("%s: closing the window minimises it to the taskbar instead of hiding it", when),
          States(p));
  // Wine shows its taskbar only while it holds an icon; without one the minimised window is the
  // small title at the desktop's foot, which a double click restores.
  std::vector<HWND> buttons = TaskbarButtons();
  if (buttons.size() == 1) {
    r.Note("restored from its taskbar button");
    Click(setup, Centre(buttons[0]));
  } else {
    const RECT title = RectIn(p.app, nullptr);
    const SIZE screen = ScreenSize();
    const bool onDesktop =
        title.right > title.left && title.left >= 0 && title.right <= screen.cx && title.bottom <= screen.cy;
    r.Check(onDesktop, "no taskbar shown yet: the minimised window's title is on the desktop", RectText(title));
    Click(setup, Centre(p.app), 1, 2);
  }
  const bool restored = WaitUntil("restored", [&] { return !IsIconic(p.app) && BothVisible(p); });
  r.Check(restored, "a click there brings it back", States(p));
}

// The button's run ends with exit code 3: a balloon for the operator.
bool WriteFailingButtonScript(const Setup& setup) {
  return WriteFile(setup.workWin + "\\expdata.cmd", "@echo off\r\nexit /b 3\r\n");
}

}  // namespace

void SuiteTrayLate(const Setup& setup, Report& r) {
  // Yesterday's daily time handled, today's passed two hours ago: the start reports a missed day
  // at once (its tip and balloon) while the shell still refuses the icon.
  const SYSTEMTIME daily = PassedTwoHoursAgo();
  const std::string time = Format("%02u:%02u", daily.wHour, daily.wMinute);
  r.Check(SeedLastDaily(Minute(AddSeconds(daily, -86400)) + " succeeded"), "yesterday's daily run stored as handled");
  const std::string missedTip =
      Format("上次自动备份 %02u-%02u %02u:%02u 错过", daily.wMonth, daily.wDay, daily.wHour, daily.wMinute);
  const std::string missedBalloon =
      Format("%02u-%02u %02u:%02u 的自动备份没有运行", daily.wMonth, daily.wDay, daily.wHour, daily.wMinute);

  StandInTray notReady;
  if (!r.Check(notReady.Start(), "a notification area that refuses every add is the one programs find")) return;
  Program p;
  if (!r.Check(p.Start(setup, -1, "/auto " + time), "program started with /auto " + time + " while the shell refuses"))
    return;
  const bool retried = WaitUntil("a second add", [&] { return notReady.Count(p.form, NIM_ADD) >= 2; });
  r.Check(retried, "a refused add is tried again, each try a change first",
          Format("%d adds, %d changes", static_cast<int>(notReady.Count(p.form, NIM_ADD)),
                 static_cast<int>(notReady.Count(p.form, NIM_MODIFY))));
  // Adding waits for the shell's answer, which the window does not wait for.
  r.Check(notReady.FirstAddShown(p.form), "the first add comes once the window is shown");
  CheckCloseWithoutIcon(setup, r, p, "no icon yet");

  // The shell is ready: the next try lands in the taskbar, and what waited is shown.
  notReady.Stop();
  r.Check(WaitUntil("the icon in the taskbar", [&] { return TrayIconPresent(p.form); }),
          "the icon appears once the shell takes it, with no TaskbarCreated");
  std::string seen;
  r.Check(WaitForTooltip(missedBalloon, HangMs(), seen), "the balloon that waited is shown after the add", seen);
  r.Check(TipShows(setup, missedTip, HangMs(), seen), "the tip is the one set while there was no icon", seen);
  r.Check(Hide(p) && TrayIconPresent(p.form), "with the icon there, closing hides the window to it");
  PostMessageA(p.form, WM_TRAYICON, TRAY_ICON_ID, WM_LBUTTONUP);
  r.Check(WaitUntil("both windows shown", [&] { return BothVisible(p); }), "a click on the icon shows it again");

  // The notification area made anew ("TaskbarCreated"), its first add refused, then taken.
  const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
  r.Check(DeleteTrayIcon(p.form) && !TrayIconPresent(p.form), "tray icon deleted from outside");
  StandInTray restarting;
  if (r.Check(restarting.Start(), "the new notification area refuses at first")) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(HWND_BROADCAST, taskbarCreated, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    r.Check(WaitUntil("an add after TaskbarCreated", [&] { return restarting.Count(p.form, NIM_ADD) >= 1; }),
            "TaskbarCreated makes it add the icon again");
    CheckCloseWithoutIcon(setup, r, p, "the add after TaskbarCreated refused");
    restarting.Stop();
    r.Check(WaitUntil("the icon back", [&] { return TrayIconPresent(p.form); }),
            "the refused add is tried again until the icon is back");
    r.Check(TipShows(setup, missedTip, HangMs(), seen), "with its tip", seen);
  }

  // Gone without a word: the next change of the icon (a failed 立即备份's balloon) adds it again.
  r.Check(DeleteTrayIcon(p.form) && !TrayIconPresent(p.form), "tray icon deleted from outside, nothing broadcast");
  const Controls c = DailyControls(p.form, daily);
  if (r.Check(c.Complete() && WriteFailingButtonScript(setup), "expdata.cmd now ends with exit code 3")) {
    PostMessageA(c.button1, BM_CLICK, 0, 0);
    r.Check(WaitUntil("the icon back", [&] { return TrayIconPresent(p.form); }),
            "the balloon's change finds the icon gone and adds it again");
    r.Check(WaitForTooltip("退出码 3", HangMs(), seen), "and the balloon is shown", seen);
    p.WaitRunsEnded();
    r.Check(ExitByButton(p, c) && !TrayIconPresent(p.form), "退出 ends it and removes the icon");
  }
  ClearLastDaily();
}

}  // namespace e2e
