// Timer controls, ticking on the user-interface thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/toolkit/form.h"

class QTimer;

namespace mv::tk {

// A timer control: ticks every Interval ms on the UI thread while enabled, inside DoEvents too.
// A tick that falls due while the handler still runs comes as soon as it has returned.
class Timer {
 public:
  explicit Timer(Form& form, int interval_ms = 0);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Setting the interval or enabling restarts the count; an interval of 0 never ticks.
  void SetInterval(int ms);
  int Interval() const { return interval_; }
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }

  std::function<void()> OnTimer;

 private:
  void Restart();
  Form* form_;
  std::unique_ptr<QTimer> timer_;
  int interval_;
  bool enabled_ = false;
};

}  // namespace mv::tk
