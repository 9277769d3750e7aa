#pragma once

// Forms: a top-level window built from the form description compiled into the program as an
// RCDATA resource named after the form's class (upper case), with its components and handlers
// bound by name.

#include <windows.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/component_win.h"
#include "framework/form_description.h"

namespace fw {

class TControl;
class TTimer;
class TForm;

// A handler method of a form, bound by the description ("OnClick = Button1Click").
template <class... Args>
class TEvent {
 public:
  using Method = void (TForm::*)(Args...);
  TEvent() = default;
  TEvent(TForm* form, Method method) : form_(form), method_(method) {}
  explicit operator bool() const { return method_ != nullptr; }
  void operator()(Args... args) const {
    if (method_) (form_->*method_)(args...);
  }

 private:
  TForm* form_ = nullptr;
  Method method_ = nullptr;
};

using TNotifyEvent = TEvent<TObject*>;
using TKeyPressEvent = TEvent<TObject*, char&>;
using TCloseEvent = TEvent<TObject*, TCloseAction&>;

// The form font "MS Sans Serif" of the given height, DEFAULT_CHARSET resolved to the charset of
// the ANSI code page as Windows itself would, so that Wine picks a font with the Chinese glyphs.
HFONT CreateUiFont(const std::string& name, int height, int charset);

class TForm : public TComponent {
 public:
  TForm(TComponent* owner, const char* className);
  ~TForm() override;

  HWND Handle() const { return handle_; }
  const char* ClassName() const { return className_; }
  // Reads the description, creates the window and the components, then runs OnCreate. False
  // with the reason in error when the description is missing or malformed.
  bool Load(std::string& error);

  // The close request: OnClose decides (caHide unless it says otherwise).
  void Close();
  // Hands the message to the default window procedure.
  void DefaultHandler(TMessage& message);

  TNotifyEvent OnCreate;
  TCloseEvent OnClose;

  // Design sizes are for the description's PixelsPerInch; the screen may differ.
  int Scale(int designPixels) const;
  HFONT Font() const { return font_; }
  int NextControlId() { return nextControlId_++; }
  void AddTimer(TTimer* timer) { timers_.push_back(timer); }

  bool SetProperty(PropertyReader& reader) override;
  bool AddChild(TComponent& child) override;

  // Lookup used by the property reader.
  TNotifyEvent FindNotify(std::string_view name);
  TKeyPressEvent FindKeyPress(std::string_view name);
  TCloseEvent FindClose(std::string_view name);

 protected:
  using NotifyMethod = void (TForm::*)(TObject*);
  using KeyPressMethod = void (TForm::*)(TObject*, char&);
  using CloseMethod = void (TForm::*)(TObject*, TCloseAction&);
  using MessageMethod = void (TForm::*)(TMessage&);

  // Called by the derived form's constructor, in declaration order, so that the description
  // can name them.
  template <class T>
  void Field(const char* name, T*& field) {
    fields_.push_back(FieldEntry{name, T::ClassName, &field, &CreateInto<T>, false});
  }
  template <class F>
  void Handler(const char* name, void (F::*method)(TObject*)) {
    notifyHandlers_.push_back({name, static_cast<NotifyMethod>(method)});
  }
  template <class F>
  void Handler(const char* name, void (F::*method)(TObject*, char&)) {
    keyPressHandlers_.push_back({name, static_cast<KeyPressMethod>(method)});
  }
  template <class F>
  void Handler(const char* name, void (F::*method)(TObject*, TCloseAction&)) {
    closeHandlers_.push_back({name, static_cast<CloseMethod>(method)});
  }
  // A handler for one window message number.
  template <class F>
  void Message(UINT message, void (F::*method)(TMessage&)) {
    messageHandlers_.push_back({message, static_cast<MessageMethod>(method)});
  }

 private:
  struct FieldEntry {
    const char* name;
    const char* className;
    void* slot;
    TComponent* (*create)(TForm& owner, void* slot);
    bool assigned;
  };
  template <class M>
  struct NamedMethod {
    const char* name;
    M method;
  };
  struct MessageEntry {
    UINT message;
    MessageMethod method;
  };

