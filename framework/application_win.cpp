#include "framework/application_win.h"

#include <commctrl.h>

#include "framework/datetime_win.h"

namespace fw {

TApplication Application;

namespace {

const char kWindowClass[] = "TApplication";
const char kMainIcon[] = "MAINICON";

}  // namespace

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  forms_.clear();
  DestroyHandle();
}

void TApplication::Initialize() {
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  ReadRegionalSettings();

  // Each at the size the system draws it at this DPI, so that it takes the image made for that
  // size instead of scaling another.
  HINSTANCE instance = GetModuleHandleA(nullptr);
  icon_.Reset(static_cast<HICON>(LoadImageA(instance, kMainIcon, IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                            GetSystemMetrics(SM_CYICON), 0)));
  smallIcon_.Reset(static_cast<HICON>(LoadImageA(instance, kMainIcon, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0)));

  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = Procedure();
  wc.hInstance = instance;
  wc.hIcon = icon_.Get();
  wc.hIconSm = smallIcon_.Get();
  wc.lpszClassName = kWindowClass;
  RegisterClassExA(&wc);

  // Zero size, in the middle of the screen: it is only there for the taskbar button.
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
  Create(0, kWindowClass, title_.c_str(), WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y,
         0, 0, nullptr);
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  if (Handle()) SetWindowTextA(Handle(), title_.c_str());
}

void TApplication::AdoptForm(TForm* form) {
  forms_.emplace_back(form);
  if (!mainForm_) mainForm_ = form;
  std::string error;
  if (!form->Load(*this, error)) {
    ShowException(std::string("Cannot start: the description of the form ") + form->ClassName() +
                  " could not be read: " + error);
    ExitProcess(1);
  }
}

void TApplication::Run() {
  if (mainForm_) ShowMainForm();
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    HWND form = mainForm_ ? mainForm_->Handle() : nullptr;
    // Tab and Shift+Tab through the controls, as in a dialog.
    if (form && (msg.hwnd == form || IsChild(form, msg.hwnd)) && IsDialogMessageA(form, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// The show mode the program was started with: a shortcut set to run minimised minimises the
// application window (and so the form), one set to maximised maximises the form.
void TApplication::ShowMainForm() {
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  GetStartupInfoA(&startup);
  const WORD mode = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWNORMAL;
  HWND application = Handle();
  HWND form = mainForm_->Handle();
  switch (mode) {
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      ShowWindow(application, SW_SHOWNOACTIVATE);
      ShowWindow(form, SW_SHOWNOACTIVATE);
      ShowWindow(application, mode == SW_SHOWMINIMIZED ? SW_SHOWMINIMIZED : SW_SHOWMINNOACTIVE);
      break;
    case SW_SHOWMAXIMIZED:
      // Not SW_SHOW: a first show of the process could take the start-up mode and maximise it.
      ShowWindow(application, SW_SHOWNA);
      ShowWindow(form, SW_SHOWMAXIMIZED);
      break;
    default:
      ShowWindow(application, SW_SHOWNA);
      ShowWindow(form, SW_SHOWNORMAL);
      break;
  }
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::ShowException(const std::string& message) {
  MessageBoxA(Handle(), message.c_str(), title_.c_str(), MB_ICONERROR | MB_OK);
}

// Focus that reaches the application window (a click on its taskbar button) goes to the window
// the operator works in: an open message, else the main form.
void TApplication::FocusActiveWindow() {
  HWND target = GetLastActivePopup(Handle());
  if (target == Handle() && mainForm_) target = mainForm_->Handle();
  if (target && target != Handle() && IsWindowVisible(target) && IsWindowEnabled(target)) SetFocus(target);
}

namespace {

struct PopupSearch {
  HWND owner;
  HWND mainForm;
  HWND found;
};

BOOL CALLBACK FindOpenMessage(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<PopupSearch*>(lParam);
  if (window == search->mainForm || GetWindow(window, GW_OWNER) != search->owner || !IsWindowVisible(window) ||
      !IsWindowEnabled(window)) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

}  // namespace

// The open message is the one that takes input: each disables the windows shown before it. It
// counts even if it was never active (opened from the tray while the window was hidden), which
// the last active popup does not.
void TApplication::BringToFront() {
  if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
  PopupSearch search = {Handle(), mainForm_ ? mainForm_->Handle() : nullptr, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), &FindOpenMessage, reinterpret_cast<LPARAM>(&search));
  if (HWND target = search.found ? search.found : search.mainForm) SetForegroundWindow(target);
}

// The form goes and comes with the minimised application window. Windows does that for owned
// windows by itself; Wine does not, and doing it again is harmless.
void TApplication::OnSize(WPARAM kind) {
  if (kind == SIZE_MINIMIZED) {
    minimized_ = true;
    ShowOwnedPopups(Handle(), FALSE);
  } else if (minimized_) {
    minimized_ = false;
    ShowOwnedPopups(Handle(), TRUE);
    if (GetFocus() == Handle()) FocusActiveWindow();
  }
}

LRESULT TApplication::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        if (mainForm_) mainForm_->Close();
        return 0;
      }
      break;
    case WM_CLOSE:
      if (mainForm_) mainForm_->Close();
      return 0;
    case WM_SETFOCUS:
      FocusActiveWindow();
      return 0;
    case WM_SIZE:
      OnSize(wParam);
      break;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // Windows tells each top-level window in turn (Wine from another process, so that the loop
      // could end between two of them): the main form hears of the end before the loop ends,
      // whichever window is told first, and may hear of it twice.
      if (wParam) {
        if (mainForm_) SendMessageA(mainForm_->Handle(), WM_ENDSESSION, wParam, lParam);
        PostQuitMessage(0);
      }
      return 0;
    case WM_SETTINGCHANGE:  // also WM_WININICHANGE, the same number
      ReadRegionalSettings();
      break;
    default:
      break;
  }
  return DefaultProcedure(message, wParam, lParam);
}

}  // namespace fw
