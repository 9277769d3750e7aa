#pragma once

// The base of everything a form description creates.

#include <windows.h>

#include <string>

namespace fw {

class PropertyReader;
class TControl;
class TMenuItem;

// The Sender type of events.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// A window message as a message handler of a form sees it.
struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
};

enum TCloseAction { caNone, caHide, caFree, caMinimize };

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

  // What the component is, for the containers that hold only some kinds (no RTTI needed).
  virtual TControl* AsControl() { return nullptr; }
  virtual TMenuItem* AsMenuItem() { return nullptr; }

 private:
  TComponent* owner_;
  std::string name_;
};

}  // namespace fw
