#pragma once

// Forms: a top-level window built from the form description compiled into the program as an
// RCDATA resource named after the form's class (upper case), with its components and handlers
// bound by name.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/component_win.h"
#include "framework/form_binding_win.h"
#include "base/handles_win.h"
#include "framework/window_win.h"

namespace fw {

class TControl;
class TForm;

// What a form needs of the application that created it.
class TFormOwner {
 public:
  // The window that owns the form's window and stands for the program on the taskbar.
  virtual HWND OwnerWindow() const = 0;
  virtual HICON Icon() const = 0;
  virtual HICON SmallIcon() const = 0;
  virtual bool IsMainForm(const TForm& form) const = 0;
  virtual void Terminate() = 0;
  virtual void ShowException(const std::string& message) = 0;

 protected:
  ~TFormOwner() = default;
};

class TForm : public TComponent, public TWindow, private TFormHost {
 public:
  TForm(TComponent* owner, const char* className);
  ~TForm() override;

  const char* ClassName() const { return className_; }
  // Reads the description, creates the window and the components, then runs OnCreate. False
  // with the reason in error when the description is missing or malformed, or a window cannot
  // be made.
  bool Load(TFormOwner& owner, std::string& error);

  // The close request: OnClose decides (caHide unless it says otherwise).
  void Close();
  // Hands the message to the default window procedure.
  void DefaultHandler(TMessage& message);

  TNotifyEvent OnCreate;
  TCloseEvent OnClose;

  int Scale(int designPixels) const override;
  HFONT Font() const override { return font_.Get(); }

  bool SetProperty(PropertyReader& reader) override;
  bool AddChild(TComponent& child) override;

 protected:
  using MessageMethod = void (TObject::*)(TMessage&);

  // Called by the derived form's constructor, in declaration order, so that the description
  // can name them.
  template <class T>
  void Field(const char* name, T*& field) {
    binding_.Field(name, field);
  }
  template <class Method>
  void Handler(const char* name, Method method) {
    binding_.Handler(name, method);
  }
  // A handler for one window message number.
  template <class F>
  void Message(UINT message, void (F::*method)(TMessage&)) {
    messageHandlers_.push_back({message, static_cast<MessageMethod>(method)});
  }

 private:
  struct MessageEntry {
    UINT message;
    MessageMethod method;
  };
  struct TimerEntry {
    UINT_PTR id;
    TTimerTarget* target;
  };

  // What the components get of the form.
  HWND FormWindow() const override { return Handle(); }
  int NextId() override { return nextId_++; }
  void AddTimer(UINT_PTR id, TTimerTarget& target) override { timers_.push_back({id, &target}); }
  void ShowException(const std::string& message) override { owner_->ShowException(message); }

  bool CreateWindowAndControls(std::string& error);
  SIZE DesignedSize() const;
  void AlignControls();
  TControl* FirstTabControl() const;

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool DispatchToHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void OnActivate(WPARAM wParam);
  void OnSetFocus();
  void OnTimer(WPARAM id);
  bool OnSysCommand(WPARAM command);
  void OnWindowPosChanging(WINDOWPOS& pos);

  const char* className_;
  TFormBinding binding_;
  TFormOwner* owner_ = nullptr;
  base::UniqueFont font_;
  HWND lastFocus_ = nullptr;
  bool activated_ = false;

  // Values from the description, in design pixels.
  DesignBounds bounds_ = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
  int clientWidth_ = 0, clientHeight_ = 0;
  std::string caption_;
  bool autoSize_ = false;
  std::string fontName_ = "MS Sans Serif";
  int fontHeight_ = -11;
  int fontCharset_ = DEFAULT_CHARSET;
  int designPixelsPerInch_ = 96;
  int screenPixelsPerInch_ = 96;
  int fittedWidth_ = 0, fittedHeight_ = 0;  // outer size that AutoSize keeps

  int nextId_ = 1000;  // above IDOK and IDCANCEL, which dialog navigation sends
  std::vector<std::unique_ptr<TComponent>> components_;
  std::vector<TControl*> controls_;  // the form's direct children
  std::vector<TimerEntry> timers_;
  std::vector<MessageEntry> messageHandlers_;
};

}  // namespace fw
