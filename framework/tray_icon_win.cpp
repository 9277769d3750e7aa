#include "framework/tray_icon_win.h"

#include <shellapi.h>

#include <cstring>

#include "framework/code_page_936.h"

namespace fw {

namespace {

// NOTIFYICONDATAA as Windows 2000 defined it (NOTIFYICONDATAA_V2_SIZE): spelled out, so that the
// size sent does not follow whichever later form the headers declare.
struct TrayIconDataV2 {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  char szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  char szInfo[256];
  UINT uTimeout;
  char szInfoTitle[64];
  DWORD dwInfoFlags;
};
static_assert(sizeof(void*) != 4 || sizeof(TrayIconDataV2) == 488, "the shell's Windows 2000 record");

// Clears the record and names the icon and what is changed.
template <typename Record>
void StartRecord(Record& data, HWND window, UINT id, UINT flags) {
  std::memset(&data, 0, sizeof data);
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = id;
  data.uFlags = flags;
}

// Copies at most size - 1 bytes without splitting a double-byte character of code page 936.
template <size_t N>
void CopyCut(char (&to)[N], const std::string& from) {
  const size_t end = GbkCutLength(from, N - 1);
  std::memcpy(to, from.data(), end);
  to[end] = '\0';
}

const UINT kNifInfo = 0x10;  // NIF_INFO
const DWORD kNiifInfo = 1, kNiifWarning = 2, kNiifError = 3;
// Shown for the longest time the shell allows; the shell still keeps it at least 10 s and
// waits while nobody uses the computer.
const UINT kBalloonTimeoutMs = 30000;

}  // namespace

bool SetTrayTip(HWND window, UINT id, const std::string& tip) {
  TTrayIconDataV1 data;
  StartRecord(data, window, id, NIF_TIP);
  CopyCut(data.szTip, tip);
  return Shell_NotifyIconA(NIM_MODIFY, reinterpret_cast<PNOTIFYICONDATAA>(&data)) != FALSE;
}

bool ShowTrayBalloon(HWND window, UINT id, const std::string& title, const std::string& text, TBalloonIcon icon) {
  TrayIconDataV2 data;
  StartRecord(data, window, id, kNifInfo);
  CopyCut(data.szInfo, text);
  CopyCut(data.szInfoTitle, title);
  data.uTimeout = kBalloonTimeoutMs;
  data.dwInfoFlags = icon == TBalloonIcon::Error ? kNiifError : icon == TBalloonIcon::Warning ? kNiifWarning : kNiifInfo;
  return Shell_NotifyIconA(NIM_MODIFY, reinterpret_cast<PNOTIFYICONDATAA>(&data)) != FALSE;
}

}  // namespace fw
