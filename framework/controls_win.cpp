#include "framework/controls_win.h"

namespace fw {

// ---------------------------------------------------------------------------------------------
// TControl

// The window goes while this object still answers its messages (a group box takes its
// children's windows with it).
TControl::~TControl() {
  // The window may already have gone with its parent's. FromHandle then yields null, or another
  // pointer if the handle was reused, and nothing is destroyed twice.
  if (handle_ && FromHandle(handle_) == this) DestroyWindow(handle_);
}

RECT TControl::DesignRect() const {
  RECT r = {bounds_.left, bounds_.top, bounds_.left + bounds_.width, bounds_.top + bounds_.height};
  return r;
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  // Without a window the flag is enough: CreateHandle turns it into WS_DISABLED.
  if (handle_) EnableWindow(handle_, enabled ? TRUE : FALSE);
}

bool TControl::SetProperty(PropertyReader& r) {
  if (int* field = bounds_.Field(r)) return r.Int(*field);
  if (r.Is("Caption")) return r.Text(caption_);
  if (r.Is("TabOrder")) return r.Int(tabOrder_);
  if (r.Is("Enabled")) return r.Bool(enabled_);
  if (r.Is("Visible")) return r.Bool(visible_);
  if (r.Is("Align")) return r.Choice(align_, {{"alNone", alNone}, {"alBottom", alBottom}}, "alNone or alBottom");
  return r.Unknown();
}

TControl* TControl::FirstTabControl() {
  // A group box overrides this to answer with a control inside it.
  return TakesFocus() && enabled_ && visible_ ? this : nullptr;
}

namespace {

// Stable, for the handful of controls of one parent.
std::vector<TControl*> InTabOrder(const std::vector<TControl*>& controls) {
  std::vector<TControl*> ordered(controls);
  for (size_t i = 1; i < ordered.size(); ++i) {
    TControl* control = ordered[i];
    size_t j = i;
    // The strict comparison keeps controls with equal TabOrder in their description order.
    for (; j > 0 && ordered[j - 1]->TabOrder() > control->TabOrder(); --j) ordered[j] = ordered[j - 1];
    ordered[j] = control;
  }
  return ordered;
}

}  // namespace

bool TControl::CreateHandles(const std::vector<TControl*>& controls, HWND parent, TFormHost& host,
                             std::string& error) {
  // Dialog navigation follows the order in which sibling windows were created, so creating them in
  // tab order is what makes Tab follow TabOrder. The first failure stops the loop with error
  // filled in; windows made before it stay.
  for (TControl* control : InTabOrder(controls)) {
    if (!control->CreateHandle(parent, host, error)) return false;
  }
  return true;
}

TControl* TControl::FirstTabControlOf(const std::vector<TControl*>& controls) {
  for (TControl* control : InTabOrder(controls)) {
    // Descends into group boxes, so a box without a usable control is passed over for the next
    // sibling.
    if (TControl* first = control->FirstTabControl()) return first;
  }
  return nullptr;
}

bool TControl::CreateHandle(HWND parent, TFormHost& host, std::string& error) {
  DWORD style = WS_CHILD | Style();
  if (visible_) style |= WS_VISIBLE;
  if (!enabled_) style |= WS_DISABLED;
  if (TakesFocus()) style |= WS_TABSTOP;
  const int id = host.NextId();
  handle_ = CreateWindowExA(ExStyle(), WindowClass(), caption_.c_str(), style, host.Scale(bounds_.left),
                            host.Scale(bounds_.top), host.Scale(bounds_.width), host.Scale(bounds_.height), parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  if (!handle_) {
    error = "cannot create the window of " + Name() + " (" + WindowClass() + ")";
    return false;
  }
  SetWindowLongPtrA(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (UsesFormFont()) SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(host.Font()), FALSE);
  HandleCreated();
  return CreateHandles(children_, handle_, host, error);
}

TControl* TControl::FromHandle(HWND hwnd) {
  return reinterpret_cast<TControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// Windows sends a control's notifications and colour requests to its parent; this gives them back
// to the control. False means the message was not handled and the caller goes on with its own
// processing.
bool TControl::Reflect(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // The WM_CTLCOLOR messages have consecutive numbers, from the message box to the static control.
  const bool colour = message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
  if (message != WM_COMMAND && !colour) return false;
  // Menus and accelerators send WM_COMMAND without a window.
  HWND child = reinterpret_cast<HWND>(lParam);
  if (!child || GetParent(child) != parent) return false;
  TControl* control = FromHandle(child);
  // Both directions must agree: the window names the object and the object still names the window.
  if (!control || control->handle_ != child) return false;
  return control->Reflected(message, wParam, result);
}

bool TControl::Reflected(UINT message, WPARAM wParam, LRESULT& result) {
  if (message != WM_COMMAND) return false;
  // The high word of wParam holds the notification code, the low word the control's identifier.
  Command(HIWORD(wParam));
  result = 0;
  return true;
}

void TControl::Subclass() {
  // The replaced procedure is kept because CallOriginal needs it for whatever SubclassProc does
  // not handle itself.
  original_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TControl::StaticSubclassProc)));
}

