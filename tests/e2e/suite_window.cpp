// Start-up, the main window and its layout, the buttons, hiding and showing, the tray icon's life.

#include "tests/e2e/e2e.h"

#include <commctrl.h>

namespace e2e {

namespace {

// True only for a non-empty box: "12" fully selected packs to 0 in the low word and 2 in the high
// word. An empty box gives 0 and 0, which would pass for selected but for the last condition.
bool WholeTextSelected(HWND edit) {
  // Across processes only the packed result, not the two pointers, comes back.
  const LRESULT packed = Send(edit, EM_GETSEL);
  const DWORD from = LOWORD(packed), to = HIWORD(packed);
  return from == 0 && to == static_cast<DWORD>(TextOf(edit).size()) && to > 0;
}

// Detail text for the checks on minimising. IsIconic gives a BOOL, so it is compared with 0 to
// print as 0 or 1.
std::string WindowStates(const Program& p) {
  return Format("app visible %d iconic %d; form visible %d iconic %d", Visible(p.app), IsIconic(p.app) != 0,
                Visible(p.form), IsIconic(p.form) != 0);
}

// Runs before the caller has checked that every control exists, so each handle from `c` is tested
// before use here. `before` and `after` bracket the start, and `baselineButtons` was counted ahead
// of it, so the program's own button is the one on top.
void CheckStartUp(const Setup& setup, Report& r, Program& p, const Controls& c, const SYSTEMTIME& before,
                  const SYSTEMTIME& after, int baselineButtons) {
  r.Check(TextOf(p.app) == AppTitle, "application window titled Veldrane-数据备份", TextOf(p.app));
  r.Check(TextOf(p.form) == FormCaption, "main form titled 数据备份", TextOf(p.form));
  r.Check(GetWindow(p.form, GW_OWNER) == p.app, "main form owned by the application window");
  r.Check(GetWindow(p.app, GW_OWNER) == nullptr, "application window unowned");

  RECT appRect = RectIn(p.app, nullptr);
  // Zero size and visible belong together: the window shows nothing itself, yet it is the unowned
  // one, and an owned form gets no taskbar button by default. Hidden, or made a tool window, it
  // would give the program no button either.
  r.Check(appRect.right == appRect.left && appRect.bottom == appRect.top, "application window of zero size",
          RectText(appRect));
  const LONG appEx = GetWindowLongA(p.app, GWL_EXSTYLE);
  r.Check(Visible(p.app) && !(appEx & WS_EX_TOOLWINDOW), "application window visible, not a tool window",
          Format("exstyle 0x%lx", appEx));
  r.Check(WaitUntil("the program's taskbar button", [&] { return TaskbarButtonCount() == baselineButtons + 1; }),
          "one taskbar button for the program", Format("%d buttons", TaskbarButtonCount()));

  RECT formRect = RectIn(p.form, nullptr);
  r.Check(formRect.left == 502 && formRect.top == 298, "main form placed at 502,298", RectText(formRect));
  RECT client = {};
  GetClientRect(p.form, &client);
  r.Check(client.right == 179 && client.bottom == 150, "client area 179x150", RectText(client));
  const LONG style = GetWindowLongA(p.form, GWL_STYLE);
  r.Check((style & WS_THICKFRAME) && (style & WS_SYSMENU) && (style & WS_MINIMIZEBOX) && (style & WS_MAXIMIZEBOX),
          "sizeable frame, system menu, minimise and maximise boxes", Format("style 0x%lx", style));

  // Each entry names its control by a pointer to a member of Controls. A control that is not found
  // fails its own check and is skipped, so the rest of the layout is still compared.
  for (const Placed& item : DesignLayout) {
    HWND w = c.*(item.control);
    if (!r.Check(w != nullptr, Format("%s found", item.name))) continue;
    // The design rectangles are relative to the direct parent, so a control inside the group is
    // measured from the group and the others from the form. With the wrong parent every position
    // would be off by the group's own offset.
    HWND parent = item.inGroup ? c.group : p.form;
    RECT rect = RectIn(w, parent);
    r.Check(GetAncestor(w, GA_PARENT) == parent && SameRect(rect, item.rect),
            Format("%s at %s", item.name, RectText(item.rect).c_str()), RectText(rect));
    if (item.caption) r.Check(TextOf(w) == item.caption, Format("%s reads \"%s\"", item.name, item.caption));
  }
  if (c.status) {
    r.Check(GetWindowLongA(c.status, GWL_STYLE) & SBARS_SIZEGRIP, "status bar with size grip");
    const std::string text = StatusText(c.status);
    // The clock's text cannot be known exactly, so it has to lie between the two times taken
    // around the start.
    r.Check(ShowsClockBetween(text, before, after, ':'), "status clock shows the start-up time", text);
  }

  if (c.ehour) {
    // The focus is waited for first, because it is entering the box that selects its text; asked
    // earlier, the selection might not be there yet.
    r.Check(WaitUntil("the focus in Ehour",
                      [&] { return FocusOf(p.form) == c.ehour; }), "focus in Ehour after start-up");
    r.Check(WholeTextSelected(c.ehour), "Ehour's text selected");
  }
  // Added once the window is shown, so perhaps a moment after it.
  r.Check(WaitUntil("the tray icon", [&] { return TrayIconPresent(p.form); }),
          "tray icon present (form's handle, id 100)");
  Screenshot(setup, "window");
}

// Tab follows the tab order, not the visual order; entering an edit box selects its text.
void CheckKeyboard(const Setup& setup, Report& r, Program& p, const Controls& c) {
  struct Step {
    const char* key;
    HWND Controls::*expected;
  };
  // The first five steps go once round the whole tab order and end in Ehour, where they began; the
  // last two go back over the wrap and forward again. The typing below relies on this end: the
  // focus in Ehour with its text selected.
  const Step steps[] = {
      {"Tab", &Controls::button1}, {"Tab", &Controls::button2}, {"Tab", &Controls::emin},
      {"Tab", &Controls::button3}, {"Tab", &Controls::ehour},   {"shift+Tab", &Controls::button3},
      {"Tab", &Controls::ehour},
  };
  for (const Step& step : steps) {
    HWND expected = c.*(step.expected);
    Keys(setup, step.key);
    bool ok = WaitUntil("the focus moved", [&] { return FocusOf(p.form) == expected; });
    // Only edit boxes have a selection to look at; for the buttons the focus alone decides.
    if (ok && ClassOf(expected) == "Edit") ok = WholeTextSelected(expected);
    r.Check(ok, Format("%s moves the focus to %s", step.key, TextOf(expected).c_str()));
  }

  // Typed into Ehour with its text selected: only digits get in, at most two.
  struct Typed {
    const char* keys;
    const char* text;
  };
  // The cases build on each other and must stay in this order. "a" and "minus" are refused and
  // leave "12" selected, so "0 7" replaces it with "07" and puts the caret at the end; "5" is then
  // a third digit and is refused.
  const Typed typed[] = {{"a", "12"}, {"minus", "12"}, {"0 7", "07"}, {"5", "07"}};
  for (const Typed& t : typed) {
    // Keys are handled in order: once a shift+Tab typed after them has moved the focus on to
    // 退出, they have been handled. Then back, with the selection as they left it.
    Keys(setup, std::string(t.keys) + " shift+Tab");
    const bool handled = WaitUntil("the keys handled (the shift+Tab after them moved the focus on)",
                                   [&] { return FocusOf(p.form) == c.button3; });
    const std::string text = TextOf(c.ehour);
    r.Check(handled && text == t.text, Format("typing \"%s\" into Ehour leaves \"%s\"", t.keys, t.text), text);
    // Read before Tab goes back, as entering the box selects everything again. Without putting the
    // old selection back, the "5" of the last case would replace the selected "07" instead of
    // being refused for length.
    const LRESULT selection = Send(c.ehour, EM_GETSEL);
    Keys(setup, "Tab");
    WaitUntil("the focus back in Ehour", [&] { return FocusOf(p.form) == c.ehour; });
    Send(c.ehour, EM_SETSEL, LOWORD(selection), HIWORD(selection));
  }
  Send(c.ehour, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("12"));
}

// Expects an empty expdata.log and a stopped schedule. The log is compared with exact line counts,
// 1, 2 and 3, so a click that started the script twice would fail too; another run added here
// shifts the later counts.
void CheckButtons(const Setup& setup, Report& r, const Program& p, const Controls& c) {
  // Immediate backup: once by message, once by a real mouse click.
  const std::vector<HWND> windowsBefore = TopLevelOf(0, true);
  Send(c.button1, BM_CLICK);
  bool ok = WaitUntil("expdata.cmd's first line in its log", [&] { return LogLines(setup, "expdata.log") == 1; });
  const std::string log = LogText(setup, "expdata.log");
  r.Check(ok && log.find(setup.workWin) != std::string::npos,
          "立即备份 (message) runs expdata.cmd in the working folder", log);
  // The sample script lingers a moment after its line: its console must be on the screen while
  // it runs.
  bool console = false;
  // `console` stays true once a new window has been seen, even if it closes before the next look.
  // The end of the run also ends the wait, so a script without a console fails without using up
  // the whole time limit.
  WaitUntil("a console window, or the end of the run", [&] {
    console = console || NewWindows(windowsBefore) > 0;
    return console || p.RunsEnded();
  });
  r.Check(console, "with a visible console window");
  // The script's console may cover the button for a moment.
  const POINT centre = Centre(c.button1);
  // A real click goes to whatever window lies on top at that point, so it would be lost on the
  // console if it were still there.
  WaitUntil("the button uncovered", [&] { return WindowFromPoint(centre) == c.button1; });
  Click(setup, centre);
  ok = WaitUntil("expdata.cmd's second line in its log", [&] { return LogLines(setup, "expdata.log") == 2; });
  r.Check(ok, "立即备份 (mouse click) runs expdata.cmd again", Format("%d lines", LogLines(setup, "expdata.log")));
  r.Check(TextOf(c.button2) == StartCaption && IsWindowEnabled(c.ehour) && IsWindowEnabled(c.emin),
          "立即备份 leaves the schedule stopped");

  // The toggle's two states.
  Send(c.button2, BM_CLICK);
  // No wait is needed here: the click was sent, not posted, so the program has handled it by the
  // time Send returns.
  r.Check(TextOf(c.button2) == StopCaption && !IsWindowEnabled(c.ehour) && !IsWindowEnabled(c.emin),
          "toggle on: 关闭自动备份, time boxes disabled", TextOf(c.button2));
  // 立即备份 while the schedule runs: the script starts, the schedule stays as it was.
  const std::string clock = StatusText(c.status);
  Send(c.button1, BM_CLICK);
  ok = WaitUntil("expdata.cmd's third line in its log", [&] { return LogLines(setup, "expdata.log") == 3; });
  r.Check(ok && TextOf(c.button2) == StopCaption && !IsWindowEnabled(c.ehour) && StatusText(c.status) == clock,
          "立即备份 while on runs expdata.cmd and leaves the schedule as it was",
          Format("%d lines", LogLines(setup, "expdata.log")));
  const POINT toggle = Centre(c.button2);
  WaitUntil("the toggle uncovered", [&] { return WindowFromPoint(toggle) == c.button2; });
  Click(setup, toggle);
  r.Check(WaitUntil("the toggle switched off",
                    [&] { return TextOf(c.button2) == StartCaption; }) && IsWindowEnabled(c.ehour) &&
              IsWindowEnabled(c.emin),
          "toggle off (mouse click): 启动自动备份, time boxes enabled", TextOf(c.button2));
}

// Switching on checks the time: a time that can never come is refused with a message, one digit
// gets its leading zero.
void CheckTimeValidation(const Setup& setup, Report& r, Program& p, const Controls& c) {
  // `shownHour` and `shownMinute` are what the boxes must read afterwards: the typed text
  // unchanged when refused, the padded one when accepted.
  struct Case {
    const char* hour;
    const char* minute;
    bool accepted;
    const char* shownHour;
    const char* shownMinute;
  };
  // 24 and 60 are the first values past each range, and the empty hour is no number at all. 9 and
  // 5 must come out as 09 and 05.
  const Case cases[] = {{"24", "00", false, "24", "00"}, {"12", "60", false, "12", "60"},
                        {"", "00", false, "", "00"},     {"9", "5", true, "09", "05"}};
  for (const Case& t : cases) {
    Send(c.ehour, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.hour));
    Send(c.emin, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.minute));
    // Posted, because a refusal opens a message box: a sent click would return only once the box
    // is closed, and it is this function that closes it further down.
    PostMessageA(c.button2, BM_CLICK, 0, 0);
    const std::string name = Format("switching on at \"%s\":\"%s\"", t.hour, t.minute);
    if (t.accepted) {
      const bool on = WaitUntil("the toggle switched on", [&] { return TextOf(c.button2) == StopCaption; });
      r.Check(on && TextOf(c.ehour) == t.shownHour && TextOf(c.emin) == t.shownMinute,
              name + Format(" is accepted as %s:%s", t.shownHour, t.shownMinute),
              TextOf(c.ehour) + ":" + TextOf(c.emin));
      // Back to stopped, since a click on a running schedule would switch it off instead of
      // checking the time.
      Send(c.button2, BM_CLICK);
      continue;
    }
    HWND box = ProgramDialog(p);
    std::string text;
    if (box) {
      // The message's text sits in the dialog's static controls, so their texts are joined. With
      // no dialog the text stays empty and the check below fails.
      for (HWND w : ChildrenOf(box)) {
        if (lstrcmpiA(ClassOf(w).c_str(), "Static") == 0) text += TextOf(w);
      }
    }
    r.Check(box && TextOf(box) == AppTitle && text == "请输入有效的时间：时 00-23，分 00-59。",
            name + " is refused with a message", text);
    r.Check(TextOf(c.button2) == StartCaption && IsWindowEnabled(c.ehour) && TextOf(c.ehour) == t.shownHour &&
                TextOf(c.emin) == t.shownMinute,
            "the schedule stays stopped, the boxes unchanged");
    // The box must be gone before the next case, as it keeps the form from taking input while it
    // is open.
    if (box) {
      Keys(setup, "Return");
      WaitUntil("the message closed", [&] { return !IsWindow(box) || !Visible(box); });
    }
  }
  Send(c.ehour, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("12"));
  Send(c.emin, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("00"));
}

