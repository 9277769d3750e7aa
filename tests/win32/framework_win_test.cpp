// The framework against real windows, under Wine: forms built from descriptions compiled into
// this program (forms.rc), messages reflected to controls, timers, the window base, the reasons a
// description is refused, the message dialog's layout, and one copy per session (threads of this
// process standing in for the starts), the user's own string values, and the tray icon against a
// stand-in shell that refuses as one that is not ready does, and the timer that wakes the computer.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/local_time_win.h"
#include "framework/application_win.h"
#include "framework/controls_win.h"
#include "framework/dialogs_win.h"
#include "framework/form_binding_win.h"
#include "framework/forms_win.h"
#include "framework/instance_win.h"
#include "framework/menus_win.h"
#include "framework/registry_values_win.h"
#include "framework/timer_win.h"
#include "framework/tray_icon_win.h"
#include "framework/user_settings_win.h"
#include "framework/wake_timer_win.h"
#include "framework/window_win.h"

namespace {

// Only a hang reaches this, however loaded the machine.
const DWORD kHangMs = 120000;

// Runs the thread's messages until cond holds or timeoutMs has passed.
template <class Cond>
bool Pump(Cond cond, DWORD timeoutMs) {
  // The elapsed time is an unsigned difference, so it stays right even when the tick counter wraps
  // round to zero during the wait.
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // Tested after the queue has been emptied and before the time limit, so cond is looked at at
    // least once, and success wins over a limit reached in the same round. A cond that is never
    // true turns Pump into a timed wait that still serves messages.
    if (cond()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(5);
  }
}

// Stands in for the application: it offers no window or icons, and it collects reported exceptions
// in errors instead of showing them, so that a test can check that there were none.
class FakeOwner : public fw::TFormOwner {
 public:
  HWND OwnerWindow() const override { return nullptr; }
  HICON Icon() const override { return nullptr; }
  HICON SmallIcon() const override { return nullptr; }
  bool IsMainForm(const fw::TForm&) const override { return false; }
  void Terminate() override {}
  void ShowException(const std::string& message) override { errors.push_back(message); }
  std::vector<std::string> errors;
};

// The constructor ties names in the description to pointers and handlers before Load reads it. As
// the binding tests below show, an object without a field and a field without an object are both
// refused, so a change here needs the matching change in the description.
class TTestForm : public fw::TForm {
 public:
  fw::TGroupBox* Box = nullptr;
  fw::TLabel* Caption1 = nullptr;
  fw::TButton* Inner = nullptr;
  fw::TButton* Outer = nullptr;
  fw::TTimer* Tick = nullptr;

  TTestForm() : fw::TForm(nullptr, "TTestForm") {
    Field("Box", Box);
    Field("Caption1", Caption1);
    Field("Inner", Inner);
    Field("Outer", Outer);
    Field("Tick", Tick);
    Handler("FormCreate", &TTestForm::FormCreate);
    Handler("InnerClick", &TTestForm::InnerClick);
    Handler("OuterClick", &TTestForm::OuterClick);
    Handler("TickTimer", &TTestForm::TickTimer);
  }

  // Counts instead of setting a flag, so that a second run of the handler would be noticed.
  void FormCreate(fw::TObject*) { ++created; }
  // Keeps the sender, since the tests check which component a handler is told about as well as
  // that it ran.
  void InnerClick(fw::TObject* sender) { clicked.push_back(sender); }
  void OuterClick(fw::TObject* sender) { clicked.push_back(sender); }
  void TickTimer(fw::TObject* sender) { ticks.push_back(sender); }

  int created = 0;
  std::vector<fw::TObject*> clicked;
  std::vector<fw::TObject*> ticks;
};

// Loads a fresh form for each test. The owner is declared before the form and is therefore
// destroyed after it, so the form never outlives the owner it was loaded with.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
    // form's components without checking that it loaded.
    ASSERT_TRUE(form.Load(owner, error)) << error;
  }
  FakeOwner owner;
  TTestForm form;
};

TEST_F(FormTest, BuildsTheDescribedComponentsAndRunsOnCreate) {
  EXPECT_EQ(form.created, 1);
  ASSERT_TRUE(form.Box && form.Caption1 && form.Inner && form.Outer && form.Tick);
  EXPECT_EQ(GetParent(form.Inner->Handle()), form.Box->Handle());
  EXPECT_EQ(GetParent(form.Outer->Handle()), form.Handle());
  RECT client;
  GetClientRect(form.Handle(), &client);
  EXPECT_EQ(client.right, 120);  // AutoSize: the extent of the controls
  EXPECT_EQ(client.bottom, 113);
  // Each where its Left, Top, Width and Height put it (96 dpi here, as designed).
  RECT frame;
  GetWindowRect(form.Handle(), &frame);
  EXPECT_EQ(frame.left, 40);
  EXPECT_EQ(frame.top, 30);
  RECT inner;
  GetWindowRect(form.Inner->Handle(), &inner);
  MapWindowPoints(HWND_DESKTOP, form.Box->Handle(), reinterpret_cast<POINT*>(&inner), 2);
  EXPECT_EQ(inner.left, 8);
  EXPECT_EQ(inner.top, 40);
  EXPECT_EQ(inner.right - inner.left, 60);
  EXPECT_EQ(inner.bottom - inner.top, 25);
}

TEST_F(FormTest, AClickReachesTheButtonThroughItsParent) {
  // The button notifies its parent, the form or the group box, which hands it back.
  SendMessageA(form.Outer->Handle(), BM_CLICK, 0, 0);
  // SendMessage returns after the click has been handled, so no pumping is needed before the
  // check.
  SendMessageA(form.Inner->Handle(), BM_CLICK, 0, 0);
  // The sender must be the button itself, not the window that received the notification.
  EXPECT_EQ(form.clicked, (std::vector<fw::TObject*>{form.Outer, form.Inner}));
}