LRESULT CALLBACK TControl::StaticSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TControl* control = FromHandle(hwnd);
  // Reached once the link is cleared, or if it was never set.
  if (!control) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // Whatever the subclass did, the control's own procedure cleans up last.
    const LRESULT result = control->CallOriginal(message, wParam, lParam);
    // WM_NCDESTROY is the last message of a window. The links are cut only after CallOriginal,
    // which still uses handle_; from then on the object behaves as if it had no window.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    control->handle_ = nullptr;
    return result;
  }
  return control->SubclassProc(message, wParam, lParam);
}

LRESULT TControl::SubclassProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CallOriginal(message, wParam, lParam);
}

LRESULT TControl::CallOriginal(UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(original_, handle_, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// TLabel

bool TLabel::Reflected(UINT message, WPARAM wParam, LRESULT& result) {
  // A static control asks its parent for colours with this message, and Reflect brings it here.
  // The returned brush fills the background, while SetBkColor covers the cells behind the letters.
  // System colour brushes belong to Windows and must not be deleted.
  if (message != WM_CTLCOLORSTATIC) return false;
  HDC dc = reinterpret_cast<HDC>(wParam);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  return true;
}

bool TLabel::SetProperty(PropertyReader& r) {
  // The design size is kept either way; AutoSize False matters for trailing spaces.
  if (r.Is("AutoSize")) {
    bool autoSize = true;
    // Read into a local only to check the value, which is then dropped.
    return r.Bool(autoSize);
  }
  return TControl::SetProperty(r);
}

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* owner) : TControl(owner) {}

void TButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (Handle()) SetWindowTextA(Handle(), caption_.c_str());
}

void TButton::Command(WORD code) {
  // Other button notifications are ignored.
  if (code == BN_CLICKED) OnClick(this);
}

bool TButton::SetProperty(PropertyReader& r) {
  if (r.Is("OnClick")) return r.Notify(OnClick);
  return TControl::SetProperty(r);
}

// ---------------------------------------------------------------------------------------------
// TEdit

TEdit::TEdit(TComponent* owner) : TControl(owner) {}

std::string TEdit::Text() const {
  // Before creation caption_ holds the text; afterwards the window does, since typing does not
  // update caption_.
  if (!Handle()) return caption_;
  const int length = GetWindowTextLengthA(Handle());
  // One more for the terminator GetWindowTextA writes. The length reported beforehand may exceed
  // the real one, so the string is cut to what was copied.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(Handle(), &text[0], length + 1);
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return text;
}

void TEdit::SetText(const std::string& text) {
  caption_ = text;
  if (Handle()) SetWindowTextA(Handle(), caption_.c_str());
}

bool TEdit::SetProperty(PropertyReader& r) {
  if (r.Is("Text")) return r.Text(caption_);
  if (r.Is("MaxLength")) return r.Int(maxLength_);
  if (r.Is("OnKeyPress")) return r.KeyPress(OnKeyPress);
  // caption_ already serves as the edit's text, so a Caption property is refused instead of
  // overwriting it.
  if (r.Is("Caption")) return r.Unknown();
  return TControl::SetProperty(r);
}

