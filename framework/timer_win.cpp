#include "framework/timer_win.h"

#include "framework/application_win.h"

namespace fw {

TTimer::TTimer(TForm* owner) : TComponent(owner), form_(owner), id_(static_cast<UINT_PTR>(owner->NextControlId())) {
  owner->AddTimer(this);
}

TTimer::~TTimer() {
  if (running_ && form_->Handle()) KillTimer(form_->Handle(), id_);
}

bool TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  return Update();
}

void TTimer::SetInterval(unsigned interval) {
  interval_ = interval;
  Update();
}

void TTimer::Start() { Update(); }

void TTimer::Tick() { OnTimer(this); }

// Every change restarts the period from now.
bool TTimer::Update() {
  HWND window = form_->Handle();
  if (!window) return true;
  if (running_) KillTimer(window, id_);
  running_ = false;
  if (!enabled_ || interval_ == 0 || !OnTimer) return true;
  if (!SetTimer(window, id_, interval_, nullptr)) {
    Application.ShowException("Not enough timers available.");
    return false;
  }
  running_ = true;
  return true;
}

bool TTimer::SetProperty(PropertyReader& r) {
  if (r.Is("Enabled")) return r.Bool(enabled_);
  if (r.Is("Interval")) {
    int interval = 0;
    if (!r.Int(interval)) return false;
    if (interval < 0) return r.Fail("0 or more");
    interval_ = static_cast<unsigned>(interval);
    return true;
  }
  if (r.Is("OnTimer")) return r.Notify(OnTimer);
  // The form designer's position of the icon for a non-visual component.
  if (r.Is("Left") || r.Is("Top")) return r.Ignore();
  return r.Unknown();
}

}  // namespace fw
