/*
 * Links each window to its object in both directions, handle_ and the window's user data, and
 * undoes both when either goes first.
 */
#include "framework/window_win.h"

namespace fw {

TWindow::~TWindow() {
  if (!handle_) return;
  // The derived part is already destroyed, so messages sent by DestroyWindow must find no object
  // and go to DefWindowProcA.
  SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
  DestroyWindow(handle_);
}

HWND TWindow::Create(DWORD exStyle, const char* className, const char* caption, DWORD style, int x, int y,
                     int width, int height, HWND owner) {
  return CreateWindowExA(exStyle, className, caption, style, x, y, width, height, owner, nullptr,
                         GetModuleHandleA(nullptr), this);
}

void TWindow::DestroyHandle() {
  if (handle_) DestroyWindow(handle_);
}

LRESULT CALLBACK TWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* window = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    // Set before HandleMessage sees WM_NCCREATE, since DefaultProcedure needs it before
    // CreateWindowExA has returned.
    window->handle_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window = reinterpret_cast<TWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Before WM_NCCREATE (WM_GETMINMAXINFO) and after the object let go.
  if (!window) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message != WM_NCDESTROY) return window->HandleMessage(message, wParam, lParam);
  // The object is still used after this call, so HandleMessage must not delete it here.
  const LRESULT result = window->HandleMessage(message, wParam, lParam);
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  window->handle_ = nullptr;
  return result;
}

}  // namespace fw