// A point of the window's frame where the window itself reports the part asked for (a caption
// button), found by asking it along the caption rows.
bool FramePoint(HWND w, LRESULT part, POINT* at) {
  const RECT r = RectIn(w, nullptr);
  // Searches from the top right, where the caption buttons are, in steps of 2 pixels and no deeper
  // than 40, so that a window without the part ends the search soon.
  for (LONG y = r.top + 2; y < r.top + 40 && y < r.bottom; y += 2) {
    for (LONG x = r.right - 2; x > r.left; x -= 2) {
      if (Send(w, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == part) {
        // The middle of the run of points that give that part on this row.
        LONG left = x;
        while (left > r.left && Send(w, WM_NCHITTEST, 0, MAKELPARAM(left - 1, y)) == part) left--;
        *at = POINT{(left + x) / 2, y + 3};
        // The shifted point is asked once more, as it may have left the part. `*at` is then
        // already written although the result is false, so callers must go by the result.
        return Send(w, WM_NCHITTEST, 0, MAKELPARAM(at->x, at->y)) == part;
      }
    }
  }
  return false;
}

// Needs both windows shown at entry and leaves them so: each way of closing is followed by a click
// on the tray icon. If the close box is not found, only the part with the real click is left out.
void CheckHideAndShow(const Setup& setup, Report& r, Program& p, int baselineButtons) {
  const RECT shownAt = RectIn(p.form, nullptr);
  // The close box under a real click.
  POINT closeBox = {};
  if (r.Check(FramePoint(p.form, HTCLOSE, &closeBox), "close box found")) {
    Click(setup, closeBox);
    r.Check(WaitUntil("both windows hidden",
                      [&] { return BothHidden(p); }), "a click on the close box hides both windows",
            Format("clicked at %ld,%ld", closeBox.x, closeBox.y));
    r.Check(p.Running() && TrayIconPresent(p.form), "process and tray icon remain");
    // Stands in for the shell's callback to the form: the icon's id in wParam, the mouse message
    // in lParam.
    PostMessageA(p.form, WM_TRAYICON, TRAY_ICON_ID, WM_LBUTTONUP);
    r.Check(WaitUntil("both windows shown",
                      [&] { return BothVisible(p); }), "tray message WM_LBUTTONUP shows both windows");
  }
  struct Close {
    const char* how;
    HWND Program::*target;
    UINT msg;
    WPARAM wp;
  };
  const Close closes[] = {
      {"WM_CLOSE to the form", &Program::form, WM_CLOSE, 0},
      {"SC_CLOSE to the application window (taskbar's Close)", &Program::app, WM_SYSCOMMAND, SC_CLOSE},
  };
  for (const Close& close : closes) {
    PostMessageA(p.*(close.target), close.msg, close.wp, 0);
    r.Check(WaitUntil("both windows hidden",
                      [&] { return BothHidden(p); }), Format("%s hides both windows", close.how));
    r.Check(p.Running() && TrayIconPresent(p.form), "process and tray icon remain");
    // The taskbar drops and adds buttons in its own time, after the windows have changed, so both
    // counts are waited for.
    r.Check(WaitUntil("the taskbar button gone",
                      [&] { return TaskbarButtonCount() == baselineButtons; }), "taskbar button gone",
            Format("%d buttons", TaskbarButtonCount()));

    PostMessageA(p.form, WM_TRAYICON, TRAY_ICON_ID, WM_LBUTTONUP);
    r.Check(WaitUntil("both windows shown",
                      [&] { return BothVisible(p); }), "tray message WM_LBUTTONUP shows both windows");
    r.Check(SameRect(RectIn(p.form, nullptr), shownAt), "shown at the same place and size",
            RectText(RectIn(p.form, nullptr)));
    // A window left with the tool window style would be visible again but without a taskbar
    // button.
    r.Check(!(GetWindowLongA(p.app, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) &&
                WaitUntil("the program's taskbar button", [&] { return TaskbarButtonCount() == baselineButtons + 1; }),
            "taskbar button back");
  }
}

// The icon is first removed and seen to be gone; otherwise the old one, still there, would pass
// for one added again.
void CheckTaskbarCreated(Report& r, Program& p) {
  r.Check(DeleteTrayIcon(p.form) && !TrayIconPresent(p.form), "tray icon removed from outside");
  const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
  DWORD_PTR ignored = 0;
  // A broadcast waits for other programs' windows too, so hung ones are passed over and the wait
  // for each is limited. The single result says nothing about the icon, which is looked for
  // afterwards.
  SendMessageTimeoutA(HWND_BROADCAST, taskbarCreated, 0, 0, SMTO_ABORTIFHUNG, 3000, &ignored);
  r.Check(WaitUntil("the tray icon there",
                    [&] { return TrayIconPresent(p.form); }), "tray icon back after TaskbarCreated");
}

void CheckMinimise(const Setup& setup, Report& r, Program& p, int baselineButtons) {
  POINT minimiseBox = {};
  if (r.Check(FramePoint(p.form, HTMINBUTTON, &minimiseBox), "minimise box found")) {
    Click(setup, minimiseBox);
  } else {
    // Without the box the same command is posted directly, so the checks on minimising and
    // restoring still have something to look at.
    PostMessageA(p.form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  }
  const bool minimised = WaitUntil("minimised", [&] { return IsIconic(p.app) && !Visible(p.form); });
  r.Check(minimised, "the form's minimise box minimises the application window and takes the form along",
          WindowStates(p));
  r.Check(TaskbarButtonCount() == baselineButtons + 1, "taskbar button stays");
  std::vector<HWND> buttons = TaskbarButtons();
  // Clicked only if there is exactly one button, which must then be the program's. With several
  // there is no telling which is the right one, and nothing restores the window.
  if (buttons.size() == 1) Click(setup, Centre(buttons[0]));
  r.Check(WaitUntil("restored", [&] { return !IsIconic(p.app) && Visible(p.form); }),
          "a click on the taskbar button restores both");
}

// Ends the program `p` stands for, so it has to come after every check that uses its windows. The
// form's handle is used once more after the end, only to name the icon.
void CheckExit(Report& r, Program& p, const Controls& c) {
  PostMessageA(c.button3, BM_CLICK, 0, 0);
  const DWORD code = p.WaitExit();
  // Asked at once: the shell drops the icons of dead windows by itself a little later.
  const bool iconGone = !TrayIconPresent(p.form);
  r.Check(code == 0, "退出 ends the process with exit code 0", Format("exit code %lu", code));
  r.Check(iconGone, "退出 removes the tray icon");
}

// The start-up show mode a shortcut gives.
void CheckShowModes(const Setup& setup, Report& r) {
  struct Mode {
    const char* name;
    int showCmd;
  };
  const Mode modes[] = {{"SW_SHOWMINNOACTIVE", SW_SHOWMINNOACTIVE}, {"SW_SHOWMAXIMIZED", SW_SHOWMAXIMIZED}};
  for (const Mode& mode : modes) {
    // A new process for each mode, so its controls have to be found again: handles from an earlier
    // run mean nothing here. It is ended before the next one starts.
    Program p;
    if (!r.Check(p.Start(setup, mode.showCmd), Format("started with %s", mode.name))) continue;
    if (mode.showCmd == SW_SHOWMAXIMIZED) {
      r.Check(WaitUntil("maximised", [&] { return IsZoomed(p.form) && Visible(p.form); }), "main form maximised");
    } else {
      const bool minimised = WaitUntil("minimised", [&] { return IsIconic(p.app) && !Visible(p.form); });
      r.Check(minimised, "application window minimised, form not shown", WindowStates(p));
    }
    r.Check(ExitByButton(p, FindControls(p.form)), "退出 ends it");
  }
}

}  // namespace

// The buttons are counted before the start, as later counts are measured against that number. Each
// check up to CheckExit hands on the same running program with its window shown and the schedule
// stopped, which the next one relies on. Missing controls end the suite early, since the checks
// after that send to them without testing.
void SuiteWindow(const Setup& setup, Report& r) {
  const int baselineButtons = TaskbarButtonCount();
  SYSTEMTIME before, after;
  Program p;
  if (!StartShown(r, p, setup, before, after)) return;
  const Controls c = FindControls(p.form);
  CheckStartUp(setup, r, p, c, before, after, baselineButtons);
  if (!r.Check(c.Complete(), "all controls found")) return;
  CheckKeyboard(setup, r, p, c);
  CheckButtons(setup, r, p, c);
  CheckTimeValidation(setup, r, p, c);
  CheckHideAndShow(setup, r, p, baselineButtons);
  CheckTaskbarCreated(r, p);
  CheckMinimise(setup, r, p, baselineButtons);
  CheckExit(r, p, c);
  CheckShowModes(setup, r);
}

}  // namespace e2e
