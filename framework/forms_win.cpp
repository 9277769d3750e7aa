#include "framework/forms_win.h"

#include <algorithm>

#include "framework/controls_win.h"
#include "framework/ui_font_win.h"

namespace fw {

namespace {

const DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
const DWORD kFormExStyle = WS_EX_CONTROLPARENT;

std::string UpperCase(const char* text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading the description

TForm::TForm(TComponent* owner, const char* className)
    : TComponent(owner), className_(className), binding_(*this, className) {}

TForm::~TForm() {
  // Components before the window: their destructors still talk to their own windows.
  controls_.clear();
  timers_.clear();
  components_.clear();
  DestroyHandle();
}

bool TForm::Load(TFormOwner& owner, std::string& error) {
  owner_ = &owner;
  HMODULE module = GetModuleHandleA(nullptr);
  const std::string resourceName = UpperCase(className_);
  HRSRC resource = FindResourceA(module, resourceName.c_str(), MAKEINTRESOURCEA(10));  // RT_RCDATA
  HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (!data) {
    error = "the form description " + resourceName + " is missing from the program";
    return false;
  }
  const std::string_view text(data, SizeofResource(module, resource));

  DescriptionObject root;
  DescriptionError parseError;
  if (!ParseFormDescription(text, root, parseError)) {
    error = parseError.message;  // names its line already
    return false;
  }
  if (root.className != className_) {
    error = LineError(root.line, "the description is of " + root.className + ", not " + className_);
    return false;
  }
  SetName(root.name);
  if (!binding_.Read(root, *this, components_, error)) return false;
  if (!CreateWindowAndControls(error)) return false;
  for (const auto& component : components_) component->Loaded(*this);
  OnCreate(this);
  return true;
}

bool TForm::SetProperty(PropertyReader& r) {
  if (int* field = bounds_.Field(r)) return r.Int(*field);
  if (r.Is("ClientWidth")) return r.Int(clientWidth_);
  if (r.Is("ClientHeight")) return r.Int(clientHeight_);
  if (r.Is("Caption")) return r.Text(caption_);
  if (r.Is("AutoSize")) return r.Bool(autoSize_);
  if (r.Is("Font.Name")) return r.Text(fontName_);
  if (r.Is("Font.Height")) return r.Int(fontHeight_);
  if (r.Is("Font.Charset")) {
    return r.Choice(fontCharset_,
                    {{"DEFAULT_CHARSET", DEFAULT_CHARSET}, {"GB2312_CHARSET", GB2312_CHARSET}, {"ANSI_CHARSET", ANSI_CHARSET}},
                    "DEFAULT_CHARSET, GB2312_CHARSET or ANSI_CHARSET");
  }
  if (r.Is("Font.Color")) return r.Expect("clWindowText");
  if (r.Is("Font.Style")) return r.ExpectEmptySet();
  if (r.Is("Color")) return r.Expect("clBtnFace");
  if (r.Is("Position")) return r.Expect("poDesigned");
  // The window always has the sizeable frame with these boxes.
  if (r.Is("BorderStyle")) return r.Expect("bsSizeable");
  if (r.Is("BorderIcons")) return r.ExpectSet({"biSystemMenu", "biMinimize", "biMaximize"});
  if (r.Is("PixelsPerInch")) {
    if (!r.Int(designPixelsPerInch_)) return false;
    return designPixelsPerInch_ > 0 ? true : r.Fail("more than 0");
  }
  if (r.Is("OnCreate")) return r.Notify(OnCreate);
  if (r.Is("OnClose")) return r.Close(OnClose);
  // Design-time bookkeeping of the form designer.
  if (r.Is("TextHeight") || r.Is("OldCreateOrder")) return r.Ignore();
  return r.Unknown();
}

bool TForm::AddChild(TComponent& child) {
  if (TControl* control = child.AsControl()) controls_.push_back(control);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The window

int TForm::Scale(int designPixels) const {
  if (screenPixelsPerInch_ == designPixelsPerInch_) return designPixels;
  return MulDiv(designPixels, screenPixelsPerInch_, designPixelsPerInch_);
}

bool TForm::CreateWindowAndControls(std::string& error) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  if (!GetClassInfoExA(instance, className_, &wc)) {
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = Procedure();
    wc.hInstance = instance;
    // Both sizes given: a class with only the large icon has the system make the small one
    // from the resource again.
    wc.hIcon = owner_->Icon();
    wc.hIconSm = owner_->SmallIcon();
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className_;
    if (!RegisterClassExA(&wc)) {
      error = std::string("cannot register the window class ") + className_;
      return false;
    }
  }

  screenPixelsPerInch_ = GetDeviceCaps(base::WindowDC(nullptr).Get(), LOGPIXELSY);
  font_ = CreateUiFont(fontName_, Scale(fontHeight_), fontCharset_);

  // The form keeps its designed place on the screen; its size and contents follow the font. It
  // is made at its final size, so that nothing is resized once the controls are in it.
  const SIZE size = DesignedSize();
  if (autoSize_) {
    fittedWidth_ = size.cx;
    fittedHeight_ = size.cy;
  }
  if (!Create(kFormExStyle, className_, caption_.c_str(), kFormStyle, bounds_.left, bounds_.top, size.cx, size.cy,
              owner_->OwnerWindow())) {
    error = std::string("cannot create the window of ") + Name();
    return false;
  }
  if (!TControl::CreateHandles(controls_, Handle(), *this, error)) return false;
  AlignControls();
  return true;
}

// The outer size the description asks for. AutoSize: the client area is the extent of the
// controls, and stays so. Else the client area of ClientWidth and ClientHeight when both are
// given, else Width and Height.
SIZE TForm::DesignedSize() const {
  RECT frame = {0, 0, 0, 0};
  if (autoSize_) {
    for (const TControl* control : controls_) {
      const RECT r = control->DesignRect();
      frame.right = std::max<LONG>(frame.right, Scale(r.right));
      frame.bottom = std::max<LONG>(frame.bottom, Scale(r.bottom));
    }
  } else if (clientWidth_ > 0 && clientHeight_ > 0) {
    frame.right = Scale(clientWidth_);
    frame.bottom = Scale(clientHeight_);
  } else {
    return {Scale(bounds_.width), Scale(bounds_.height)};
  }
  AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void TForm::AlignControls() {
  RECT client;
  GetClientRect(Handle(), &client);
  for (const TControl* control : controls_) {
    if (control->Align() != alBottom) continue;
    const RECT r = control->DesignRect();
    const int height = Scale(r.bottom - r.top);
    MoveWindow(control->Handle(), 0, client.bottom - height, client.right, height, TRUE);
  }
}

TControl* TForm::FirstTabControl() const { return TControl::FirstTabControlOf(controls_); }

void TForm::Close() {
  TCloseAction action = caHide;
  OnClose(this, action);
  if (action == caNone) return;
  if (owner_->IsMainForm(*this)) {
    owner_->Terminate();
  } else if (action == caMinimize) {
    ShowWindow(Handle(), SW_MINIMIZE);
  } else {
    ShowWindow(Handle(), SW_HIDE);
  }
}

void TForm::DefaultHandler(TMessage& message) {
  message.Result = DefaultProcedure(message.Msg, message.WParam, message.LParam);
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (DispatchToHandler(message, wParam, lParam, result)) return result;
  if (TControl::Reflect(Handle(), message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_SIZE:
      AlignControls();
      break;
    case WM_ACTIVATE:
      OnActivate(wParam);
      break;  // the default handling gives the form the focus when it becomes active
    case WM_SETFOCUS:
      OnSetFocus();
      return 0;
    case WM_SYSCOMMAND:
      if (OnSysCommand(wParam)) return 0;
      break;
    case WM_WINDOWPOSCHANGING:
      OnWindowPosChanging(*reinterpret_cast<WINDOWPOS*>(lParam));
      break;
    default:
      break;
  }
  return DefaultProcedure(message, wParam, lParam);
}

bool TForm::DispatchToHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  for (const MessageEntry& entry : messageHandlers_) {
    if (entry.message != message) continue;
    TMessage m = {message, wParam, lParam, 0};
    (this->*entry.method)(m);
    result = m.Result;
    return true;
  }
  return false;
}

// The form remembers which control had the focus when it lost the activation.
void TForm::OnActivate(WPARAM wParam) {
  if (LOWORD(wParam) != WA_INACTIVE) return;
  HWND focus = GetFocus();
  if (focus && IsChild(Handle(), focus)) lastFocus_ = focus;
}

// Focus given to the form goes on to that control; the very first time to the first control of
// the tab order, with an edit box's text selected, so that typing replaces it.
void TForm::OnSetFocus() {
  if (lastFocus_ && IsWindow(lastFocus_) && IsWindowVisible(lastFocus_) && IsWindowEnabled(lastFocus_)) {
    SetFocus(lastFocus_);
    return;
  }
  TControl* first = FirstTabControl();
  if (!first) return;
  SetFocus(first->Handle());
  if (!activated_) SendMessageA(first->Handle(), EM_SETSEL, 0, -1);
  activated_ = true;
}

void TForm::OnTimer(WPARAM id) {
  for (const TimerEntry& timer : timers_) {
    if (timer.id == id) {
      timer.target->Tick();
      return;
    }
  }
}

// The minimise box of the main form minimises the application window, which takes the form
// with it and keeps the one taskbar button.
bool TForm::OnSysCommand(WPARAM command) {
  if ((command & 0xFFF0) == SC_MINIMIZE && owner_->IsMainForm(*this)) {
    ShowWindow(owner_->OwnerWindow(), SW_MINIMIZE);
    return true;
  }
  return false;
}

void TForm::OnWindowPosChanging(WINDOWPOS& pos) {
  if (!autoSize_ || fittedWidth_ == 0 || (pos.flags & SWP_NOSIZE)) return;
  if (IsIconic(Handle()) || IsZoomed(Handle())) return;
  pos.cx = fittedWidth_;
  pos.cy = fittedHeight_;
}

}  // namespace fw
