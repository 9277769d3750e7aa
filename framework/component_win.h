#pragma once

// The base of everything a form description creates, and what a component may ask of the form
// that holds it.

#include <windows.h>

#include <string>

#include "framework/events_win.h"
#include "framework/properties_win.h"

namespace fw {

class TControl;
class TMenuItem;

// A timer's share of the form's WM_TIMER.
class TTimerTarget {
 public:
  virtual void Tick() = 0;

 protected:
  ~TTimerTarget() = default;
};

// What the form that holds a component does for it; handed to the component once the form's
// window exists.
class TFormHost {
 public:
  virtual HWND FormWindow() const = 0;
  // Design sizes are for the description's PixelsPerInch; the screen may differ.
  virtual int Scale(int designPixels) const = 0;
  virtual HFONT Font() const = 0;
  // Identifiers for child windows and timers, unique on the form.
  virtual int NextId() = 0;
  // The form's WM_TIMER with this identifier goes to target.
  virtual void AddTimer(UINT_PTR id, TTimerTarget& target) = 0;
  // The application's error handling: an error box titled with the application title.
  virtual void ShowException(const std::string& message) = 0;

 protected:
  ~TFormHost() = default;
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner) : owner_(owner) {}

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  // Applies one property of the description. False when the property is unknown or its value
  // does not fit; the reader then holds the reason.
  virtual bool SetProperty(PropertyReader& reader);
  // A nested object of the description. False when this component cannot hold it.
  virtual bool AddChild(TComponent& child);
  // The form's window and the controls' windows exist from here on.
  virtual void Loaded(TFormHost& /*host*/) {}

  // What the component is, for the containers that hold only some kinds (no RTTI needed).
  virtual TControl* AsControl() { return nullptr; }
  virtual TMenuItem* AsMenuItem() { return nullptr; }

 private:
  TComponent* owner_;
  std::string name_;
};

}  // namespace fw
