/*
 * Runs a component's timer on the form's window. Loaded takes an id from the host and registers
 * the timer there before the first Update; SetEnabled and SetInterval store their value and let
 * Update stop and restart the window's timer to match.
 */
#include "framework/timer_win.h"

namespace fw {

TTimer::~TTimer() {
  if (running_ && host_->FormWindow()) KillTimer(host_->FormWindow(), id_);
}

bool TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  return Update();
}

void TTimer::SetInterval(unsigned interval) {
  interval_ = interval;
  Update();
}

void TTimer::Loaded(TFormHost& host) {
  host_ = &host;
  id_ = static_cast<UINT_PTR>(host.NextId());
  host.AddTimer(id_, *this);
  Update();
}

// Every change restarts the period from now.
bool TTimer::Update() {
  // Until Loaded supplies a host, changes are only stored and count as success.
  HWND window = host_ ? host_->FormWindow() : nullptr;
  if (!window) return true;
  if (running_) KillTimer(window, id_);
  running_ = false;
  if (!enabled_ || interval_ == 0 || !OnTimer) return true;
  if (!SetTimer(window, id_, interval_, nullptr)) {
    host_->ShowException("Not enough timers available.");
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
    // Tested while still signed: as unsigned, -1 would become 4294967295.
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