  template <class T>
  static TComponent* CreateInto(TForm& owner, void* slot) {
    T* component = new T(&owner);
    *static_cast<T**>(slot) = component;
    return component;
  }

  bool ReadObject(const DescriptionObject& object, TComponent& parent, std::string& error);
  bool ReadProperties(const DescriptionObject& object, TComponent& component, std::string& error);
  bool CreateWindowAndControls(std::string& error);
  void FitToControls();
  void AlignControls();
  TControl* FirstTabControl() const;

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool DispatchToHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void OnActivate(WPARAM wParam);
  void OnSetFocus();
  void OnTimer(WPARAM id);
  bool OnSysCommand(WPARAM command);
  void OnWindowPosChanging(WINDOWPOS& pos);

  const char* className_;
  HWND handle_ = nullptr;
  HFONT font_ = nullptr;
  HWND lastFocus_ = nullptr;
  bool activated_ = false;

  // Values from the description, in design pixels.
  int left_ = CW_USEDEFAULT, top_ = CW_USEDEFAULT, width_ = 0, height_ = 0;
  int clientWidth_ = 0, clientHeight_ = 0;
  std::string caption_;
  bool autoSize_ = false;
  std::string fontName_ = "MS Sans Serif";
  int fontHeight_ = -11;
  int fontCharset_ = DEFAULT_CHARSET;
  int designPixelsPerInch_ = 96;
  int screenPixelsPerInch_ = 96;
  int fittedWidth_ = 0, fittedHeight_ = 0;  // outer size that AutoSize keeps

  int nextControlId_ = 1000;  // above IDOK and IDCANCEL, which dialog navigation sends
  std::vector<std::unique_ptr<TComponent>> components_;
  std::vector<TControl*> controls_;  // the form's direct children
  std::vector<TTimer*> timers_;

  std::vector<FieldEntry> fields_;
  std::vector<NamedMethod<NotifyMethod>> notifyHandlers_;
  std::vector<NamedMethod<KeyPressMethod>> keyPressHandlers_;
  std::vector<NamedMethod<CloseMethod>> closeHandlers_;
  std::vector<MessageEntry> messageHandlers_;
};

// Hands one description property to a component with typed accessors; each failed accessor
// leaves the reason, naming the line, for the start-up error.
class PropertyReader {
 public:
  PropertyReader(TForm& form, const DescriptionProperty& property) : form_(form), property_(property) {}

  const std::string& Name() const { return property_.name; }
  bool Is(const char* name) const { return property_.name == name; }
  TForm& Form() { return form_; }

  bool Int(int& value);
  bool Bool(bool& value);
  bool Ident(std::string& value);
  bool Text(std::string& ansiValue);  // converted to code page 936
  bool Collection(const std::vector<DescriptionItem>*& items);
  // One of the named values; expected says which, for the error.
  template <class E>
  bool Choice(E& value, std::initializer_list<std::pair<const char*, E>> choices, const char* expected) {
    std::string name;
    if (!Ident(name)) return false;
    for (const auto& choice : choices) {
      if (name == choice.first) {
        value = choice.second;
        return true;
      }
    }
    return Fail(expected);
  }
  bool Notify(TNotifyEvent& event);
  bool KeyPress(TKeyPressEvent& event);
  bool Close(TCloseEvent& event);
  // Accepts a property whose only supported value is the one the program draws anyway.
  bool Expect(const char* identifier);
  bool ExpectSet(std::initializer_list<const char*> identifiers);
  bool ExpectEmptySet();
  // Accepts the property whatever it holds: it has no effect at run time.
  bool Ignore() { return true; }

  bool Unknown();
  bool Fail(const char* what);
  bool FailWith(const std::string& error) {
    error_ = error;
    return false;
  }
  const std::string& Error() const { return error_; }

 private:
  TForm& form_;
  const DescriptionProperty& property_;
  std::string error_;
};

}  // namespace fw
