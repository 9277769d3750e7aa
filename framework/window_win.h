#pragma once

// The base of every window of ours that we register a class for: the object travels with its
// window, from lpCreateParams at WM_NCCREATE into the window's user data, and one static window
// procedure hands each message to the object's HandleMessage.

#include <windows.h>

namespace fw {

class TWindow {
 public:
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  HWND Handle() const { return handle_; }

 protected:
  TWindow() = default;
  // The window must be gone by now: a derived class destroys it in its own destructor, while its
  // HandleMessage still answers. A window left over is cut loose first.
  virtual ~TWindow();

  // The procedure for the window classes of these objects.
  static WNDPROC Procedure() { return &WindowProc; }
  // CreateWindowExA with this object as the window's.
  HWND Create(DWORD exStyle, const char* className, const char* caption, DWORD style, int x, int y, int width,
              int height, HWND owner);
  void DestroyHandle();

  // Every message from WM_NCCREATE on, WM_NCDESTROY included; Handle() is null after that.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  LRESULT DefaultProcedure(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(handle_, message, wParam, lParam);
  }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND handle_ = nullptr;
};

}  // namespace fw
