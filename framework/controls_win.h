#pragma once

// The standard Windows controls the forms use, each wrapper owning its window handle.

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "framework/component_win.h"

namespace fw {

enum TAlign { alNone, alBottom };
enum TAlignment { taLeftJustify, taCenter, taRightJustify };

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner) : TComponent(owner) {}
  ~TControl() override;

  HWND Handle() const { return handle_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int TabOrder() const { return tabOrder_; }
  // Buttons and edit boxes take the focus and have a place in the tab order.
  virtual bool TakesFocus() const { return false; }
  TAlign Align() const { return align_; }
  // The design rectangle, in design pixels, relative to the parent's client area.
  RECT DesignRect() const;

  // Creates the window (and those of the children) under parent. False, with the control named
  // in error, when the system refuses one.
  bool CreateHandle(HWND parent, TFormHost& host, std::string& error);
  // The first control of the tab order inside this one, or this one if it takes the focus.
  virtual TControl* FirstTabControl();

  bool SetProperty(PropertyReader& reader) override;
  TControl* AsControl() override { return this; }

  // The parent's half of reflection: a notification (WM_COMMAND) or a colour request
  // (WM_CTLCOLOR...) from a child window goes back to the control that sent it. False when the
  // message is none of those, the sender none of ours, or the control leaves it to the parent's
  // default handling.
  static bool Reflect(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // Creates the windows of a list of sibling controls in the order of their TabOrder, so that
  // dialog navigation (which follows the Z-order) follows TabOrder.
  static bool CreateHandles(const std::vector<TControl*>& controls, HWND parent, TFormHost& host,
                            std::string& error);
  // The first control of a list of siblings, in the order of TabOrder, that takes the focus.
  static TControl* FirstTabControlOf(const std::vector<TControl*>& controls);

 protected:
  virtual const char* WindowClass() const = 0;
  virtual DWORD Style() const { return 0; }
  virtual DWORD ExStyle() const { return 0; }
  virtual bool UsesFormFont() const { return true; }
  virtual void HandleCreated() {}
  // A reflected message (see Reflect). The default takes every notification and leaves colours
  // to the parent.
  virtual bool Reflected(UINT message, WPARAM wParam, LRESULT& result);
  // A WM_COMMAND notification from this control's window.
  virtual void Command(WORD /*code*/) {}
  // Replaces the window procedure (ANSI, so that WM_CHAR carries code page 936 bytes).
  void Subclass();
  virtual LRESULT SubclassProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT CallOriginal(UINT message, WPARAM wParam, LPARAM lParam);

  std::string caption_;
  std::vector<TControl*> children_;

 private:
  static LRESULT CALLBACK StaticSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The control that made the child window hwnd, if it is one of ours.
  static TControl* FromHandle(HWND hwnd);

  HWND handle_ = nullptr;
  WNDPROC original_ = nullptr;
  DesignBounds bounds_;
  int tabOrder_ = -1;
  bool enabled_ = true;
  bool visible_ = true;
  TAlign align_ = alNone;
};

class TLabel : public TControl {
 public:
  static constexpr const char* ClassName = "TLabel";
  explicit TLabel(TComponent* owner) : TControl(owner) {}
  bool SetProperty(PropertyReader& reader) override;

 protected:
  const char* WindowClass() const override { return "STATIC"; }
  DWORD Style() const override { return SS_LEFT; }
  // Drawn on the form colour.
  bool Reflected(UINT message, WPARAM wParam, LRESULT& result) override;
};

class TButton : public TControl {
 public:
  static constexpr const char* ClassName = "TButton";
  explicit TButton(TComponent* owner);
  void SetCaption(const std::string& caption);
  bool TakesFocus() const override { return true; }
  bool SetProperty(PropertyReader& reader) override;

  TNotifyEvent OnClick;

 protected:
  const char* WindowClass() const override { return "BUTTON"; }
  DWORD Style() const override { return BS_PUSHBUTTON; }
  void Command(WORD code) override;
};

class TEdit : public TControl {
 public:
  static constexpr const char* ClassName = "TEdit";
  explicit TEdit(TComponent* owner);
  std::string Text() const;
  void SetText(const std::string& text);
  bool TakesFocus() const override { return true; }
  bool SetProperty(PropertyReader& reader) override;

  TKeyPressEvent OnKeyPress;

 protected:
  const char* WindowClass() const override { return "EDIT"; }
  DWORD Style() const override { return ES_AUTOHSCROLL; }
  DWORD ExStyle() const override { return WS_EX_CLIENTEDGE; }
  void HandleCreated() override;
  LRESULT SubclassProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int maxLength_ = 0;
};

// A frame with a caption that holds other controls.
class TGroupBox : public TControl {
 public:
  static constexpr const char* ClassName = "TGroupBox";
  explicit TGroupBox(TComponent* owner) : TControl(owner) {}
  bool AddChild(TComponent& child) override;
  TControl* FirstTabControl() override;

 protected:
  const char* WindowClass() const override { return "BUTTON"; }
  DWORD Style() const override { return BS_GROUPBOX | WS_CLIPSIBLINGS; }
  // Tab navigation goes into the box.
  DWORD ExStyle() const override { return WS_EX_CONTROLPARENT; }
  void HandleCreated() override;
  // A group box drops its children's notifications; ours reflects them.
  LRESULT SubclassProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The common-controls status bar with its panels; the form keeps it at its bottom edge.
class TStatusBar : public TControl {
 public:
  static constexpr const char* ClassName = "TStatusBar";
  explicit TStatusBar(TComponent* owner);

  class TStatusPanel {
   public:
    void SetText(const std::string& text);
    const std::string& Text() const { return text_; }

   private:
    friend class TStatusBar;
    TStatusBar* bar_ = nullptr;
    int index_ = 0;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    std::string text_;
  };

  TStatusPanel& Panel(int index) { return panels_[static_cast<size_t>(index)]; }
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  bool SetProperty(PropertyReader& reader) override;

 protected:
  const char* WindowClass() const override;
  // The form places the bar itself (Align), so the control must not move or size itself.
  DWORD Style() const override { return SBARS_SIZEGRIP | CCS_NOPARENTALIGN | CCS_NORESIZE; }
  bool UsesFormFont() const override { return false; }  // the system's status font
  void HandleCreated() override;

 private:
  bool ReadPanels(PropertyReader& reader);
  void ApplyParts();
  void ApplyText(const TStatusPanel& panel);

  std::vector<TStatusPanel> panels_;
};

}  // namespace fw
