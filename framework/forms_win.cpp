#include "framework/forms_win.h"

#include <algorithm>

#include "framework/application_win.h"
#include "framework/controls_win.h"
#include "framework/text_win.h"
#include "framework/timer_win.h"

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

std::string LineError(int line, const std::string& message) {
  return "line " + std::to_string(line) + ": " + message;
}

}  // namespace

HFONT CreateUiFont(const std::string& name, int height, int charset) {
  if (charset == DEFAULT_CHARSET) {
    CHARSETINFO info;
    if (TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<UINT_PTR>(GetACP())), &info, TCI_SRCCODEPAGE)) {
      charset = static_cast<int>(info.ciCharset);
    }
  }
  return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, static_cast<DWORD>(charset),
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     name.c_str());
}

// ---------------------------------------------------------------------------------------------
// TComponent and the property reader

bool TComponent::SetProperty(PropertyReader& reader) { return reader.Unknown(); }

bool TComponent::AddChild(TComponent&) { return false; }

bool PropertyReader::Int(int& value) {
  if (property_.value.kind != DescriptionValue::Kind::Integer) return Fail("a number");
  value = static_cast<int>(property_.value.integer);
  return true;
}

bool PropertyReader::Bool(bool& value) {
  const bool isTrue = property_.value.text == "True";
  if (property_.value.kind != DescriptionValue::Kind::Identifier || (!isTrue && property_.value.text != "False")) {
    return Fail("True or False");
  }
  value = isTrue;
  return true;
}

bool PropertyReader::Ident(std::string& value) {
  if (property_.value.kind != DescriptionValue::Kind::Identifier) return Fail("an identifier");
  value = property_.value.text;
  return true;
}

bool PropertyReader::Text(std::string& ansiValue) {
  if (property_.value.kind != DescriptionValue::Kind::String) return Fail("a string");
  ansiValue = Utf8ToAnsi(property_.value.text);
  return true;
}

bool PropertyReader::Collection(const std::vector<DescriptionItem>*& items) {
  if (property_.value.kind != DescriptionValue::Kind::Collection) return Fail("a collection < ... >");
  items = &property_.value.items;
  return true;
}

bool PropertyReader::Notify(TNotifyEvent& event) {
  std::string name;
  if (!Ident(name)) return false;
  event = form_.FindNotify(name);
  return event ? true : Fail("a handler (Sender) of the form");
}

bool PropertyReader::KeyPress(TKeyPressEvent& event) {
  std::string name;
  if (!Ident(name)) return false;
  event = form_.FindKeyPress(name);
  return event ? true : Fail("a handler (Sender, Key) of the form");
}

bool PropertyReader::Close(TCloseEvent& event) {
  std::string name;
  if (!Ident(name)) return false;
  event = form_.FindClose(name);
  return event ? true : Fail("a handler (Sender, Action) of the form");
}

bool PropertyReader::Expect(const char* identifier) {
  if (property_.value.kind == DescriptionValue::Kind::Identifier && property_.value.text == identifier) return true;
  return Fail(identifier);
}

bool PropertyReader::ExpectSet(std::initializer_list<const char*> identifiers) {
  const std::vector<std::string>& set = property_.value.set;
  bool same = property_.value.kind == DescriptionValue::Kind::Set && set.size() == identifiers.size();
  for (const char* identifier : identifiers) {
    same = same && std::find(set.begin(), set.end(), identifier) != set.end();
  }
  return same ? true : Fail("the set the window is made with");
}

bool PropertyReader::ExpectEmptySet() {
  if (property_.value.kind == DescriptionValue::Kind::Set && property_.value.set.empty()) return true;
  return Fail("[]");
}

bool PropertyReader::Unknown() {
  error_ = LineError(property_.line, "unknown property " + property_.name);
  return false;
}

bool PropertyReader::Fail(const char* what) {
  error_ = LineError(property_.line, property_.name + " must be " + what);
  return false;
}

// ---------------------------------------------------------------------------------------------
// Reading the description

TForm::TForm(TComponent* owner, const char* className) : TComponent(owner), className_(className) {}

TForm::~TForm() {
  // Components before the window: their destructors still talk to their own windows.
  controls_.clear();
  timers_.clear();
  components_.clear();
  if (handle_) DestroyWindow(handle_);
  if (font_) DeleteObject(font_);
}

bool TForm::Load(std::string& error) {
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
  if (!ReadProperties(root, *this, error)) return false;
  for (const DescriptionObject& child : root.children) {
    if (!ReadObject(child, *this, error)) return false;
  }
  for (const FieldEntry& field : fields_) {
    if (!field.assigned) {
      error = std::string(field.className) + " " + field.name + " is missing from the description";
      return false;
    }
  }
  if (!CreateWindowAndControls(error)) return false;
  for (TTimer* timer : timers_) timer->Start();
  OnCreate(this);
  return true;
}

bool TForm::ReadObject(const DescriptionObject& object, TComponent& parent, std::string& error) {
  auto field = std::find_if(fields_.begin(), fields_.end(),
                            [&](const FieldEntry& f) { return object.name == f.name; });
  if (field == fields_.end()) {
    error = LineError(object.line, className_ + std::string(" has no field ") + object.name);
    return false;
  }
  if (object.className != field->className) {
    error = LineError(object.line, object.name + " is a " + field->className + ", not a " + object.className);
    return false;
  }
  if (field->assigned) {
    error = LineError(object.line, object.name + " appears twice");
    return false;
  }
  TComponent* component = field->create(*this, field->slot);
  components_.emplace_back(component);
  field->assigned = true;
  component->SetName(object.name);
  if (!ReadProperties(object, *component, error)) return false;
  if (!parent.AddChild(*component)) {
    error = LineError(object.line, object.name + " cannot be placed in " + parent.Name());
    return false;
  }
  for (const DescriptionObject& child : object.children) {
    if (!ReadObject(child, *component, error)) return false;
  }
  return true;
}

