#pragma once

// A message timer on the owner form's window: its ticks come through whatever message loop runs,
// modal ones included.

#include "framework/forms_win.h"

namespace fw {

class TTimer : public TComponent {
 public:
  static constexpr const char* ClassName = "TTimer";
  explicit TTimer(TForm* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  // Enabling starts a fresh period. False when the system refused the timer; the operator has
  // been told through the application's error handling by then.
  bool SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned interval);

  // The form's WM_TIMER for this timer.
  UINT_PTR Id() const { return id_; }
  void Tick();

  bool SetProperty(PropertyReader& reader) override;
  // The form's window exists from here on: start if the description enabled the timer.
  void Start();

  TNotifyEvent OnTimer;

 private:
  bool Update();

  TForm* form_;
  UINT_PTR id_;
  unsigned interval_ = 1000;
  bool enabled_ = true;
  bool running_ = false;
};

}  // namespace fw
