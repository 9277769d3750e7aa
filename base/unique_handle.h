#pragma once

// A handle that releases itself: one owner, moved never copied, released once when it goes.
// Portable; the Win32 kinds and their release calls are in handles_win.h.
//
//   struct FontTraits {
//     using Type = HFONT;
//     static Type Invalid() { return nullptr; }
//     static void Release(Type h) { DeleteObject(h); }
//   };
//   using UniqueFont = UniqueHandle<FontTraits>;

#include <utility>

namespace base {

template <class Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() = default;
  explicit UniqueHandle(Type handle) : handle_(handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~UniqueHandle() { Reset(); }

  Type Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::Invalid(); }

  // Takes the new handle and releases the old one, if any.
  void Reset(Type handle = Traits::Invalid()) {
    Type old = std::exchange(handle_, handle);
    if (old != Traits::Invalid()) Traits::Release(old);
  }
  // Gives up ownership without releasing.
  Type Release() { return std::exchange(handle_, Traits::Invalid()); }
  // For the functions that hand a handle back through a pointer.
  Type* Put() {
    Reset();
    return &handle_;
  }

 private:
  Type handle_ = Traits::Invalid();
};

}  // namespace base