TEST_F(FormTest, NotificationsFromWindowsNotOursAreLeftAlone) {
  // A child the framework did not make, and one of ours claimed by a window that is not its parent.
  HWND stranger = CreateWindowExA(0, "BUTTON", "x", WS_CHILD, 0, 0, 10, 10, form.Handle(), nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(stranger);
  // The notification carries the control's handle in lParam. This one is a real child of the form
  // but has no framework object behind it.
  SendMessageA(form.Handle(), WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(stranger));
  // Inner's parent is the group box, so the same notification sent to the form must not count as a
  // click, though the handle belongs to a framework button.
  SendMessageA(form.Handle(), WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(form.Inner->Handle()));
  SendMessageA(form.Handle(), WM_COMMAND, MAKEWPARAM(1, 0), 0);  // as a menu sends it
  EXPECT_TRUE(form.clicked.empty());
  DestroyWindow(stranger);
}

// Waiting for two ticks shows that the timer repeats. After it is disabled, the count is taken
// only once a short pump has let a queued tick through; then 200 ms more must add nothing.
TEST_F(FormTest, TheTimerTicksThroughTheFormsWindowUntilDisabled) {
  ASSERT_TRUE(form.Tick->SetEnabled(true));
  ASSERT_TRUE(Pump([&] { return form.ticks.size() >= 2; }, kHangMs));
  EXPECT_EQ(form.ticks.front(), form.Tick);
  form.Tick->SetEnabled(false);
  Pump([] { return false; }, 10);  // a tick already queued may still come
  const size_t ticks = form.ticks.size();
  Pump([] { return false; }, 200);
  EXPECT_EQ(form.ticks.size(), ticks);
  // An exception in a handler would be collected by the owner, not thrown into the test, so it has
  // to be looked for here.
  EXPECT_TRUE(owner.errors.empty());
}

// The application's main form, keeping each end of the session it is told of.
class TEndingForm : public TTestForm {
 public:
  explicit TEndingForm(fw::TComponent*) { Message(WM_ENDSESSION, &TEndingForm::EndSession); }
  void EndSession(fw::TMessage& message) {
    ended.push_back(message.LParam);
    message.Result = 0;
  }
  std::vector<LPARAM> ended;
};

// Windows tells each top-level window of the program in turn, Wine from another process: had the
// loop ended at the application window's, the main form would never hear of it.
TEST(Application, TheMainFormHearsOfTheSessionsEndToldToTheApplicationWindow) {
  fw::TApplication application;
  application.Initialize();
  TEndingForm* form = nullptr;
  application.CreateForm(form);
  ASSERT_TRUE(form && application.MainForm() == form);
  MSG msg;
  SendMessageA(application.Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_TRUE(form->ended.empty()) << "a session that goes on ends nothing";
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  SendMessageA(application.Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(std::vector<LPARAM>{static_cast<LPARAM>(ENDSESSION_LOGOFF)}, form->ended);
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "and then the loop ends";
}

// A control whose window class does not exist.
class TNowhere : public fw::TControl {
 public:
  static constexpr const char* ClassName = "TNowhere";
  explicit TNowhere(fw::TComponent* owner) : fw::TControl(owner) {}

 protected:
  // No class of this name is registered in this program, so creating the window fails while the
  // object itself can be built.
  const char* WindowClass() const override { return "VeldraneNoSuchClass"; }
};

// Holds an ordinary button beside the impossible control, so the error has to pick out the right
// one of two.
class TBrokenForm : public fw::TForm {
 public:
  fw::TButton* Fine = nullptr;
  TNowhere* Nowhere1 = nullptr;
  TBrokenForm() : fw::TForm(nullptr, "TBrokenForm") {
    Field("Fine", Fine);
    Field("Nowhere1", Nowhere1);
  }
};

// The message must give the component's name and, in brackets, the window class that could not be
// used.
TEST(FormLoad, AControlWhoseWindowCannotBeMadeIsNamed) {
  FakeOwner owner;
  TBrokenForm form;
  std::string error;
  EXPECT_FALSE(form.Load(owner, error));
  EXPECT_EQ(error, "cannot create the window of Nowhere1 (VeldraneNoSuchClass)");
}

// ---------------------------------------------------------------------------------------------
// The binding of a description to a class, without windows.

class Holder : public fw::TComponent {
 public:
  Holder() : fw::TComponent(nullptr) {}
  // Accepts whatever is placed on it, so the refusal in the last binding case can only come from
  // the popup menu.
  bool AddChild(fw::TComponent&) override { return true; }
};

class Receiver : public fw::TObject {
 public:
  void Click(fw::TObject*) {}
  // The additional char& makes this a handler of another kind: the name is known to the binding,
  // but OnClick must still refuse it.
  void Key(fw::TObject*, char&) {}
};

// The description is matched against two fields, a TButton B and a TPopupMenu M, and the handlers
// Click and Key.
struct BindingCase {
  const char* description;
  const char* error;  // empty: accepted
};

TEST(FormBinding, RefusesADescriptionThatDoesNotFitTheClass) {
  const BindingCase cases[] = {
      {"object F: TX\n object B: TButton\n  OnClick = Click\n end\n object M: TPopupMenu\n end\nend", ""},
      {"object F: TX\n object B: TButton\n end\n object M: TPopupMenu\n end\n object Extra: TButton\n end\nend",
       "line 6: TX has no field Extra"},
      {"object F: TX\n object B: TLabel\n end\n object M: TPopupMenu\n end\nend", "line 2: B is a TButton, not a TLabel"},
      {"object F: TX\n object B: TButton\n end\n object B: TButton\n end\nend", "line 4: B appears twice"},
      {"object F: TX\n object B: TButton\n end\nend", "TPopupMenu M is missing from the description"},
      {"object F: TX\n object B: TButton\n  OnClick = Nope\n end\nend",
       "line 3: OnClick must be a handler (Sender) of the form (B)"},
      {"object F: TX\n object B: TButton\n  OnClick = Key\n end\nend",
       "line 3: OnClick must be a handler (Sender) of the form (B)"},
      {"object F: TX\n object B: TButton\n  Colour = 1\n end\nend", "line 3: unknown property Colour (B)"},
      {"object F: TX\n object M: TPopupMenu\n  object B: TButton\n  end\n end\nend", "line 3: B cannot be placed in M"},
  };
  for (const BindingCase& c : cases) {
    fw::DescriptionObject root;
    fw::DescriptionError parseError;
    // Each description must parse, so an error further down comes from the binding and not from
    // the syntax.
    ASSERT_TRUE(fw::ParseFormDescription(c.description, root, parseError)) << parseError.message;
    // Everything is made anew for each case, so no pointer or component is left from the one
    // before. The components are declared last of the objects that refer to each other, and so are
    // destroyed before the form and the binding.
    Receiver receiver;
    fw::TButton* button = nullptr;
    fw::TPopupMenu* menu = nullptr;
    fw::TFormBinding binding(receiver, "TX");
    binding.Field("B", button);
    binding.Field("M", menu);
    binding.Handler("Click", &Receiver::Click);
    binding.Handler("Key", &Receiver::Key);
    Holder form;
    std::vector<std::unique_ptr<fw::TComponent>> components;
    std::string error;
    const bool read = binding.Read(root, form, components, error);
    EXPECT_EQ(read, *c.error == '\0') << c.description;
    // Also checked for an accepted description, where the error must stay empty.
    EXPECT_EQ(error, c.error) << c.description;
  }
}

// ---------------------------------------------------------------------------------------------
// The window base.

class Recorder : public fw::TWindow {
 public:
  // Create sends messages before it returns, so they reach HandleMessage while this constructor is
  // still running. That works because the members are initialized before the body starts, and
  // because the override is already in force there.
  Recorder() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Procedure();
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VeldraneRecorder";
    RegisterClassExA(&wc);
    created = Create(0, "VeldraneRecorder", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr);
  }
  // The window has to go while this class still exists: from the base destructor, the last
  // messages could no longer reach the override or the lists.
  ~Recorder() override { DestroyHandle(); }
  using fw::TWindow::DestroyHandle;

  // Notes the message and the handle before passing the message on, so each entry shows the
  // object's state on arrival.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    messages.push_back(message);
    handleSeen.push_back(Handle());
    return DefaultProcedure(message, wParam, lParam);
  }

  HWND created = nullptr;
  std::vector<UINT> messages;
  std::vector<HWND> handleSeen;
};

TEST(WindowBase, TheObjectHasItsWindowFromTheFirstMessageToTheLast) {
  Recorder window;
  ASSERT_TRUE(window.created);
  EXPECT_EQ(window.Handle(), window.created);
  ASSERT_FALSE(window.messages.empty());
  // For an overlapped window Windows sends WM_GETMINMAXINFO even before WM_NCCREATE, yet the list
  // must begin with WM_NCCREATE, so that earlier message is not to reach the object.
  EXPECT_EQ(window.messages.front(), static_cast<UINT>(WM_NCCREATE));
  // Covers the messages sent while Create had not yet returned: Handle() must be set already by
  // then.
  for (HWND seen : window.handleSeen) EXPECT_EQ(seen, window.created);
  // Destroyed here and not by the destructor, so that the end can be examined. The destructor then
  // calls DestroyHandle again with no window left.
  window.DestroyHandle();
  EXPECT_EQ(window.messages.back(), static_cast<UINT>(WM_NCDESTROY));
  EXPECT_EQ(window.Handle(), nullptr);
  EXPECT_FALSE(IsWindow(window.created));
}

// ---------------------------------------------------------------------------------------------
// The message dialog's layout, looked at from a timer that runs in its modal loop.

struct MessageLayout {
  bool found = false;
  RECT text = {}, button = {}, dialog = {};
  LONG textStyle = 0, buttonStyle = 0, dialogStyle = 0;
  int lineHeight = 0;
  int widestLine = 0;  // the widest line of the text, measured alone in the dialog's font
};

// Shared through globals because a timer procedure has no parameter for data of the caller's own.
MessageLayout layout;
std::string shownText;

// "#32770" is the class Windows gives to dialog windows. Returning FALSE ends the enumeration at
// the first visible one; TRUE goes on to the next window.
BOOL CALLBACK FindDialog(HWND w, LPARAM lParam) {
  char cls[16] = "";
  GetClassNameA(w, cls, sizeof cls);
  if (std::string(cls) != "#32770" || !IsWindowVisible(w)) return TRUE;
  *reinterpret_cast<HWND*>(lParam) = w;
  return FALSE;
}

void CALLBACK LookAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;
  KillTimer(nullptr, timer);
  HWND text = FindWindowExA(dialog, nullptr, "Static", nullptr);
  HWND button = GetDlgItem(dialog, IDOK);
  layout.found = text && button;
  layout.textStyle = GetWindowLongA(text, GWL_STYLE);
  layout.buttonStyle = GetWindowLongA(button, GWL_STYLE);
  layout.dialogStyle = GetWindowLongA(dialog, GWL_STYLE);
  GetWindowRect(dialog, &layout.dialog);
  GetWindowRect(text, &layout.text);
  GetWindowRect(button, &layout.button);
  HDC dc = GetDC(text);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(text, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  layout.lineHeight = metrics.tmHeight;
  size_t start = 0;
  for (;;) {
    const size_t end = shownText.find("\r\n", start);
    const std::string line = shownText.substr(start, end == std::string::npos ? std::string::npos : end - start);
    SIZE size = {};
    GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &size);
    if (size.cx > layout.widestLine) layout.widestLine = size.cx;
    if (end == std::string::npos) break;
    start = end + 2;
  }
  SelectObject(dc, old);
  ReleaseDC(text, dc);
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

// The order matters: the old result is cleared and the text stored before the timer is set, since
// ShowMessage returns only after the dialog has closed, and LookAndClose has filled layout by
// then.
MessageLayout Show(const std::string& text) {
  layout = MessageLayout();
  shownText = text;
  // Without a window the id passed in is ignored and the system picks one, which is why
  // LookAndClose kills the timer by the id it receives.
  SetTimer(nullptr, 0, 50, LookAndClose);
  fw::ShowMessage(text);
  return layout;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

TEST(ShowMessage, EachLineOfTheTextOnALineOfItsOwn) {
  struct Case {
    const char* text;
    int lines;
  };
  const Case cases[] = {{"One line, as the about message is.", 1},
                        {"The first line\r\n\r\nthe third, the longest line of them all\r\nthe last", 4}};
  for (const Case& c : cases) {
    const MessageLayout m = Show(c.text);
    ASSERT_TRUE(m.found) << c.text;
    // The second text has four lines, the empty one included, so its control must be exactly four
    // line heights tall; a wrapped or swallowed line changes that.
    EXPECT_EQ(Height(m.text), c.lines * m.lineHeight) << c.text;
    EXPECT_EQ(Width(m.text), m.widestLine) << c.text;
    EXPECT_GE(m.button.top, m.text.bottom) << c.text;
    EXPECT_LE(m.button.bottom, m.dialog.bottom) << c.text;
    // Halving whole numbers may lose half a pixel on either side, hence the tolerance of one.
    EXPECT_LE(std::abs((m.dialog.left + m.dialog.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2), 1) << c.text;
  }
}

// The styles of the dialog's template reach its windows: a visible text without prefixes, one
// visible default button that Tab reaches, a caption with the system menu.
TEST(ShowMessage, ItsTextAndButtonAreMadeWithTheTemplatesStyles) {
  const MessageLayout m = Show("One line, as the about message is.");
  ASSERT_TRUE(m.found);
  const LONG text = WS_CHILD | WS_VISIBLE | SS_NOPREFIX;
  const LONG button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP;
  EXPECT_EQ(m.textStyle & text, text);
  EXPECT_EQ(m.textStyle & SS_TYPEMASK, SS_LEFT);
  EXPECT_EQ(m.buttonStyle & button, button);
  EXPECT_EQ(m.buttonStyle & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(m.dialogStyle & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
}

TEST(ShowMessage, ALineWiderThanAMessageBoxGrowsIsWrappedAtAWord) {
  std::string words;
  while (words.size() < 400) words += "backup ";
  const MessageLayout m = Show(words);
  ASSERT_TRUE(m.found);
  // The limit is five eighths of the screen's width: 640 pixels on a screen 1024 wide. The 58
  // words, 406 characters, are meant to exceed it as one line.
  EXPECT_LE(Width(m.text), GetSystemMetrics(SM_CXSCREEN) * 5 / 8);
  EXPECT_GE(Height(m.text), 2 * m.lineHeight);
  // A remainder would mean that a line is cut off or that spare space was added.
  EXPECT_EQ(Height(m.text) % m.lineHeight, 0);
}

// ---------------------------------------------------------------------------------------------
// One copy per session. The names carry this process's id, so that runs never meet.

std::string InstanceName(const char* test) {
  char name[96];
  std::snprintf(name, sizeof name, "VeldraneTest.%lu.%s", GetCurrentProcessId(), test);
  return name;
}

// A thread of its own for body; the handle is waited for and closed by Join.
class Thread {
 public:
  // The body is stored before the thread is created, because the thread may start at once. It is
  // given this object's address, so the object must stay where it is until the thread has ended.
  explicit Thread(std::function<void()> body) : body_(std::move(body)) {
    handle_ = CreateThread(nullptr, 0, &Run, this, 0, nullptr);
  }
  // Waits for the thread, so locals that the body captured by reference stay alive as long as they
  // are declared before the Thread.
  ~Thread() { Join(); }
  // Blocks without serving messages. If the thread needs an answer from a window of the calling
  // thread, pump until Done first.
  void Join() {
    if (!handle_) return;
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    handle_ = nullptr;
  }
  bool Done() const { return !handle_ || WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }

 private:
  static DWORD WINAPI Run(void* self) {
    static_cast<Thread*>(self)->body_();
    return 0;
  }
  std::function<void()> body_;
  HANDLE handle_ = nullptr;
};

const char kCopyClass[] = "VeldraneTestCopy";
UINT copyRequest = 0;
int requestsAnswered = 0;

// The request number is zero until MakeCopyWindow has run, and zero is a message number of its
// own, WM_NULL, so it is excluded.
LRESULT CALLBACK CopyWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == copyRequest && copyRequest != 0) {
    ++requestsAnswered;
    return fw::TSingleInstance::ShownAnswer;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The running copy's window: of the class a later start looks for, answering its request.
HWND MakeCopyWindow(const std::string& name) {
  // Fetched before the window exists, so the window procedure can recognize the request from its
  // first message on.
  copyRequest = fw::TSingleInstance::RequestMessage(name.c_str());
  requestsAnswered = 0;
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = CopyWindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kCopyClass;
  RegisterClassExA(&wc);
  return CreateWindowExA(0, kCopyClass, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

// The second start runs on another thread while this one pumps: a message sent from another thread
// is handled only when the window's own thread looks for messages. Joining at once would leave the
// request unanswered.
TEST(SingleInstance, ALaterStartAsksTheRunningCopysWindowAndLeaves) {
  const std::string name = InstanceName("asks");
  fw::TSingleInstance running(name.c_str());
  ASSERT_EQ(running.ClaimOrShowRunning(kCopyClass), fw::TSingleInstance::Claim::First);
  HWND window = MakeCopyWindow(name);
  ASSERT_TRUE(window);

  // Starts with a value the test does not expect, so a start that never stored its result would
  // fail.
  fw::TSingleInstance::Claim later = fw::TSingleInstance::Claim::First;
  Thread start([&] {
    fw::TSingleInstance second(name.c_str());
    later = second.ClaimOrShowRunning(kCopyClass);
  });
  Pump([&] { return start.Done(); }, kHangMs);
  start.Join();
  EXPECT_EQ(later, fw::TSingleInstance::Claim::OtherShown);
  EXPECT_EQ(requestsAnswered, 1);
  DestroyWindow(window);
}

TEST(SingleInstance, ACopyThatEndsWithoutReleasingTheNameIsTakenOver) {
  const std::string name = InstanceName("abandoned");
  // The first copy's thread ends 300 ms after its claim and leaves the name abandoned; its object
  // outlives the later one, so that nothing releases the name on the later one's behalf.
  fw::TSingleInstance gone(name.c_str());
  HANDLE claimed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The event is set after the claim, so the later start cannot come first. Should the wait below
  // fail, the Thread's destructor still joins before gone is destroyed, because first is declared
  // after it.
  Thread first([&] {
    gone.ClaimOrShowRunning(kCopyClass);
    SetEvent(claimed);
    Sleep(300);
  });
  ASSERT_EQ(WaitForSingleObject(claimed, kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
  {
    const DWORD before = GetTickCount();
    fw::TSingleInstance later(name.c_str());
    EXPECT_EQ(later.ClaimOrShowRunning(kCopyClass), fw::TSingleInstance::Claim::First);
    // When the first ended, not after the whole wait for an answer (5 s), which only a stall of
    // more than 4.7 s beside the first thread's 300 ms could reach.
    EXPECT_LT(GetTickCount() - before, 5000u);
  }
  first.Join();
  CloseHandle(claimed);
}

TEST(SingleInstance, ANameHeldByAnotherKindOfObjectStartsNoCopy) {
  const std::string name = InstanceName("squatted");
  HANDLE squatter = CreateEventA(nullptr, TRUE, FALSE, ("Local\\" + name).c_str());
  ASSERT_TRUE(squatter);
  fw::TSingleInstance start(name.c_str());
  EXPECT_EQ(start.ClaimOrShowRunning(kCopyClass), fw::TSingleInstance::Claim::OtherNotAnswering);
  CloseHandle(squatter);
}

// --- the tray icon, against a shell that is not ready ---

// What the stand-in shell was asked, in order.
struct ShellCall {
  DWORD message;
  DWORD size;  // the record's cbSize
  UINT flags;
  std::string tip;   // NIF_TIP
  std::string info;  // NIF_INFO: the balloon's text
  bool answer;
};

// One icon at most, as the shell keeps them per window and id. An add is refused while
// refusedAdds lasts (made all the same if madeAnyway: the add that timed out); a second add of the
// icon that is there fails, and so does a change of an icon that is not.
struct StandInShell {
  int refusedAdds = 0;
  bool madeAnyway = false;
  bool iconThere = false;
  std::vector<ShellCall> calls;

  size_t Count(DWORD message) const {
    size_t n = 0;
    for (const ShellCall& c : calls) n += c.message == message;
    return n;
  }
  // The balloons the shell took, their texts in order.
  std::vector<std::string> Balloons() const {
    std::vector<std::string> shown;
    for (const ShellCall& c : calls) {
      if (c.message == NIM_MODIFY && (c.flags & NIF_INFO) && c.answer) shown.push_back(c.info);
    }
    return shown;
  }
  // The tip of the last call that took the icon (an add, or a change of the whole record).
  std::string TipTaken() const {
    std::string tip = "(none)";
    for (const ShellCall& c : calls) {
      if (c.answer && (c.flags & NIF_TIP)) tip = c.tip;
    }
    return tip;
  }
};
StandInShell* standInShell = nullptr;

BOOL WINAPI StandInNotify(DWORD message, PNOTIFYICONDATAA data) {
  StandInShell& shell = *standInShell;
  ShellCall call = {message, data->cbSize, data->uFlags, "", "", false};
  if (data->uFlags & NIF_TIP) call.tip = data->szTip;
  if ((data->uFlags & NIF_INFO) && data->cbSize >= 488) call.info = data->szInfo;
  if (message == NIM_ADD) {
    if (shell.refusedAdds > 0) {
      --shell.refusedAdds;
      if (shell.madeAnyway) shell.iconThere = true;
    } else if (!shell.iconThere) {
      shell.iconThere = call.answer = true;
    }
  } else if (message == NIM_MODIFY) {
    call.answer = shell.iconThere;
  } else if (message == NIM_DELETE) {
    call.answer = shell.iconThere;
    shell.iconThere = false;
  }
  shell.calls.push_back(call);
  return call.answer ? TRUE : FALSE;
}

class TrayIconTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    standInShell = &shell;
  }
  void TearDown() override { standInShell = nullptr; }

  fw::TTrayIconDataV1 Record(const char* tip) const {
    fw::TTrayIconDataV1 record = {};
    record.cbSize = sizeof record;
    record.hWnd = form.Handle();
    record.uID = 100;
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = WM_USER + 1;
    lstrcpynA(record.szTip, tip, sizeof record.szTip);
    return record;
  }
  // Whether the retry timer is still there: killing it succeeds only then.
  bool RetryTimerLeft() const { return KillTimer(form.Handle(), fw::TTrayIcon::kAddRetryTimerId) != FALSE; }

  StandInShell shell;
  fw::TTrayIcon icon{&StandInNotify};
};

TEST_F(TrayIconTest, AddsRefusedAtFirstAreRetriedUntilTakenWithTheLatestTipAndBalloon) {
  struct Case {
    const char* name;
    int refusedAdds;
    bool madeAnyway;
    size_t adds;  // NIM_ADD calls in all
  } const cases[] = {
      {"refused once", 1, false, 2},
      {"refused three times", 3, false, 4},
      // The retry's change finds the icon there: no second add, which would fail.
      {"timed out but made", 1, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell = StandInShell();
    shell.refusedAdds = c.refusedAdds;
    shell.madeAnyway = c.madeAnyway;
    fw::TTrayIcon tray(&StandInNotify);
    tray.Add(Record("Idle"));
    EXPECT_FALSE(tray.Added());
    EXPECT_FALSE(tray.SetTip("Tip while there is no icon"));
    EXPECT_FALSE(tray.ShowBalloon("Title", "an earlier balloon", fw::TBalloonIcon::Warning));
    EXPECT_FALSE(tray.ShowBalloon("Title", "the latest balloon", fw::TBalloonIcon::Error));
    EXPECT_TRUE(shell.Balloons().empty());
    // Ticks of the window's timer, through this thread's message loop.
    ASSERT_TRUE(Pump([&] { return tray.Added(); }, kHangMs));
    EXPECT_TRUE(shell.iconThere);
    EXPECT_EQ(shell.Count(NIM_ADD), c.adds);
    EXPECT_EQ(shell.TipTaken(), "Tip while there is no icon");
    EXPECT_EQ(shell.Balloons(), std::vector<std::string>{"the latest balloon"});
    for (const ShellCall& call : shell.calls) {
      EXPECT_EQ(call.size, (call.flags & NIF_INFO) ? 488u : 88u);
    }
    EXPECT_FALSE(RetryTimerLeft());
    // Taken: changes go to the icon at once.
    EXPECT_TRUE(tray.SetTip("After"));
    EXPECT_EQ(shell.calls.back().message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(shell.calls.back().tip, "After");
  }
}

TEST_F(TrayIconTest, AChangeThatFindsTheIconGoneAddsItAgain) {
  struct Case {
    const char* name;
    bool balloon;      // else a tip
    int refusedAdds;   // of the add again
  } const cases[] = {
      {"a tip", false, 0},
      {"a balloon", true, 0},
      {"a tip, the add again refused once", false, 1},
      {"a balloon, the add again refused once", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell = StandInShell();
    fw::TTrayIcon tray(&StandInNotify);
    tray.Add(Record("Idle"));
    ASSERT_TRUE(tray.Added());
    // Removed without a word to the program (a shell that restarted and did not announce it).
    shell.iconThere = false;
    shell.refusedAdds = c.refusedAdds;
    const bool shown = c.balloon ? tray.ShowBalloon("Title", "after the loss", fw::TBalloonIcon::Error)
                                 : tray.SetTip("Tip after the loss");
    EXPECT_EQ(shown, c.refusedAdds == 0);
    ASSERT_TRUE(Pump([&] { return tray.Added(); }, kHangMs));
    EXPECT_TRUE(shell.iconThere);
    EXPECT_EQ(shell.Count(NIM_ADD), static_cast<size_t>(2 + c.refusedAdds));
    if (c.balloon) {
      EXPECT_EQ(shell.Balloons(), std::vector<std::string>{"after the loss"});
      EXPECT_EQ(shell.TipTaken(), "Idle");
    } else {
      EXPECT_TRUE(shell.Balloons().empty());
      EXPECT_EQ(shell.TipTaken(), "Tip after the loss");
    }
    EXPECT_FALSE(RetryTimerLeft());
  }
}

TEST_F(TrayIconTest, ANewNotificationAreaGetsTheIconAgainWithItsCurrentTip) {
  struct Case {
    const char* name;
    int refusedAdds;
  } const cases[] = {{"taken at once", 0}, {"refused twice, then taken", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell = StandInShell();
    fw::TTrayIcon tray(&StandInNotify);
    tray.Add(Record("Idle"));
    ASSERT_TRUE(tray.SetTip("Current tip"));
    // The shell started anew: no icon of anyone's in it.
    shell.iconThere = false;
    shell.refusedAdds = c.refusedAdds;
    tray.ShellRestarted();
    EXPECT_EQ(tray.Added(), c.refusedAdds == 0);
    ASSERT_TRUE(Pump([&] { return tray.Added(); }, kHangMs));
    EXPECT_TRUE(shell.iconThere);
    EXPECT_EQ(shell.calls.back().message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(shell.TipTaken(), "Current tip");
    EXPECT_FALSE(RetryTimerLeft());
  }
}

TEST_F(TrayIconTest, ATipSetBeforeTheAddIsTheAddsAndADeleteEndsTheRetry) {
  icon.SetTip("Set before");
  shell.refusedAdds = 1;
  icon.Add(Record("Idle"));
  EXPECT_FALSE(icon.Added());
  icon.Delete(Record("Icon"));
  EXPECT_EQ(shell.calls.back().message, static_cast<DWORD>(NIM_DELETE));
  EXPECT_EQ(shell.calls.back().size, 88u);
  EXPECT_FALSE(RetryTimerLeft());
  EXPECT_FALSE(icon.ShowBalloon("Title", "after the end", fw::TBalloonIcon::Information));
  EXPECT_EQ(shell.Count(NIM_ADD), 1u);

  shell = StandInShell();
  fw::TTrayIcon tray(&StandInNotify);
  tray.SetTip("Set before");
  tray.Add(Record("Idle"));
  EXPECT_TRUE(tray.Added());
  EXPECT_EQ(shell.TipTaken(), "Set before");
}

// --- the user's own string values ---

#define SETTINGS_KEY "Software\\Veldrane\\FrameworkWinTest"

struct RawValue {
  const char* name;
  DWORD type;
  const char* bytes;
  DWORD size;  // 0: the text and its terminator
};

// Writes straight to the registry, because WriteString takes just a text and could not store the
// other types and lengths the test needs.
void PutRaw(const RawValue& v) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  // lstrlenA stops at the first zero byte, so a row with zeros inside its data must give its size.
  RegSetValueExA(key, v.name, 0, v.type, reinterpret_cast<const BYTE*>(v.bytes),
                 v.size ? v.size : static_cast<DWORD>(lstrlenA(v.bytes) + 1));
  RegCloseKey(key);
}

TEST(UserSettings, WritesAndReadsBackMakingTheKey) {
  RegDeleteKeyA(HKEY_CURRENT_USER, SETTINGS_KEY);
  const fw::TUserSettings settings(SETTINGS_KEY);
  // Filled beforehand to show that a failed read empties the buffer instead of leaving old text in
  // it.
  char value[33] = "unchanged";
  EXPECT_FALSE(settings.ReadString("Value", value, sizeof value));  // no key yet
  EXPECT_STREQ("", value);
  EXPECT_TRUE(settings.WriteString("Value", "2026-12-19 02:30 missed"));
  EXPECT_TRUE(settings.ReadString("Value", value, sizeof value));
  EXPECT_STREQ("2026-12-19 02:30 missed", value);
  EXPECT_TRUE(settings.WriteString("Value", "x"));
  // Two bytes are just enough for "x" and its terminator.
  EXPECT_TRUE(settings.ReadString("Value", value, 2));
  EXPECT_STREQ("x", value);
  RegDeleteKeyA(HKEY_CURRENT_USER, SETTINGS_KEY);
}

TEST(UserSettings, AValueOfAnotherTypeOrTooLongIsNoValue) {
  RegDeleteKeyA(HKEY_CURRENT_USER, SETTINGS_KEY);
  // Static storage starts out zeroed, so the byte after the 5000 letters is the terminator.
  static char huge[5001];
  for (int i = 0; i < 5000; ++i) huge[i] = 'a';
  // The buffer below holds 33 bytes: 32 letters and a terminator fit, 33 letters do not, whether
  // or not a terminator was stored with them. Text after an inner zero makes the value invalid
  // rather than shortened. A stored text without a terminator is still read, and gets one in the
  // buffer.
  const RawValue values[] = {
      {"Dword", REG_DWORD, "\x01\x00\x00\x00", 4},
      {"Binary", REG_BINARY, "2026-12-19 02:30 missed", 0},
      {"Expand", REG_EXPAND_SZ, "%TEMP%", 0},
      {"Multi", REG_MULTI_SZ, "a\0b\0", 5},
      {"TooLong", REG_SZ, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0},  // 33
      {"TooLongNoTerminator", REG_SZ, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 33},
      {"Huge", REG_SZ, huge, 0},
      {"AfterNul", REG_SZ, "ok\0more", 8},
      // Read as they are:
      {"Exact", REG_SZ, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0},  // 32
      {"NoTerminator", REG_SZ, "abc", 3},
      {"Empty", REG_SZ, "", 0},
  };
  // Runs parallel to values: eight refused rows, then three that are read. A null pointer means
  // that the read fails and leaves an empty string. The loop's count of 11 has to follow any
  // change to either list.
  const char* const expected[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "abc", ""};
  const fw::TUserSettings settings(SETTINGS_KEY);
  for (int i = 0; i < 11; ++i) {
    PutRaw(values[i]);
    char value[33] = "unchanged";
    const bool read = settings.ReadString(values[i].name, value, sizeof value);
    EXPECT_EQ(expected[i] != nullptr, read) << values[i].name;
    EXPECT_STREQ(expected[i] ? expected[i] : "", value) << values[i].name;
  }
  RegDeleteKeyA(HKEY_CURRENT_USER, SETTINGS_KEY);
}

base::LocalTime Local(int year, int month, int day, int hour, int minute) {
  base::LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  return t;
}

// "2027-03-28 01:30" of a FILETIME in UTC.
std::string UtcText(const FILETIME& utc) {
  SYSTEMTIME st;
  if (!FileTimeToSystemTime(&utc, &st)) return "?";
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute);
  return text;
}

// The test runs in Central European time (TZ=Europe/Berlin, tests/win32/CMakeLists.txt): UTC+1,
// UTC+2 from the last Sunday of March 02:00 to the last Sunday of October 03:00.
TEST(WakeTimer, ALocalMomentIsTheUtcOfItsOwnDate) {
  struct Row {
    base::LocalTime local;
    const char* utc;
  };
  const Row rows[] = {
      {Local(2027, 1, 3, 2, 29), "2027-01-03 01:29"},
      {Local(2027, 7, 3, 2, 29), "2027-07-03 00:29"},
      // The night the clocks go forward, either side of the change.
      {Local(2027, 3, 28, 1, 59), "2027-03-28 00:59"},
      {Local(2027, 3, 28, 3, 0), "2027-03-28 01:00"},
      // And back: after the hour that comes twice.
      {Local(2027, 10, 31, 4, 0), "2027-10-31 03:00"},
      {Local(2027, 10, 30, 23, 59), "2027-10-30 21:59"},
      {Local(2028, 1, 1, 0, 29), "2027-12-31 23:29"},
  };
  for (const Row& row : rows) {
    FILETIME utc = {};
    ASSERT_TRUE(fw::LocalToUtcFileTime(row.local, utc));
    EXPECT_EQ(row.utc, UtcText(utc)) << row.local.year << "-" << row.local.month << "-" << row.local.day << " "
                                     << row.local.hour << ":" << row.local.minute;
  }
}

// Wine takes a timer with resume and says it ignores the resume (it wakes nothing), as Windows
// says where the computer cannot be woken.
TEST(WakeTimer, IsSetAtTheLocalMomentWithResumeAndCancelled) {
  fw::TWakeTimer timer;
  EXPECT_EQ(nullptr, timer.Handle()) << "nothing is made before it is first set";
  SYSTEMTIME now;
  GetLocalTime(&now);
  FILETIME nowFile;
  ASSERT_TRUE(SystemTimeToFileTime(&now, &nowFile));
  auto localIn = [&](long long minutes) {
    ULARGE_INTEGER t;
    t.LowPart = nowFile.dwLowDateTime;
    t.HighPart = nowFile.dwHighDateTime;
    t.QuadPart += minutes * 60 * 10000000LL;
    FILETIME f = {t.LowPart, t.HighPart};
    SYSTEMTIME st;
    FileTimeToSystemTime(&f, &st);
    return base::FromSystemTime(st);
  };
  // A last error left over from before is never taken for the timer's answer.
  auto setAt = [&](long long minutes) {
    SetLastError(ERROR_NOT_SUPPORTED);
    DWORD error = 1;
    const fw::TWakeTimer::Result result = timer.SetAt(localIn(minutes), error);
    EXPECT_EQ(fw::ErrorTimerResumeIgnored, error);
    return result;
  };
  // An hour ahead in local time: not yet signalled.
  EXPECT_EQ(fw::TWakeTimer::Result::SetWithoutResume, setAt(60));
  ASSERT_NE(nullptr, timer.Handle());
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(timer.Handle(), 0));
  // A minute ago in local time: signalled at once (taken as UTC, or with the zone's offset the
  // wrong way, it would lie an hour or more ahead).
  EXPECT_EQ(fw::TWakeTimer::Result::SetWithoutResume, setAt(-1));
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(timer.Handle(), kHangMs));
  // Set again ahead, then cancelled: the same one timer, never signalled.
  const HANDLE first = timer.Handle();
  EXPECT_EQ(fw::TWakeTimer::Result::SetWithoutResume, setAt(2 * 60));
  EXPECT_EQ(first, timer.Handle());
  timer.Cancel();
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(timer.Handle(), 0));
}

// --- values of any key, read raw ---

#define VALUES_KEY "Software\\Veldrane\\FrameworkWinTest\\Values"

TEST(RegistryValues, EachIsReadAsStoredWholeOrNotAtAll) {
  RegDeleteKeyA(HKEY_CURRENT_USER, VALUES_KEY);
  static char tenThousand[10001];
  for (int i = 0; i < 10000; ++i) tenThousand[i] = static_cast<char>('0' + i % 10);
  // More than the reader takes.
  static char huge[70001];
  for (int i = 0; i < 70000; ++i) huge[i] = 'h';
  struct Case {
    const char* name;
    DWORD type;
    std::string bytes;  // as written
    std::string read;   // as read back
    bool tooLong;
  };
  const Case cases[] = {
      {"Time", REG_SZ, std::string("02:30\0", 6), std::string("02:30\0", 6), false},
      {"NoTerminator", REG_SZ, "02:30", "02:30", false},
      {"Empty", REG_SZ, std::string(), std::string(), false},
      {"Chinese", REG_SZ, std::string("\xc1\xbd\xb5\xe3\0", 5), std::string("\xc1\xbd\xb5\xe3\0", 5), false},
      {"TenThousand", REG_SZ, std::string(tenThousand, 10000) + '\0', std::string(tenThousand, 10000) + '\0', false},
      {"Huge", REG_SZ, std::string(huge, 70000) + '\0', std::string(), true},
      {"Dword", REG_DWORD, std::string("\x01\0\0\0", 4), std::string("\x01\0\0\0", 4), false},
      {"Short", REG_DWORD, std::string("\x01\0", 2), std::string("\x01\0", 2), false},
      {"Binary", REG_BINARY, std::string("\0\xff", 2), std::string("\0\xff", 2), false},
  };
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, VALUES_KEY, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                                           nullptr, &key, nullptr));
  for (const Case& c : cases) {
    RegSetValueExA(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.bytes.data()),
                   static_cast<DWORD>(c.bytes.size()));
  }
  RegCloseKey(key);

  const std::size_t count = sizeof cases / sizeof cases[0];
  const char* names[count + 1];
  for (std::size_t i = 0; i < count; ++i) names[i] = cases[i].name;
  names[count] = "Missing";
  fw::TRegistryValue values[count + 1];
  fw::ReadRegistryValues(HKEY_CURRENT_USER, VALUES_KEY, names, count + 1, values);
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_TRUE(values[i].present);
    EXPECT_EQ(cases[i].type, values[i].type);
    EXPECT_EQ(cases[i].tooLong, values[i].tooLong);
    // The A functions may add a terminator to a text stored without one.
    std::string read = values[i].data;
    if (cases[i].type == REG_SZ && read.size() == cases[i].read.size() + 1 && read.back() == '\0') read.pop_back();
    EXPECT_EQ(cases[i].read.size(), read.size());
    EXPECT_TRUE(cases[i].read == read);
  }
  EXPECT_FALSE(values[count].present);

  // No key: nothing, and what the values held before is gone.
  RegDeleteKeyA(HKEY_CURRENT_USER, VALUES_KEY);
  fw::ReadRegistryValues(HKEY_CURRENT_USER, VALUES_KEY, names, count + 1, values);
  for (const fw::TRegistryValue& value : values) {
    EXPECT_FALSE(value.present);
    EXPECT_TRUE(value.data.empty());
  }
}

TEST(RegistryValues, APolicyChangeIsTheSettingChangeNamedPolicy) {
  char policy[] = "Policy";
  char lower[] = "policy";
  char regional[] = "intl";
  EXPECT_TRUE(fw::IsPolicyChange(WM_SETTINGCHANGE, reinterpret_cast<LPARAM>(policy)));
  EXPECT_TRUE(fw::IsPolicyChange(WM_SETTINGCHANGE, reinterpret_cast<LPARAM>(lower)));
  EXPECT_FALSE(fw::IsPolicyChange(WM_SETTINGCHANGE, reinterpret_cast<LPARAM>(regional)));
  EXPECT_FALSE(fw::IsPolicyChange(WM_SETTINGCHANGE, 0));
  EXPECT_FALSE(fw::IsPolicyChange(WM_TIMECHANGE, reinterpret_cast<LPARAM>(policy)));
}

}  // namespace
