#pragma once

// A pop-up menu built afresh at every opening, with the automatic access keys of double-byte
// systems.

#include <string>
#include <vector>

#include "framework/component_win.h"

namespace fw {

class TMenuItem : public TComponent {
 public:
  static constexpr const char* ClassName = "TMenuItem";
  explicit TMenuItem(TComponent* owner) : TComponent(owner) {}

  const std::string& Caption() const { return caption_; }
  void Click();
  bool SetProperty(PropertyReader& reader) override;
  TMenuItem* AsMenuItem() override { return this; }

  TNotifyEvent OnClick;

 private:
  std::string caption_;
};

class TPopupMenu : public TComponent {
 public:
  static constexpr const char* ClassName = "TPopupMenu";
  explicit TPopupMenu(TComponent* owner) : TComponent(owner) {}

  // Opens the menu with its top-left corner at the screen point and runs the chosen item.
  void Popup(int x, int y);

  bool SetProperty(PropertyReader& reader) override;
  bool AddChild(TComponent& child) override;
  // The form's window owns the menu while it is open.
  void Loaded(TFormHost& host) override { host_ = &host; }

  // The captions as the menu shows them: on a double-byte ANSI code page each caption without
  // an access key gets one appended, "(&X)", the letters running up to Z for the last item.
  static std::vector<std::string> DisplayCaptions(const std::vector<std::string>& captions, bool doubleByte);

 private:
  TFormHost* host_ = nullptr;
  std::vector<TMenuItem*> items_;
};

}  // namespace fw
