#pragma once

// The Win32 handles the program, its installer's custom action, its tests and its benchmarks
// own, each kind with what "none" is for it and how it is given back: every release call of
// the program is here.

#include <windows.h>

#include <msi.h>

#include "base/unique_handle.h"

namespace base {

namespace handle_traits {

// Process, thread, event, mutex, mapping, job...: null means none.
struct Kernel {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static void Release(Type h) { CloseHandle(h); }
};

// CreateFile's and CreateToolhelp32Snapshot's: INVALID_HANDLE_VALUE means none (and is never
// closed: it is also the current process's pseudo-handle).
struct KernelOrInvalidValue {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static void Release(Type h) { CloseHandle(h); }
};

struct FindFile {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static void Release(Type h) { FindClose(h); }
};

struct RegistryKey {
  using Type = HKEY;
  static Type Invalid() { return nullptr; }
  static void Release(Type h) { RegCloseKey(h); }
};

// A block the system allocated for the caller with LocalAlloc (a security descriptor, a
// formatted message).
struct LocalBlock {
  using Type = HLOCAL;
  static Type Invalid() { return nullptr; }
  static void Release(Type h) { LocalFree(h); }
};

struct EventSource {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static void Release(Type h) { DeregisterEventSource(h); }
};

// RegisterWaitForSingleObject's wait. Given back only once a callback under way has returned,
// so that nothing the callback reads goes before it.
struct Wait {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static void Release(Type h) { UnregisterWaitEx(h, INVALID_HANDLE_VALUE); }
};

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

// A window's device context with the window it came from: ReleaseDC wants both. None is no DC.
struct WindowDCHandle {
  HWND window;
  HDC dc;
  bool operator!=(const WindowDCHandle& other) const { return dc != other.dc; }
};
struct WindowDC {
  using Type = WindowDCHandle;
  static Type Invalid() { return {nullptr, nullptr}; }
  static void Release(Type h) { ReleaseDC(h.window, h.dc); }
};

// Windows Installer's records (and views, databases) the custom action makes: 0 means none. The
// install session's handle is the installer's own, never released by the action. Only the
// custom action, which links msi, owns one.
struct Msi {
  using Type = MSIHANDLE;
  static Type Invalid() { return 0; }
  static void Release(Type h) { MsiCloseHandle(h); }
};

}  // namespace handle_traits

using UniqueKernelHandle = UniqueHandle<handle_traits::Kernel>;
using UniqueFile = UniqueHandle<handle_traits::KernelOrInvalidValue>;
using UniqueSnapshot = UniqueHandle<handle_traits::KernelOrInvalidValue>;
using UniqueFindFile = UniqueHandle<handle_traits::FindFile>;
using UniqueRegistryKey = UniqueHandle<handle_traits::RegistryKey>;
using UniqueLocalBlock = UniqueHandle<handle_traits::LocalBlock>;
using UniqueEventSource = UniqueHandle<handle_traits::EventSource>;
using UniqueWait = UniqueHandle<handle_traits::Wait>;
using UniqueFont = UniqueHandle<handle_traits::Font>;
using UniqueMenu = UniqueHandle<handle_traits::Menu>;
using UniqueIcon = UniqueHandle<handle_traits::Icon>;
using UniqueMsiHandle = UniqueHandle<handle_traits::Msi>;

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

// A window's device context (null: the screen's), released to that window; moved as the other
// owned handles are.
class WindowDC {
 public:
  explicit WindowDC(HWND window) : owned_(handle_traits::WindowDCHandle{window, GetDC(window)}) {}
  HDC Get() const { return owned_.Get().dc; }
  explicit operator bool() const { return static_cast<bool>(owned_); }

 private:
  UniqueHandle<handle_traits::WindowDC> owned_;
};

}  // namespace base
