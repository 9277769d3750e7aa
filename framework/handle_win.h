#pragma once

// The Win32 handles the framework, its tests and its benchmarks own.

#include <windows.h>

#include "framework/unique_handle.h"

namespace fw {

namespace handle_traits {

struct Font {
  using Type = HFONT;
  static Type Invalid() { return nullptr; }
  static void Release(Type h) { DeleteObject(h); }
};

struct Menu {
  using Type = HMENU;
  static Type Invalid() { return nullptr; }
  static void Release(Type h) { DestroyMenu(h); }
};

struct Icon {
  using Type = HICON;
  static Type Invalid() { return nullptr; }
  static void Release(Type h) { DestroyIcon(h); }
};

// Process, thread, event...: null means none (INVALID_HANDLE_VALUE is only CreateFile's).
struct Kernel {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static void Release(Type h) { CloseHandle(h); }
};

// CreateFile's: INVALID_HANDLE_VALUE means none.
struct File {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static void Release(Type h) { CloseHandle(h); }
};

struct FindFile {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static void Release(Type h) { FindClose(h); }
};

}  // namespace handle_traits

using UniqueFont = UniqueHandle<handle_traits::Font>;
using UniqueMenu = UniqueHandle<handle_traits::Menu>;
using UniqueIcon = UniqueHandle<handle_traits::Icon>;
using UniqueKernelHandle = UniqueHandle<handle_traits::Kernel>;
using UniqueFile = UniqueHandle<handle_traits::File>;
using UniqueFindFile = UniqueHandle<handle_traits::FindFile>;

// CreateProcess's two handles, each released with the struct.
struct UniqueProcessInformation {
  UniqueKernelHandle process;
  UniqueKernelHandle thread;
  DWORD processId = 0;
  DWORD threadId = 0;

  // Takes what CreateProcess filled in.
  void Adopt(const PROCESS_INFORMATION& pi) {
    process.Reset(pi.hProcess);
    thread.Reset(pi.hThread);
    processId = pi.dwProcessId;
    threadId = pi.dwThreadId;
  }
};

// A window's device context, released to that window.
class WindowDC {
 public:
  explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  ~WindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

}  // namespace fw
