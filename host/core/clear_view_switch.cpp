// The clear view in the real-time driver, switched on and off.
#include "host/core/clear_view_switch.h"

#include <utility>
#include <vector>

namespace morbane {

ClearViewSwitch::ClearViewSwitch(RealTimeDriver& driver, const ScreenModel& screen, bool on,
                                 std::function<void(bool)> switched)
    : driver_(driver), screen_(screen), on_(on), switched_(std::move(switched)) {
  driver_.SetHostKeyHook([this](HostKey key) {
    if (key != HostKey::kClearView) return false;
    Switch();
    return true;
  });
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
    driver_.SetOverlay([this](std::vector<Rgb>& picture) { view_.Draw(screen_, picture); });
  else
    driver_.SetOverlay(nullptr);
}

void ClearViewSwitch::RunStarts(double /*seconds_of_day*/) {
  view_ = ClearView{};
  observed_.reset();
}

void ClearViewSwitch::ReadBegins(bool /*wait*/) {
  // The game reads the keyboard hundreds of times a second while nothing changes.
  if (observed_ == screen_.Revision()) return;
  observed_ = screen_.Revision();
  const int stuck = view_.StuckSquare();
  view_.Observe(screen_);
  Learnt(stuck);
}

void ClearViewSwitch::Handed(const HandedInput& input) {
  observed_.reset();
  const int stuck = view_.StuckSquare();
  if (input.kind == HandedInput::Kind::kKey)
    view_.KeyHandedOver(input.key);
  else if (input.kind == HandedInput::Kind::kPointer)
    view_.PressHandedOver(input.point.x, input.point.y);
  Learnt(stuck);
}

void ClearViewSwitch::Learnt(int stuck_before) {
  // The mark of a stuck pick comes and goes with keys that change nothing on the screen.
  if (on_ && view_.StuckSquare() != stuck_before) driver_.OverlayChanged();
}

}  // namespace morbane
