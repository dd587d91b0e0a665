/*
 * Timer controls over a precise QTimer: each timer joins its form's timers_ list when made and
 * leaves it when destroyed, and every change of interval or enabled state goes through Restart.
 */
#include "platform/toolkit/timer.h"

#include <QTimer>
#include <algorithm>

namespace mv::tk {

// --- Timer -----------------------------------------------------------------------------------

Timer::Timer(Form& form, int interval_ms)
    : form_(&form), timer_(std::make_unique<QTimer>()), interval_(std::max(interval_ms, 0)) {
  timer_->setTimerType(Qt::PreciseTimer);
  // An empty OnTimer makes a tick do nothing.
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    if (OnTimer) OnTimer();
  });
  form.timers_.push_back(this);
}

Timer::~Timer() {
  auto& v = form_->timers_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void Timer::Restart() {
  timer_->stop();
  if (enabled_ && interval_ > 0) timer_->start(interval_);
}

void Timer::SetInterval(int ms) {
  interval_ = std::max(ms, 0);
  Restart();
}

void Timer::SetEnabled(bool on) {
  enabled_ = on;
  Restart();
}

}  // namespace mv::tk
