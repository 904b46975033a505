// The clear view in the real-time driver, switched on and off.
#include "host/driver/clear_view_switch.h"

#include <utility>
#include <vector>

namespace morbane {

ClearViewSwitch::ClearViewSwitch(RealTimeDriver& driver, const ScreenModel& screen, bool on,
                                 std::function<void(bool)> switched)
    : driver_(driver), screen_(screen), on_(on), switched_(std::move(switched)) {
  driver_.TakeAction(HostAction::kClearView, [this] { Switch(); });
  ShowOverlay();
}

void ClearViewSwitch::Switch() {
  on_ = !on_;
  ShowOverlay();
  if (switched_) switched_(on_);
}

void ClearViewSwitch::ShowOverlay() {
  // Off, the driver has no overlay at all, so that its pictures are exactly those it shows
  // without the view.
  if (on_)
    driver_.SetOverlay(
        [this](std::vector<Rgb>& picture) { DrawClearView(driver_.Report(), screen_, picture); });
  else
    driver_.SetOverlay(nullptr);
}

void ClearViewSwitch::Reported(const PlayReport& report) {
  // The mark of a stuck pick comes and goes with keys that change nothing on the screen.
  const int stuck = StuckSquare(report);
  if (stuck == stuck_) return;
  stuck_ = stuck;
  if (on_) driver_.OverlayChanged();
}

}  // namespace morbane
