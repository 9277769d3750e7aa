#pragma once

// A message timer on the form's window: its ticks come through whatever message loop runs,
// modal ones included.

#include "framework/component_win.h"

namespace fw {

class TTimer : public TComponent, private TTimerTarget {
 public:
  static constexpr const char* ClassName = "TTimer";
  explicit TTimer(TComponent* owner) : TComponent(owner) {}
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  // Enabling starts a fresh period. False when the system refused the timer; the operator has
  // been told through the application's error handling by then.
  bool SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned interval);

  bool SetProperty(PropertyReader& reader) override;
  // Starts if the description enabled the timer.
  void Loaded(TFormHost& host) override;

  TNotifyEvent OnTimer;

 private:
  void Tick() override { OnTimer(this); }
  bool Update();

  TFormHost* host_ = nullptr;
  UINT_PTR id_ = 0;
  unsigned interval_ = 1000;
  bool enabled_ = true;
  bool running_ = false;
};

}  // namespace fw
