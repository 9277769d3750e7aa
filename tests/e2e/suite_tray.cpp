// The tray icon under real mouse clicks in the taskbar's notification area, its menu and the about
// message.

#include <cstdlib>

#include "tests/e2e/e2e.h"
#include "tests/e2e/probes.h"
#include "veldrane_version.h"

namespace e2e {

namespace {

// The values do double duty: MenuItemPoint takes them as row numbers from the top, and kItemKeys
// is indexed by them. A change of order here has to match both the menu and the key table.
enum MenuItem { ItemShow, ItemAbout, ItemExit };
const char* const kItemKeys[] = {"x", "y", "z"};

// The three items share the menu's client area in equal rows.
POINT MenuItemPoint(HWND menu, MenuItem item) {
  // The client rectangle starts out relative to the menu. Mapped to a null window it becomes
  // screen coordinates, which the click needs; the count is 2 because a RECT is read as two
  // points.
  RECT client = {};
  GetClientRect(menu, &client);
  MapWindowPoints(menu, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const LONG row = (client.bottom - client.top) / 3;
  // The middle of the row: with top 100 and bottom 160 a row is 20 high, so ItemAbout (1) gives
  // 100 + 20 + 10 = 130. The pixels lost in the division by 3 stay below the last row.
  return POINT{(client.left + client.right) / 2, client.top + row * item + row / 2};
}

// A right click on the icon; the menu's window once it is open.
HWND OpenMenu(const Setup& setup, Report& r, const char* state) {
  const POINT icon = TrayIconPoint();
  Click(setup, icon, 3);
  HWND menu = nullptr;
  // The condition stores what it finds, so menu holds the window once the wait succeeds and stays
  // null if it runs out. That is why the wait's own result is not used.
  WaitUntil("the tray menu open", [&] { return (menu = OpenPopupMenu()) != nullptr; });
  if (!r.Check(menu != nullptr, Format("right click on the icon opens the menu (window %s)", state))) return nullptr;
  // In the screen's corner the menu is moved to fit, so it only has to cover the pointer.
  const RECT m = RectIn(menu, nullptr);
  // One pixel of slack on each side: left and top are widened by 1, while right and bottom already
  // lie one past the menu's last pixel. A failure here is only reported, and the caller still gets
  // the menu.
  r.Check(icon.x >= m.left - 1 && icon.x <= m.right && icon.y >= m.top - 1 && icon.y <= m.bottom,
          "menu opened at the pointer", Format("menu %s, pointer %ld,%ld", RectText(m).c_str(), icon.x, icon.y));
  return menu;
}

// Whether the open menu went away; one left hanging is cancelled so later checks start clean.
bool MenuClosed(const Program& p) {
  // The result tells whether the menu closed by itself. A menu that goes only after the cancel
  // below still counts as a failure.
  if (WaitUntil("the menu closed", [] { return OpenPopupMenu() == nullptr; })) return true;
  PostMessageA(p.form, WM_CANCELMODE, 0, 0);
  WaitUntil("the menu closed", [] { return OpenPopupMenu() == nullptr; });
  return false;
}

// Caption, text, button and position of the about message; returns its OK button.
HWND CheckAbout(Report& r, HWND about) {
  r.Check(TextOf(about) == AppTitle, "about message captioned Veldrane-数据备份", TextOf(about));
  std::string text;
  bool icon = false;
  std::vector<HWND> buttons;
  for (HWND w : ChildrenOf(about)) {
    const std::string cls = ClassOf(w);
    if (lstrcmpiA(cls.c_str(), "Static") == 0) {
      if ((GetWindowLongA(w, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) icon = true;
      else if (!TextOf(w).empty()) text += TextOf(w);
    } else if (lstrcmpiA(cls.c_str(), "Button") == 0 && Visible(w)) {
      buttons.push_back(w);
    }
  }
  // The version this build was made as, which the exe's version resource also carries.
  const std::string version = "V" VELDRANE_VERSION_TEXT;
  const bool endsWithVersion = text.size() >= version.size() &&
                               text.compare(text.size() - version.size(), version.size(), version) == 0;
  r.Check(endsWithVersion && text.find('\n') == std::string::npos, "about text is one line ending with " + version,
          text);
  r.Check(!icon, "about message without an icon");
  r.Check(buttons.size() == 1 && TextOf(buttons[0]) == "OK", "a single button reading OK",
          Format("%d buttons", static_cast<int>(buttons.size())));
  const RECT a = RectIn(about, nullptr);
  const SIZE screen = ScreenSize();
  const int dx = (a.left + a.right) / 2 - screen.cx / 2;
  const int dy = (a.top + a.bottom) / 2 - screen.cy / 2;
  r.Check(std::abs(dx) <= 1 && std::abs(dy) <= 1, "about message centred on the screen",
          RectText(a) + Format(" on %ldx%ld", screen.cx, screen.cy));
  return buttons.size() == 1 ? buttons[0] : nullptr;
}

// The shell shows the icon's tip when the pointer rests on it.
void CheckTip(const Setup& setup, Report& r) {
  const POINT icon = TrayIconPoint();
  // Two moves, so that the pointer really travels onto the icon even if it was resting there
  // already.
  MoveMouse(setup, POINT{icon.x - 3, icon.y - 2});
  MoveMouse(setup, icon);
  HWND tip = nullptr;
  WaitUntil("the icon's tip shown", [&] {
    for (HWND w : TopLevelOf(0, true)) {
      if (ClassOf(w) == "tooltips_class32") tip = w;
    }
    return tip != nullptr;
  });
  r.Check(tip && TextOf(tip) == AppTitle, "the icon's tip reads Veldrane-数据备份", tip ? TextOf(tip) : "no tip");
  MoveMouse(setup, POINT{200, 200});
}

// The shell reports the clicks in order: once a right click after them has opened the menu, the
// program has handled every one of them (both of a double click). The menu is closed again.
bool ClicksHandled(const Setup& setup, Report& r, const Program& p, const std::string& state) {
  if (!OpenMenu(setup, r, state.c_str())) return false;
  Keys(setup, "Escape");
  return r.Check(MenuClosed(p), "Esc closes it");
}

void CheckLeftClicks(const Setup& setup, Report& r, Program& p) {
  const RECT shownAt = RectIn(p.form, nullptr);
  Click(setup, TrayIconPoint());
  r.Check(ClicksHandled(setup, r, p, "shown, after a left click") && BothVisible(p) &&
              SameRect(RectIn(p.form, nullptr), shownAt),
          "left click on the icon leaves the shown window in place", RectText(RectIn(p.form, nullptr)));

  struct Clicks {
    const char* name;
    int repeat;
  };
  const Clicks clicks[] = {{"left click", 1}, {"double click", 2}};
  for (const Clicks& c : clicks) {
    if (!r.Check(Hide(p), "close hides the window")) continue;
    Click(setup, TrayIconPoint(), 1, c.repeat);
    r.Check(ClicksHandled(setup, r, p, std::string("shown, after a ") + c.name) && BothVisible(p) &&
                SameRect(RectIn(p.form, nullptr), shownAt),
            Format("%s on the icon shows the hidden window at its place", c.name));
  }
}

// The shell's other mouse reports change nothing; WParam is not looked at.
void CheckOtherTrayMessages(Report& r, Program& p) {
  if (!r.Check(Hide(p), "close hides the window")) return;
  // WM_LBUTTONUP and WM_RBUTTONUP are left out: those are the two that show the window and open
  // the menu. Starting hidden makes an unwanted show noticeable.
  const UINT ignored[] = {WM_MOUSEMOVE,     WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                          WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP,     WM_MBUTTONDBLCLK};
  for (UINT msg : ignored) {
    const LRESULT result = Send(p.form, WM_TRAYICON, TRAY_ICON_ID, msg);
    r.Check(result == 0 && BothHidden(p) && OpenPopupMenu() == nullptr,
            Format("tray message 0x%04x does nothing", msg));
  }
  // Besides testing the WParam, this brings the window back, which the checks that follow in
  // SuiteTray start from.
  const LRESULT result = Send(p.form, WM_TRAYICON, 0, WM_LBUTTONUP);
  r.Check(result == 0 && WaitUntil("both windows shown", [&] { return BothVisible(p); }),
          "tray message WM_LBUTTONUP with another WParam still shows the window");
}

// Away from the screen's edges the menu's top-left corner is the pointer.
void CheckMenuAtPointer(const Setup& setup, Report& r, Program& p) {
  const POINT pointer{300, 200};
  // The tray message carries no position, so the pointer has to be in place before it is posted.
  MoveMouse(setup, pointer);
  // Posted, not sent: a popup menu runs its own message loop until it closes, and a send could be
  // held up here for as long as the menu is open.
  PostMessageA(p.form, WM_TRAYICON, TRAY_ICON_ID, WM_RBUTTONUP);
  HWND menu = nullptr;
  WaitUntil("the tray menu open", [&] { return (menu = OpenPopupMenu()) != nullptr; });
  if (!r.Check(menu != nullptr, "tray message WM_RBUTTONUP opens the menu")) return;
  const RECT m = RectIn(menu, nullptr);
  r.Check(m.left == pointer.x && m.top == pointer.y, "its top-left corner at the pointer (300,200)", RectText(m));
  Keys(setup, "Escape");
  r.Check(MenuClosed(p), "Esc closes it");
}

void CheckMenuClosing(const Setup& setup, Report& r, Program& p) {
  if (OpenMenu(setup, r, "shown")) {
    Screenshot(setup, "menu");
    Click(setup, POINT{200, 200});
    r.Check(MenuClosed(p), "a click outside closes the menu");
    r.Check(BothVisible(p), "the window stays shown");
  }
  if (r.Check(Hide(p), "close hides the window") && OpenMenu(setup, r, "hidden")) {
    Keys(setup, "Escape");
    r.Check(MenuClosed(p), "Esc closes the menu");
    // The menu's handler has returned once the program takes what was posted after it.
    r.Check(Drain(FindControls(p.form).ehour) && BothHidden(p), "the window stays hidden");
  }
}

void CheckShowItem(const Setup& setup, Report& r, Program& p) {
  // Round 0 clicks the item and round 1 presses its key, each from a freshly hidden window. A
  // round that cannot be set up is skipped without giving up the other.
  for (int byKey = 0; byKey < 2; byKey++) {
    const char* how = byKey ? "its key X" : "a click";
    if (!r.Check(Hide(p), "close hides the window")) continue;
    HWND menu = OpenMenu(setup, r, "hidden");
    if (!menu) continue;
    if (byKey) Keys(setup, kItemKeys[ItemShow]);
    else Click(setup, MenuItemPoint(menu, ItemShow));
    r.Check(WaitUntil("both windows shown",
                      [&] { return BothVisible(p); }), Format("显示 chosen by %s shows the window", how));
    // Called for its clean-up only: a menu still hanging is cancelled before the next round.
    MenuClosed(p);
  }
}

void CheckAboutItem(const Setup& setup, Report& r, Program& p) {
  // Shown window, chosen by a click, closed by a click on OK.
  if (HWND menu = OpenMenu(setup, r, "shown")) {
    Click(setup, MenuItemPoint(menu, ItemAbout));
    HWND about = ProgramDialog(p);
    if (r.Check(about != nullptr, "关于 chosen by a click opens the about message")) {
      HWND ok = CheckAbout(r, about);
      r.Check(!IsWindowEnabled(p.form), "main window takes no input while it is open");
      Screenshot(setup, "about");
      if (ok) Click(setup, Centre(ok));
      r.Check(WaitUntil("the about message closed",
                        [&] { return !IsWindow(about) || !Visible(about); }), "OK closes it");
      // The form's enabling is waited for separately, as it need not coincide with the message's
      // disappearance.
      r.Check(WaitUntil("the form enabled", [&] { return IsWindowEnabled(p.form) != FALSE; }) && BothVisible(p),
              "main window enabled and shown again");
    }
  }
  // Hidden window, chosen by its key, closed by Enter.
  if (r.Check(Hide(p), "close hides the window") && OpenMenu(setup, r, "hidden")) {
    Keys(setup, kItemKeys[ItemAbout]);
    HWND about = ProgramDialog(p);
    if (r.Check(about != nullptr, "关于 chosen by its key Y opens the about message")) {
      r.Check(BothHidden(p), "the window stays hidden");
      Keys(setup, "Return");
      r.Check(WaitUntil("the about message closed",
                        [&] { return !IsWindow(about) || !Visible(about); }), "Enter closes it");
      r.Check(BothHidden(p), "the window still hidden");
    }
  }
}

void CheckExitItem(const Setup& setup, Report& r, Program& p, bool byKey) {
  HWND menu = OpenMenu(setup, r, "shown");
  if (!menu) return;
  if (byKey) Keys(setup, kItemKeys[ItemExit]);
  else Click(setup, MenuItemPoint(menu, ItemExit));
  const DWORD code = p.WaitExit();
  const bool iconGone = !TrayIconPresent(p.form);
  r.Check(code == 0, Format("退出 chosen by %s ends the process", byKey ? "its key Z" : "a click"),
          Format("exit code %lu", code));
  r.Check(iconGone, "and removes the tray icon");
}

}  // namespace

void SuiteTray(const Setup& setup, Report& r) {
  {
    Program p;
    if (!r.Check(p.Start(setup), "program starts and shows its window")) return;
    // Added once the window is shown, so perhaps a moment after it.
    r.Check(WaitUntil("the tray icon", [&] { return TrayIconPresent(p.form); }), "tray icon present");
    CheckTip(setup, r);
    CheckLeftClicks(setup, r, p);
    CheckOtherTrayMessages(r, p);
    CheckMenuAtPointer(setup, r, p);
    CheckMenuClosing(setup, r, p);
    CheckShowItem(setup, r, p);
    CheckAboutItem(setup, r, p);
    if (!BothVisible(p)) PostMessageA(p.form, WM_TRAYICON, TRAY_ICON_ID, WM_LBUTTONUP);
    CheckExitItem(setup, r, p, true);
  }
  Program p;
  if (!r.Check(p.Start(setup), "program starts again")) return;
  CheckExitItem(setup, r, p, false);
}

}  // namespace e2e
