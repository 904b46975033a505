// The deadline schedule of the busy waits.
#include "host/driver/pacer.h"

#include <cmath>

namespace morbane {

double Pacer::Step(double cost_ms, double now_ms) {
  if (!scheduled_ || now_ms - due_ms_ > greatest_lag_ms_) {
    due_ms_ = now_ms;
    scheduled_ = true;
  }
  due_ms_ += cost_ms;
  // Around the due time, or ahead of it and never after.
  const double lead = runs_ahead_ ? shortest_sleep_ms_ : shortest_sleep_ms_ / 2;
  sleeping_ = due_ms_ - now_ms >= lead;
  if (!sleeping_) return 0.0;
  wake_ms_ = runs_ahead_ ? due_ms_ : due_ms_ + lead;
  return wake_ms_ - now_ms;
}

double Pacer::AheadMs(double now_ms) const {
  if (!scheduled_) return 0.0;
  const double ahead = due_ms_ - now_ms;
  return ahead > 0 ? ahead : 0.0;
}

double Pacer::Remaining(double now_ms) const {
  if (!sleeping_) return 0.0;
  const double left = wake_ms_ - now_ms;
  return left > 0 ? left : 0.0;
}

double MillisUntilClockTicks(double seconds_of_day) {
  // The shown second changes at each half second of the time of day.
  const double next = std::floor(seconds_of_day + 0.5) + 0.5;
  return (next - seconds_of_day) * 1000.0;
}

}  // namespace morbane
