#include "framework/tray_icon_win.h"

#include <shellapi.h>

#include <cstring>

#include "base/code_page_936.h"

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
  const size_t end = base::GbkCutLength(from, N - 1);
  std::memcpy(to, from.data(), end);
  to[end] = '\0';
}

const UINT kNifInfo = 0x10;  // NIF_INFO
const DWORD kNiifInfo = 1, kNiifWarning = 2, kNiifError = 3;
// Shown for the longest time the shell allows; the shell still keeps it at least 10 s and
// waits while nobody uses the computer.
const UINT kBalloonTimeoutMs = 30000;

const char kOwnerProperty[] = "fw.TTrayIcon";

}  // namespace

TTrayIcon::~TTrayIcon() { StopRetry(); }

void TTrayIcon::Add(const TTrayIconDataV1& record) {
  char tip[sizeof record_.szTip];
  std::memcpy(tip, record_.szTip, sizeof tip);
  record_ = record;
  record_.cbSize = sizeof record_;
  if (tipSet_) std::memcpy(record_.szTip, tip, sizeof tip);
  haveRecord_ = true;
  if (Notify(NIM_ADD, &record_)) {
    Taken();
  } else {
    added_ = false;
    StartRetry();
  }
}

void TTrayIcon::AddAgain() {
  if (!haveRecord_) return;
  if (Notify(NIM_MODIFY, &record_) || Notify(NIM_ADD, &record_)) {
    Taken();
  } else {
    added_ = false;
    StartRetry();
  }
}

void TTrayIcon::ShellRestarted() {
  added_ = false;
  AddAgain();
}

void TTrayIcon::Delete(TTrayIconDataV1 record) {
  StopRetry();
  haveRecord_ = false;
  added_ = false;
  balloon_.waiting = false;
  Notify(NIM_DELETE, &record);
}

bool TTrayIcon::SetTip(const std::string& tip) {
  std::memset(record_.szTip, 0, sizeof record_.szTip);  // nothing of an earlier tip behind it
  CopyCut(record_.szTip, tip);
  tipSet_ = true;
  if (!added_) return false;  // the add carries it
  TTrayIconDataV1 data;
  StartRecord(data, record_.hWnd, record_.uID, NIF_TIP);
  std::memcpy(data.szTip, record_.szTip, sizeof data.szTip);
  if (Notify(NIM_MODIFY, &data)) return true;
  // Gone from the notification area without a word to us: added again, with this tip.
  added_ = false;
  AddAgain();
  return added_;
}

bool TTrayIcon::ShowBalloon(const std::string& title, const std::string& text, TBalloonIcon icon) {
  balloon_.waiting = true;
  balloon_.title = title;
  balloon_.text = text;
  balloon_.icon = icon;
  if (!added_) return false;
  if (ShowWaitingBalloon()) return true;
  added_ = false;
  AddAgain();  // shows the balloon once the icon is back
  return !balloon_.waiting;
}

bool TTrayIcon::ShowWaitingBalloon() {
  if (!balloon_.waiting) return true;
  TrayIconDataV2 data;
  StartRecord(data, record_.hWnd, record_.uID, kNifInfo);
  CopyCut(data.szInfo, balloon_.text);
  CopyCut(data.szInfoTitle, balloon_.title);
  data.uTimeout = kBalloonTimeoutMs;
  data.dwInfoFlags = balloon_.icon == TBalloonIcon::Error     ? kNiifError
                     : balloon_.icon == TBalloonIcon::Warning ? kNiifWarning
                                                              : kNiifInfo;
  if (!Notify(NIM_MODIFY, &data)) return false;
  balloon_.waiting = false;
  return true;
}

// A balloon that fails right after the add waits for the next one: no loop of adds for it.
void TTrayIcon::Taken() {
  added_ = true;
  StopRetry();
  ShowWaitingBalloon();
}

bool TTrayIcon::Notify(DWORD message, void* record) const {
  return shell_(message, static_cast<PNOTIFYICONDATAA>(record)) != FALSE;
}

// The timer's procedure finds the icon through a property of its window.
void TTrayIcon::StartRetry() {
  if (retrying_) return;
  HWND window = record_.hWnd;
  if (!SetPropA(window, kOwnerProperty, this)) return;
  if (SetTimer(window, kAddRetryTimerId, kAddRetryMs, &RetryTimerProc)) {
    retrying_ = true;
  } else {
    RemovePropA(window, kOwnerProperty);
  }
}

void TTrayIcon::StopRetry() {
  if (!retrying_) return;
  retrying_ = false;
  KillTimer(record_.hWnd, kAddRetryTimerId);
  RemovePropA(record_.hWnd, kOwnerProperty);
}

void CALLBACK TTrayIcon::RetryTimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
  TTrayIcon* icon = static_cast<TTrayIcon*>(GetPropA(window, kOwnerProperty));
  if (icon && id == kAddRetryTimerId) icon->AddAgain();
}

}  // namespace fw
