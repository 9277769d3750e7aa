#include "framework/menus_win.h"

#include <windows.h>

#include "base/handles_win.h"

namespace fw {

void TMenuItem::Click() { OnClick(this); }

bool TMenuItem::SetProperty(PropertyReader& r) {
  if (r.Is("Caption")) return r.Text(caption_);
  if (r.Is("OnClick")) return r.Notify(OnClick);
  return r.Unknown();
}

bool TPopupMenu::SetProperty(PropertyReader& r) {
  if (r.Is("AutoHotkeys")) return r.Expect("maAutomatic");
  if (r.Is("Left") || r.Is("Top")) return r.Ignore();
  return r.Unknown();
}

bool TPopupMenu::AddChild(TComponent& child) {
  TMenuItem* item = child.AsMenuItem();
  if (!item) return false;
  items_.push_back(item);
  return true;
}

std::vector<std::string> TPopupMenu::DisplayCaptions(const std::vector<std::string>& captions, bool doubleByte) {
  std::vector<std::string> shown(captions);
  if (!doubleByte) return shown;
  const int count = static_cast<int>(shown.size());
  for (int i = 0; i < count; ++i) {
    // Counts back from Z: of three items the first gets X and the last Z. A caption that already
    // contains an & still uses up its letter, and with more than 26 items the letter falls below
    // A, so the leading ones get none.
    const int letter = 'Z' - (count - 1 - i);
    if (letter < 'A' || shown[i].find('&') != std::string::npos) continue;
    shown[i] += "(&";
    shown[i] += static_cast<char>(letter);
    shown[i] += ')';
  }
  return shown;
}

void TPopupMenu::Popup(int x, int y) {
  if (!host_) return;
  std::vector<std::string> captions;
  for (const TMenuItem* item : items_) captions.push_back(item->Caption());
  CPINFO codePage = {};
  const bool doubleByte = GetCPInfo(CP_ACP, &codePage) && codePage.MaxCharSize > 1;
  captions = DisplayCaptions(captions, doubleByte);

  base::UniqueMenu menu(CreatePopupMenu());
  if (!menu) return;
  for (size_t i = 0; i < captions.size(); ++i) {
    AppendMenuA(menu.Get(), MF_STRING, i + 1, captions[i].c_str());
  }
  HWND owner = host_->FormWindow();
  // A notification-area menu closes on a click elsewhere or Esc only when its owner is the
  // foreground window, and the null message after it lets the next opening work at once.
  SetForegroundWindow(owner);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      menu.Get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, x, y, 0, owner, nullptr));
  PostMessageA(owner, WM_NULL, 0, 0);
  menu.Reset();
  if (chosen >= 1 && chosen <= items_.size()) items_[chosen - 1]->Click();
}

}  // namespace fw
