// The clear view in the real-time driver: followed through every run, drawn while it is on, and
// switched on and off by F3 (the page's toggle) at any moment.
#pragma once

#include <functional>

#include "console/screen_model.h"
#include "host/base/run_parts.h"
#include "host/comforts/clear_view.h"
#include "host/driver/real_time.h"

namespace morbane {

// Watches the driver's runs as an observer (it must be among every run's observers), for the
// changes of the play report that the screen does not show. While it is on, the driver draws the
// view of its play report over the picture it shows, so F12 and Print Screen save it too; off,
// the driver has no overlay and every picture is the screen model's alone.
class ClearViewSwitch final : public RunObserver {
 public:
  // Takes F3 and the overlay of `driver`, whose screen model is `screen`; `on`: the view starts
  // on (--clear-view, ?view=clear). `switched` hears of each switch, with the view's new state.
  ClearViewSwitch(RealTimeDriver& driver, const ScreenModel& screen, bool on,
                  std::function<void(bool on)> switched = {});
  ClearViewSwitch(const ClearViewSwitch&) = delete;
  ClearViewSwitch& operator=(const ClearViewSwitch&) = delete;

  bool On() const { return on_; }
  // On to off and back; the whole picture is shown again.
  void Switch();

  // RunObserver.
  void Reported(const PlayReport& report) override;

 private:
  void ShowOverlay();

  RealTimeDriver& driver_;
  const ScreenModel& screen_;
  int stuck_ = -1;  // the square of the stuck pick's mark, as last drawn
  bool on_;
  std::function<void(bool)> switched_;
};

}  // namespace morbane
