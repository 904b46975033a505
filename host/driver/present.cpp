// The cadence of pictures.
#include "host/driver/present.h"

namespace morbane {

double PresentCadence::WaitMs(double now_ms) const {
  if (answer_pending_ || !shown_any_) return 0.0;
  const double wait = last_ms_ + frame_ms_ - now_ms;
  return wait > 0 ? wait : 0.0;
}

}  // namespace morbane
