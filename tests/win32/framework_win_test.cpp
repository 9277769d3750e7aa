// The framework against real windows, under Wine: forms built from descriptions compiled into
// this program (forms.rc), messages reflected to controls, timers, the window base, and the
// reasons a description is refused.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/controls_win.h"
#include "framework/form_binding_win.h"
#include "framework/forms_win.h"
#include "framework/menus_win.h"
#include "framework/timer_win.h"
#include "framework/window_win.h"

namespace {

// Runs the thread's messages until cond holds or timeoutMs has passed.
template <class Cond>
bool Pump(Cond cond, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (cond()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(5);
  }
}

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

  void FormCreate(fw::TObject*) { ++created; }
  void InnerClick(fw::TObject* sender) { clicked.push_back(sender); }
  void OuterClick(fw::TObject* sender) { clicked.push_back(sender); }
  void TickTimer(fw::TObject* sender) { ticks.push_back(sender); }

  int created = 0;
  std::vector<fw::TObject*> clicked;
  std::vector<fw::TObject*> ticks;
};

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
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
}

TEST_F(FormTest, AClickReachesTheButtonThroughItsParent) {
  // The button notifies its parent, the form or the group box, which hands it back.
  SendMessageA(form.Outer->Handle(), BM_CLICK, 0, 0);
  SendMessageA(form.Inner->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(form.clicked, (std::vector<fw::TObject*>{form.Outer, form.Inner}));
}

TEST_F(FormTest, NotificationsFromWindowsNotOursAreLeftAlone) {
  // A child the framework did not make, and one of ours claimed by a window that is not its parent.
  HWND stranger = CreateWindowExA(0, "BUTTON", "x", WS_CHILD, 0, 0, 10, 10, form.Handle(), nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(stranger);
  SendMessageA(form.Handle(), WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(stranger));
  SendMessageA(form.Handle(), WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(form.Inner->Handle()));
  SendMessageA(form.Handle(), WM_COMMAND, MAKEWPARAM(1, 0), 0);  // as a menu sends it
  EXPECT_TRUE(form.clicked.empty());
  DestroyWindow(stranger);
}

TEST_F(FormTest, TheTimerTicksThroughTheFormsWindowUntilDisabled) {
  ASSERT_TRUE(form.Tick->SetEnabled(true));
  ASSERT_TRUE(Pump([&] { return form.ticks.size() >= 2; }, 3000));
  EXPECT_EQ(form.ticks.front(), form.Tick);
  form.Tick->SetEnabled(false);
  Pump([] { return false; }, 10);  // a tick already queued may still come
  const size_t ticks = form.ticks.size();
  Pump([] { return false; }, 200);
  EXPECT_EQ(form.ticks.size(), ticks);
  EXPECT_TRUE(owner.errors.empty());
}

// A control whose window class does not exist.
class TNowhere : public fw::TControl {
 public:
  static constexpr const char* ClassName = "TNowhere";
  explicit TNowhere(fw::TComponent* owner) : fw::TControl(owner) {}

 protected:
  const char* WindowClass() const override { return "VeldraneNoSuchClass"; }
};

class TBrokenForm : public fw::TForm {
 public:
  fw::TButton* Fine = nullptr;
  TNowhere* Nowhere1 = nullptr;
  TBrokenForm() : fw::TForm(nullptr, "TBrokenForm") {
    Field("Fine", Fine);
    Field("Nowhere1", Nowhere1);
  }
};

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
  bool AddChild(fw::TComponent&) override { return true; }
};

class Receiver : public fw::TObject {
 public:
  void Click(fw::TObject*) {}
  void Key(fw::TObject*, char&) {}
};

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
    ASSERT_TRUE(fw::ParseFormDescription(c.description, root, parseError)) << parseError.message;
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
    EXPECT_EQ(error, c.error) << c.description;
  }
}

// ---------------------------------------------------------------------------------------------
// The window base.

class Recorder : public fw::TWindow {
 public:
  Recorder() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Procedure();
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VeldraneRecorder";
    RegisterClassExA(&wc);
    created = Create(0, "VeldraneRecorder", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr);
  }
  ~Recorder() override { DestroyHandle(); }
  using fw::TWindow::DestroyHandle;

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
  EXPECT_EQ(window.messages.front(), static_cast<UINT>(WM_NCCREATE));
  for (HWND seen : window.handleSeen) EXPECT_EQ(seen, window.created);
  window.DestroyHandle();
  EXPECT_EQ(window.messages.back(), static_cast<UINT>(WM_NCDESTROY));
  EXPECT_EQ(window.Handle(), nullptr);
  EXPECT_FALSE(IsWindow(window.created));
}

}  // namespace
