#pragma once

// Changes to an icon already in the notification area, named by its window and id: the tip, and
// a balloon. The icon's add and delete stay with its owner.

#include <windows.h>

#include <string>

namespace fw {

// The shell's NOTIFYICONDATAA in its first, 88-byte form, as an icon is added with.
struct TTrayIconDataV1 {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  char szTip[64];
};
static_assert(sizeof(void*) != 4 || sizeof(TTrayIconDataV1) == 88, "the shell's first NOTIFYICONDATA form");

// A new tip (code page 936, cut to the 63 bytes every Windows shows).
bool SetTrayTip(HWND window, UINT id, const std::string& tip);

enum class TBalloonIcon { Information, Warning, Error };

// A balloon from the icon (title up to 63 bytes, text up to 255). It needs the larger record
// Windows 2000 introduced: with the first, 88-byte one the shell shows nothing.
bool ShowTrayBalloon(HWND window, UINT id, const std::string& title, const std::string& text, TBalloonIcon icon);

}  // namespace fw
