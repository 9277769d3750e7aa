// The program at the prefix's DPI (run-e2e.sh runs this flow at 96, 120, 144 and 192 dpi, the
// prefix restarted between them): the layout scaled, every caption inside its control, the status
// clock, the tray menu, the icons drawn from the image made for the system's small size, and a
// message shown before there is a form.
// Also the README's pictures, at 100 % and 150 %.

#include <algorithm>
#include <cstdlib>

#include "base/handles_win.h"
#include "framework/ui_font_win.h"
#include "tests/e2e/e2e.h"
#include "tests/e2e/pixels.h"

namespace e2e {

namespace {

int Scale(int design, int dpi) { return MulDiv(design, dpi, 96); }

RECT Scaled(const RECT& r, int dpi) {
  return RECT{Scale(r.left, dpi), Scale(r.top, dpi), Scale(r.right, dpi), Scale(r.bottom, dpi)};
}

// Each edge within a pixel: the framework scales position and size separately, each rounded.
bool WithinRounding(const RECT& a, const RECT& b) {
  return std::abs(a.left - b.left) <= 1 && std::abs(a.top - b.top) <= 1 && std::abs(a.right - b.right) <= 1 &&
         std::abs(a.bottom - b.bottom) <= 1;
}

std::string Factor(int dpi) { return Format("%g", dpi / 96.0); }

void CheckLayout(Report& r, const Program& p, const Controls& c, int dpi) {
  const RECT form = RectIn(p.form, nullptr);
  r.Check(form.left == 502 && form.top == 298, "main form at its designed place, 502,298", RectText(form));
  RECT client = {};
  GetClientRect(p.form, &client);
  const RECT wantClient = Scaled(RECT{0, 0, 179, 150}, dpi);
  r.Check(WithinRounding(client, wantClient), Format("client area %s", RectText(wantClient).c_str()),
          RectText(client));

  RECT reach = {0, 0, 0, 0};
  bool inside = true;
  for (const Placed& item : DesignLayout) {
    HWND w = c.*(item.control);
    const RECT rect = RectIn(w, item.inGroup ? c.group : p.form);
    const RECT want = Scaled(item.rect, dpi);
    r.Check(WithinRounding(rect, want),
            Format("%s at %s, %s times its place at 96 dpi", item.name, RectText(want).c_str(), Factor(dpi).c_str()),
            RectText(rect));
    const RECT inForm = RectIn(w, p.form);
    inside = inside && inForm.left >= 0 && inForm.top >= 0 && inForm.right <= client.right &&
             inForm.bottom <= client.bottom;
    reach.right = std::max(reach.right, inForm.right);
    reach.bottom = std::max(reach.bottom, inForm.bottom);
  }
  r.Check(inside && reach.right == client.right && reach.bottom == client.bottom,
          "the client area fits the controls: all inside, none short of its edges",
          Format("controls reach %ld,%ld; client %ldx%ld", reach.right, reach.bottom, client.right, client.bottom));
}

// A font of this process for measuring: under Wine a font handle of another process is not usable.
class MeasuringDC {
 public:
  explicit MeasuringDC(HFONT font) : screen_(nullptr), old_(SelectObject(screen_.Get(), font)) {}
  ~MeasuringDC() { SelectObject(screen_.Get(), old_); }
  SIZE Extent(const std::string& text) const {
    SIZE size = {0, 0};
    GetTextExtentPoint32A(screen_.Get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
  }

 private:
  base::WindowDC screen_;
  HGDIOBJ old_;
};

// Each caption, measured in the font the framework makes for the form at this DPI, against the
// room its control leaves it.
void CheckCaptions(Report& r, const Controls& c, int dpi) {
  enum Kind { Label, Edit, Button, Group };
  struct Caption {
    const char* name;
    HWND Controls::*control;
    Kind kind;
  };
  const Caption captions[] = {
      {"GroupBox1", &Controls::group, Group},   {"Label1", &Controls::label1, Label},
      {"Ehour", &Controls::ehour, Edit},        {"Label3", &Controls::label3, Label},
      {"Emin", &Controls::emin, Edit},          {"Label2", &Controls::label2, Label},
      {"Button2", &Controls::button2, Button},  {"Button1", &Controls::button1, Button},
      {"Button3", &Controls::button3, Button},
  };
  const base::UniqueFont font = fw::CreateUiFont("MS Sans Serif", Scale(-11, dpi), DEFAULT_CHARSET);
  const MeasuringDC dc(font.Get());
  for (const Caption& caption : captions) {
    HWND w = c.*(caption.control);
    std::string text = TextOf(w);
    RECT client = {};
    GetClientRect(w, &client);
    int roomX = client.right, roomY = client.bottom;
    switch (caption.kind) {
      case Label:
        // Trailing spaces may wrap out of sight; the letters must not.
        text.erase(text.find_last_not_of(' ') + 1);
        break;
      case Edit: {
        const LRESULT margins = Send(w, EM_GETMARGINS);
        roomX -= LOWORD(margins) + HIWORD(margins);
        break;
      }
      case Button:
        // The raised edge and the focus rectangle inside it.
        roomX -= 6;
        roomY -= 4;
        break;
      case Group:
        // The caption interrupts the frame's top line, a little way in from each corner.
        roomX -= 2 * Scale(8, dpi);
        break;
    }
    const SIZE size = dc.Extent(text);
    r.Check(size.cx <= roomX && size.cy <= roomY, Format("%s's text \"%s\" fits inside it", caption.name, text.c_str()),
            Format("text %ldx%ld, room %dx%d", size.cx, size.cy, roomX, roomY));
  }
}

// The status bar writes in the system's status font, which this process makes the same.
void CheckStatusClock(Report& r, const Controls& c, const SYSTEMTIME& before, const SYSTEMTIME& after) {
  const std::string text = StatusText(c.status);
  r.Check(ShowsClockBetween(text, before, after, ':'), "status clock shows the start-up time", text);
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  const base::UniqueFont font(CreateFontIndirectA(&metrics.lfStatusFont));
  const SIZE size = MeasuringDC(font.Get()).Extent(text);
  RECT client = {};
  GetClientRect(c.status, &client);
  const int roomX = client.right - GetSystemMetrics(SM_CXVSCROLL);  // the size grip
  r.Check(size.cx <= roomX && size.cy <= client.bottom, "the clock fits in the status bar",
          Format("text %ldx%ld, room %dx%ld", size.cx, size.cy, roomX, client.bottom));
}

// The tray icon and the caption's small icon, read off the screen: the image of the icon file
// made for the system's small size, drawn as it is. As a yardstick, a larger image of the icon
// scaled to that size must not pass the same test.
void CheckIcons(const Setup& setup, Report& r, const Program& p) {
  const int size = GetSystemMetrics(SM_CXSMICON);
  const std::string ico = setup.workWin + "\\app.ico";
  const Image image = IconImage(ico, size);
  if (!r.Check(!image.Empty(), Format("the icon file has a %dx%d bitmap", size, size))) return;
  const int other = size == 32 ? 40 : 32;
  const Image resampled = Resampled(IconImage(ico, other), size);

  const POINT tray = TrayIconPoint();
  const RECT form = RectIn(p.form, nullptr);
  struct Place {
    const char* what;
    RECT area;
  };
  const Place places[] = {
      {"tray icon", RECT{tray.x - size, tray.y - size, tray.x + size, tray.y + size}},
      {"the form's caption icon",
       RECT{form.left, form.top, form.left + 4 * size, form.top + 2 * GetSystemMetrics(SM_CYFRAME) + 2 * size}},
  };
  // Read off the screen once the shell and the form have drawn both, however long that takes.
  Image screen;
  WaitUntil("both icons drawn on the screen", [&] {
    screen = CaptureScreen(setup);
    if (screen.Empty()) return false;
    for (const Place& place : places) {
      if (BestMatch(screen, image, place.area).share < 0.99) return false;
    }
    return true;
  });
  if (!r.Check(!screen.Empty(), "screen captured")) return;
  for (const Place& place : places) {
    const Match match = BestMatch(screen, image, place.area);
    const Match yardstick = BestMatch(screen, resampled, place.area);
    r.Check(match.share >= 0.99,
            Format("%s drawn from the %dx%d image, unscaled", place.what, size, size),
            Format("at %ld,%ld: %.1f %% of its opaque pixels", match.at.x, match.at.y, 100 * match.share));
    r.Check(yardstick.share < 0.9, Format("the %d px image scaled to %d would not pass", other, size),
            Format("%.1f %%", 100 * yardstick.share));
  }
}

void CheckTrayMenu(const Setup& setup, Report& r, const Program& p) {
  if (!r.Check(Hide(p), "close hides the window")) return;
  const POINT icon = TrayIconPoint();
  Click(setup, icon, 3);
  HWND menu = nullptr;
  WaitUntil("the tray menu open", [&] { return (menu = OpenPopupMenu()) != nullptr; });
  if (!r.Check(menu != nullptr, "right click on the tray icon opens the menu")) return;
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  const base::UniqueFont font(CreateFontIndirectA(&metrics.lfMenuFont));
  const MeasuringDC dc(font.Get());
  SIZE widest = {0, 0};
  for (const char* caption : {"显示(X)", "关于(Y)", "退出(Z)"}) {
    const SIZE size = dc.Extent(caption);
    widest.cx = std::max(widest.cx, size.cx);
    widest.cy = std::max(widest.cy, size.cy);
  }
  RECT client = {};
  GetClientRect(menu, &client);
  r.Check(client.right >= widest.cx && client.bottom >= 3 * widest.cy, "the menu has room for its three items",
          Format("menu %ldx%ld, widest item %ldx%ld", client.right, client.bottom, widest.cx, widest.cy));
  Keys(setup, "x");
  r.Check(WaitUntil("both windows shown", [&] { return BothVisible(p); }), "显示 chosen by its key X shows the window");
  WaitUntil("the menu closed", [] { return OpenPopupMenu() == nullptr; });
}

// A message shown before there is any form, that of a later start whose running copy does not
// answer (its GUI thread suspended here), is laid out in the form's font at this DPI as well.
void CheckMessageBeforeForm(const Setup& setup, Report& r, Program& p, int dpi) {
  if (!r.Check(SuspendThread(p.Thread()) != static_cast<DWORD>(-1), "the running copy's GUI thread suspended")) return;
  Program second;
  second.Launch(setup);
  HWND dialog = ProgramDialog(second);
  HWND text = dialog ? FindWindowExA(dialog, nullptr, "Static", nullptr) : nullptr;
  if (r.Check(text != nullptr, "a second start shows its message without a form of its own")) {
    const std::string message = TextOf(text);
    const base::UniqueFont font = fw::CreateUiFont("MS Sans Serif", Scale(-11, dpi), DEFAULT_CHARSET);
    base::WindowDC screen(nullptr);
    const HGDIOBJ old = SelectObject(screen.Get(), font.Get());
    RECT want = {0, 0, ScreenSize().cx * 5 / 8, 0};
    DrawTextA(screen.Get(), message.c_str(), -1, &want, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(screen.Get(), old);
    const RECT got = RectIn(text, dialog);
    const bool sized =
        std::abs((got.right - got.left) - want.right) <= 1 && std::abs((got.bottom - got.top) - want.bottom) <= 1;
    r.Check(sized, Format("its text is laid out in the form's font at %d dpi, %ldx%ld", dpi, want.right, want.bottom),
            Format("%ldx%ld", got.right - got.left, got.bottom - got.top));
  }
  ResumeThread(p.Thread());
  if (dialog) {
    if (HWND ok = FindChild(dialog, "Button", "OK")) PostMessageA(ok, BM_CLICK, 0, 0);
  }
  const DWORD code = second.WaitExit();
  r.Check(code == 2, "closed, the second start exits with exit code 2", Format("exit code %lu", code));
}

// A picture of the screen's rectangle, without the time stamps ImageMagick would write into it.
bool SavePicture(const Setup& setup, const RECT& area, const std::string& name) {
  return RunUnix(setup, Format("import -window root -crop %ldx%ld+%ld+%ld +repage -strip "
                               "-define png:exclude-chunks=date,time '%s/%s.png'",
                               area.right - area.left, area.bottom - area.top, area.left, area.top,
                               setup.shotsUnix.c_str(), name.c_str()));
}

}  // namespace

void SuiteDpi(const Setup& setup, Report& r, int dpi) {
  const int screenDpi = GetDeviceCaps(base::WindowDC(nullptr).Get(), LOGPIXELSY);
  if (!r.Check(screenDpi == dpi, Format("the prefix runs at %d dpi", dpi), Format("%d dpi", screenDpi))) return;
  SYSTEMTIME before, after;
  Program p;
  if (!StartShown(r, p, setup, before, after)) return;
  const Controls c = FindControls(p.form);
  if (!r.Check(c.Complete(), "all controls found")) return;
  WaitUntil("the tray icon there", [&] { return TrayIconPresent(p.form); });
  CheckLayout(r, p, c, dpi);
  CheckCaptions(r, c, dpi);
  CheckStatusClock(r, c, before, after);
  CheckIcons(setup, r, p);
  Screenshot(setup, Format("dpi-%d", dpi));
  CheckTrayMenu(setup, r, p);
  CheckMessageBeforeForm(setup, r, p, dpi);
  r.Check(ExitByButton(p, c), "退出 ends it");
}

// The README's pictures (scripts/pictures.sh copies them to docs/): the window with a margin of
// the desktop, and the open tray menu with the corner of the taskbar that holds the icon.
void SuitePictures(const Setup& setup, Report& r, int dpi) {
  const std::string percent = dpi == 96 ? "" : Format("-%d", dpi * 100 / 96);
  Program p;
  if (!r.Check(p.Start(setup), "program starts and shows its window")) return;
  const Controls c = FindControls(p.form);
  WaitUntil("the tray icon there", [&] { return TrayIconPresent(p.form); });
  Sleep(1000);
  RECT window = RectIn(p.form, nullptr);
  InflateRect(&window, Scale(6, dpi), Scale(6, dpi));
  r.Check(SavePicture(setup, window, "readme-window" + percent), "picture of the window");

  // Moved off the window so that no button shows the pointer's hover.
  MoveMouse(setup, POINT{100, 100});
  const POINT icon = TrayIconPoint();
  Click(setup, icon, 3);
  HWND menu = nullptr;
  WaitUntil("the tray menu open", [&] { return (menu = OpenPopupMenu()) != nullptr; });
  if (r.Check(menu != nullptr, "the tray menu opens")) {
    Sleep(500);
    const RECT m = RectIn(menu, nullptr);
    const int margin = Scale(8, dpi);
    const RECT area{std::min<LONG>(m.left, icon.x - GetSystemMetrics(SM_CXSMICON)) - margin, m.top - margin,
                    ScreenSize().cx, ScreenSize().cy};
    r.Check(SavePicture(setup, area, "readme-tray-menu" + percent), "picture of the tray menu");
    Keys(setup, "Escape");
    WaitUntil("the menu closed", [] { return OpenPopupMenu() == nullptr; });
  }
  r.Check(c.Complete() && ExitByButton(p, c), "退出 ends it");
}

}  // namespace e2e