bool TForm::ReadProperties(const DescriptionObject& object, TComponent& component, std::string& error) {
  for (const DescriptionProperty& property : object.properties) {
    PropertyReader reader(*this, property);
    if (!component.SetProperty(reader)) {
      error = reader.Error() + " (" + object.name + ")";
      return false;
    }
  }
  return true;
}

bool TForm::SetProperty(PropertyReader& r) {
  if (r.Is("Left")) return r.Int(left_);
  if (r.Is("Top")) return r.Int(top_);
  if (r.Is("Width")) return r.Int(width_);
  if (r.Is("Height")) return r.Int(height_);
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

TNotifyEvent TForm::FindNotify(std::string_view name) {
  for (const auto& h : notifyHandlers_) {
    if (name == h.name) return TNotifyEvent(this, h.method);
  }
  return TNotifyEvent();
}

TKeyPressEvent TForm::FindKeyPress(std::string_view name) {
  for (const auto& h : keyPressHandlers_) {
    if (name == h.name) return TKeyPressEvent(this, h.method);
  }
  return TKeyPressEvent();
}

TCloseEvent TForm::FindClose(std::string_view name) {
  for (const auto& h : closeHandlers_) {
    if (name == h.name) return TCloseEvent(this, h.method);
  }
  return TCloseEvent();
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
    wc.lpfnWndProc = &TForm::WindowProc;
    wc.hInstance = instance;
    wc.hIcon = Application.Icon();
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className_;
    if (!RegisterClassExA(&wc)) {
      error = std::string("cannot register the window class ") + className_;
      return false;
    }
  }

  HDC screen = GetDC(nullptr);
  screenPixelsPerInch_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  font_ = CreateUiFont(fontName_, Scale(fontHeight_), fontCharset_);

  // The form keeps its designed place on the screen; its size and contents follow the font.
  handle_ = CreateWindowExA(kFormExStyle, className_, caption_.c_str(), kFormStyle, left_, top_, Scale(width_),
                            Scale(height_), Application.Handle(), nullptr, instance, this);
  if (!handle_) {
    error = std::string("cannot create the window of ") + Name();
    return false;
  }
  TControl::CreateHandles(controls_, handle_, *this);
  if (autoSize_) {
    FitToControls();
  } else if (clientWidth_ > 0 && clientHeight_ > 0) {
    RECT frame = {0, 0, Scale(clientWidth_), Scale(clientHeight_)};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    SetWindowPos(handle_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  AlignControls();
  return true;
}

// AutoSize: the client area is the extent of the controls, and stays so.
void TForm::FitToControls() {
  int right = 0, bottom = 0;
  for (const TControl* control : controls_) {
    const RECT r = control->DesignRect();
    right = std::max(right, Scale(r.right));
    bottom = std::max(bottom, Scale(r.bottom));
  }
  RECT frame = {0, 0, right, bottom};
  AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
  fittedWidth_ = frame.right - frame.left;
  fittedHeight_ = frame.bottom - frame.top;
  SetWindowPos(handle_, nullptr, 0, 0, fittedWidth_, fittedHeight_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::AlignControls() {
  RECT client;
  GetClientRect(handle_, &client);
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
  if (Application.MainForm() == this) {
    Application.Terminate();
  } else if (action == caMinimize) {
    ShowWindow(handle_, SW_MINIMIZE);
  } else {
    ShowWindow(handle_, SW_HIDE);
  }
}

void TForm::DefaultHandler(TMessage& message) {
  message.Result = DefWindowProcA(handle_, message.Msg, message.WParam, message.LParam);
}

LRESULT CALLBACK TForm::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* form = static_cast<TForm*>(create->lpCreateParams);
    form->handle_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!form) return DefWindowProcA(hwnd, message, wParam, lParam);
  return form->HandleMessage(message, wParam, lParam);
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (DispatchToHandler(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_COMMAND:
      if (TControl::ForwardCommand(handle_, wParam, lParam)) return 0;
      break;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_CTLCOLORSTATIC:
      return TControl::ControlColor(reinterpret_cast<HDC>(wParam));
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
    case WM_NCDESTROY: {
      HWND hwnd = handle_;
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      handle_ = nullptr;
      return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcA(handle_, message, wParam, lParam);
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
  if (focus && IsChild(handle_, focus)) lastFocus_ = focus;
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
  for (TTimer* timer : timers_) {
    if (timer->Id() == id) {
      timer->Tick();
      return;
    }
  }
}

// The minimise box of the main form minimises the application window, which takes the form
// with it and keeps the one taskbar button.
bool TForm::OnSysCommand(WPARAM command) {
  if ((command & 0xFFF0) == SC_MINIMIZE && Application.MainForm() == this) {
    ShowWindow(Application.Handle(), SW_MINIMIZE);
    return true;
  }
  return false;
}

void TForm::OnWindowPosChanging(WINDOWPOS& pos) {
  if (!autoSize_ || fittedWidth_ == 0 || (pos.flags & SWP_NOSIZE)) return;
  if (IsIconic(handle_) || IsZoomed(handle_)) return;
  pos.cx = fittedWidth_;
  pos.cy = fittedHeight_;
}

}  // namespace fw
