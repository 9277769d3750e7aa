// The floor: the platform pieces the program cannot do without, and nothing else. One window of
// the program's size and title, a common-controls status bar, a tray icon added at start and
// deleted at exit, and the three buttons the benchmark driver clicks: the minute timer with its
// status clock, starting the backup command as the program does, and exit. Whatever the program
// costs above this is our own.

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

namespace {

constexpr UINT WM_TRAYICON = WM_USER + 1;
constexpr UINT TRAY_ICON_ID = 100;
constexpr UINT_PTR MINUTE_TIMER_ID = 1;
constexpr UINT MINUTE_MS = 60000;

constexpr int ID_TOGGLE = 1001;
constexpr int ID_BACKUP_NOW = 1002;
constexpr int ID_EXIT = 1003;

// Code page 936 captions, as the program's.
const char kTitle[] = "数据备份";
const char kTip[] = "Veldrane-数据备份";
const char kToggle[] = "启动自动备份";
const char kBackupNow[] = "立即备份";
const char kExit[] = "退出";
const char kClockPrefix[] = "当前时间:";

constexpr int CLIENT_WIDTH = 179;
constexpr int CLIENT_HEIGHT = 150;

HWND statusBar;
NOTIFYICONDATAA trayIcon;

void WriteStatusClock() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[64];
  wsprintfA(text, "\t%s%02d:%02d", kClockPrefix, now.wHour, now.wMinute);
  SendMessageA(statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text));
}

// The same start as the program's launcher: the system's cmd.exe by full path, the plain command
// line, the console shown.
void StartBackupNow() {
  char interpreter[MAX_PATH + 16];
  UINT length = GetSystemDirectoryA(interpreter, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  lstrcpyA(interpreter + length, "\\cmd.exe");
  char line[] = "cmd.exe /c expdata.cmd";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  if (CreateProcessA(interpreter, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

void AddButton(HWND parent, const char* caption, int id, int top) {
  CreateWindowExA(0, "BUTTON", caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 24, top,
                  121, 25, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                  nullptr);
}

void OnCreate(HWND window) {
  statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0,
                              0, 0, window, nullptr, nullptr, nullptr);
  int parts[1] = {-1};
  SendMessageA(statusBar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
  AddButton(window, kToggle, ID_TOGGLE, 40);
  AddButton(window, kBackupNow, ID_BACKUP_NOW, 72);
  AddButton(window, kExit, ID_EXIT, 104);

  trayIcon.cbSize = sizeof trayIcon;
  trayIcon.hWnd = window;
  trayIcon.uID = TRAY_ICON_ID;
  trayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  trayIcon.uCallbackMessage = WM_TRAYICON;
  trayIcon.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  lstrcpynA(trayIcon.szTip, kTip, sizeof trayIcon.szTip);
  Shell_NotifyIconA(NIM_ADD, &trayIcon);
  WriteStatusClock();
}

void Exit(HWND window) {
  Shell_NotifyIconA(NIM_DELETE, &trayIcon);
  DestroyWindow(window);
}

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate(window);
      return 0;
    case WM_SIZE:
      SendMessageA(statusBar, WM_SIZE, 0, 0);
      return 0;
    case WM_TIMER:
      WriteStatusClock();
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case ID_TOGGLE: SetTimer(window, MINUTE_TIMER_ID, MINUTE_MS, nullptr); break;
        case ID_BACKUP_NOW: StartBackupNow(); break;
        case ID_EXIT: Exit(window); break;
      }
      return 0;
    case WM_CLOSE:
      Exit(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = FloorProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = "VeldraneFloor";
  RegisterClassA(&windowClass);

  RECT frame = {0, 0, CLIENT_WIDTH, CLIENT_HEIGHT};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND window = CreateWindowExA(0, windowClass.lpszClassName, kTitle, WS_OVERLAPPEDWINDOW, 502, 298,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, show);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