void TEdit::HandleCreated() {
  // Limits what the user can enter, not what SetText puts in; 0 leaves the control's own default
  // limit.
  if (maxLength_ > 0) SendMessageA(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
  Subclass();
}

LRESULT TEdit::SubclassProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The handler gets the key by reference: it may replace it, or set it to 0 to swallow it.
  if (message == WM_CHAR && OnKeyPress) {
    char key = static_cast<char>(wParam);
    OnKeyPress(this, key);
    if (key == 0) return 0;
    // Through unsigned char, because a signed char would extend its sign: byte 0xB1 would become
    // -79 and then a huge WPARAM.
    wParam = static_cast<unsigned char>(key);
  }
  return CallOriginal(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// TGroupBox

bool TGroupBox::AddChild(TComponent& child) {
  TControl* control = child.AsControl();
  if (!control) return false;
  // The list feeds both window creation and the search for the first tab control, so a child must
  // be added before CreateHandle.
  children_.push_back(control);
  return true;
}

TControl* TGroupBox::FirstTabControl() { return FirstTabControlOf(children_); }

// Runs before the children's windows are created, so their messages to the box already pass
// through SubclassProc.
void TGroupBox::HandleCreated() { Subclass(); }

// The box is the parent of its controls, and paints the form colour behind them.
LRESULT TGroupBox::SubclassProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Children first: their clicks and colour requests arrive at the box, not at the form.
  if (Reflect(Handle(), message, wParam, lParam, result)) return result;
  if (message == WM_ERASEBKGND) {
    RECT client;
    GetClientRect(Handle(), &client);
    FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
    // Nonzero tells Windows the background is done.
    return 1;
  }
  return CallOriginal(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// TStatusBar

TStatusBar::TStatusBar(TComponent* owner) : TControl(owner) {}

const char* TStatusBar::WindowClass() const { return STATUSCLASSNAMEA; }

bool TStatusBar::SetProperty(PropertyReader& r) {
  if (r.Is("Panels")) return ReadPanels(r);
  // Expect accepts just the one value this bar is built for; a description asking for another
  // fails to load.
  if (r.Is("SimplePanel")) return r.Expect("False");
  if (r.Is("SizeGrip")) return r.Expect("True");
  if (r.Is("UseSystemFont")) return r.Expect("True");
  return TControl::SetProperty(r);
}

bool TStatusBar::ReadPanels(PropertyReader& r) {
  const std::vector<DescriptionItem>* items = nullptr;
  if (!r.Collection(items)) return false;
  // Sized once up front; a later Panels property would replace the whole list.
  panels_.assign(items->size(), TStatusPanel());
  for (size_t i = 0; i < items->size(); ++i) {
    TStatusPanel& panel = panels_[i];
    // The back pointer and index let SetText on a panel update its own part of the bar.
    panel.bar_ = this;
    panel.index_ = static_cast<int>(i);
    for (const DescriptionProperty& property : (*items)[i].properties) {
      // Each panel property gets its own reader, sharing the form's handlers.
      PropertyReader pr(r.Handlers(), property);
      bool ok;
      if (pr.Is("Width")) {
        ok = pr.Int(panel.width_);
      } else if (pr.Is("Text")) {
        ok = pr.Text(panel.text_);
      } else if (pr.Is("Alignment")) {
        ok = pr.Choice(panel.alignment_,
                       {{"taLeftJustify", taLeftJustify}, {"taCenter", taCenter}, {"taRightJustify", taRightJustify}},
                       "taLeftJustify, taCenter or taRightJustify");
      } else if (pr.Is("BiDiMode")) {
        ok = pr.Expect("bdLeftToRight");
      } else if (pr.Is("ParentBiDiMode")) {
        bool parent = false;
        ok = pr.Bool(parent);
      } else {
        ok = pr.Unknown();
      }
      // The reason sits in the inner reader, so it is handed to the outer one, which the caller
      // asks.
      if (!ok) return r.FailWith(pr.Error());
    }
  }
  return true;
}

void TStatusBar::HandleCreated() {
  // The parts must exist before text can be sent to them by index.
  ApplyParts();
  for (const TStatusPanel& panel : panels_) ApplyText(panel);
}

// The last panel spans the rest of the bar.
void TStatusBar::ApplyParts() {
  if (panels_.empty()) return;
  std::vector<int> rightEdges;
  int right = 0;
  for (size_t i = 0; i < panels_.size(); ++i) {
    right += panels_[i].width_;
    // Edges are running sums, and -1 means up to the bar's right end: widths 50, 60, 70 give 50,
    // 110, -1.
    rightEdges.push_back(i + 1 == panels_.size() ? -1 : right);
  }
  SendMessageA(Handle(), SB_SETPARTS, rightEdges.size(), reinterpret_cast<LPARAM>(rightEdges.data()));
}

// The control centres what follows one tab and right-aligns what follows two.
void TStatusBar::ApplyText(const TStatusPanel& panel) {
  // The text stays in the panel, and HandleCreated sends it later.
  if (!Handle()) return;
  std::string shown;
  if (panel.alignment_ == taCenter) shown = "\t";
  if (panel.alignment_ == taRightJustify) shown = "\t\t";
  shown += panel.text_;
  SendMessageA(Handle(), SB_SETTEXTA, static_cast<WPARAM>(panel.index_), reinterpret_cast<LPARAM>(shown.c_str()));
}

void TStatusBar::TStatusPanel::SetText(const std::string& text) {
  text_ = text;
  // A panel not set up by ReadPanels may have no bar and just keeps its text.
  if (bar_) bar_->ApplyText(*this);
}

}  // namespace fw
