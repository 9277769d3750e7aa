#pragma once

// Events: a handler method of the form, bound by name from the description
// ("OnClick = Button1Click"), and the types handlers take.

#include <windows.h>

namespace fw {

// The Sender type of events, and the root of the components.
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

// A method of the object that declared it; empty until bound, and then a call does nothing.
template <class... Args>
class TEvent {
 public:
  using Method = void (TObject::*)(Args...);
  TEvent() = default;
  TEvent(TObject* receiver, Method method) : receiver_(receiver), method_(method) {}
  explicit operator bool() const { return method_ != nullptr; }
  void operator()(Args... args) const {
    if (method_) (receiver_->*method_)(args...);
  }

 private:
  TObject* receiver_ = nullptr;
  Method method_ = nullptr;
};

using TNotifyEvent = TEvent<TObject*>;
using TKeyPressEvent = TEvent<TObject*, char&>;
using TCloseEvent = TEvent<TObject*, TCloseAction&>;

}  // namespace fw
