#pragma once

// The program's icon in the notification area, named by its window and id: added until the shell
// takes it, its tip, and balloons.
//
// At log-on the shell may not be ready: an add fails (often ERROR_TIMEOUT, or there is no taskbar
// yet), and no "TaskbarCreated" follows for an add that never succeeded. So a failed add is tried
// again on a timer of the icon's window until the shell takes it, and a change that fails because
// the icon is gone adds it again. What was asked meanwhile (the tip, the latest balloon) is shown
// once the icon is there.

#include <windows.h>

#include <shellapi.h>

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

enum class TBalloonIcon { Information, Warning, Error };

// Shell_NotifyIconA, or a stand-in that refuses as a shell that is not ready does.
using TShellNotify = BOOL(WINAPI*)(DWORD message, PNOTIFYICONDATAA data);

// One icon per window. Every call comes from the window's thread; the retry timer's ticks come
// through whatever message loop runs there, modal ones included.
class TTrayIcon {
 public:
  // The retry: a timer of the icon's window, under this id, every kAddRetryMs while the shell
  // has not taken the icon; no timer at all once it has.
  static constexpr UINT_PTR kAddRetryTimerId = 0x7E41;
  static constexpr UINT kAddRetryMs = 4000;

  explicit TTrayIcon(TShellNotify shell = &Shell_NotifyIconA) : shell_(shell) {}
  ~TTrayIcon();
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;

  // Adds the icon the record describes (its window, id, flags, callback message, icon and tip),
  // retried until the shell takes it. A tip set before stays the icon's tip.
  void Add(const TTrayIconDataV1& record);
  // Whether the shell has taken the icon (as far as the program can know: until a change fails).
  bool Added() const { return added_; }
  // The notification area was created anew ("TaskbarCreated"): the icon is not in it.
  void ShellRestarted();
  // Removes the icon with that record (its window and id); no retry after this.
  void Delete(TTrayIconDataV1 record);

  // The tip now, or once the icon is added (code page 936, cut to the 63 bytes every Windows
  // shows). False when it is not shown yet.
  bool SetTip(const std::string& tip);
  // A balloon now (title up to 63 bytes, text up to 255); while there is no icon the latest one
  // waits and is shown after the add. It needs the larger record Windows 2000 introduced: with
  // the first, 88-byte one the shell shows nothing.
  bool ShowBalloon(const std::string& title, const std::string& text, TBalloonIcon icon);

 private:
  struct Balloon {
    bool waiting = false;
    std::string title, text;
    TBalloonIcon icon = TBalloonIcon::Information;
  };

  static void CALLBACK RetryTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
  // An add after one that failed, or after the icon went: a change first, since an add that timed
  // out may still have been made, and then a second add fails although the icon is there.
  void AddAgain();
  bool Notify(DWORD message, void* record) const;
  // The icon is there: no more retries, and what waited is shown.
  void Taken();
  void StartRetry();
  void StopRetry();
  bool ShowWaitingBalloon();

  TShellNotify shell_;
  TTrayIconDataV1 record_ = {};  // the icon as it is added, with its current tip
  bool haveRecord_ = false;
  bool tipSet_ = false;
  bool added_ = false;
  bool retrying_ = false;
  Balloon balloon_;
};

}  // namespace fw
