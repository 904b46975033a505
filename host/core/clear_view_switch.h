// The clear view in the real-time driver: followed through every run, drawn while it is on, and
// switched on and off by F3 (the page's toggle) at any moment.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "console/screen_model.h"
#include "host/core/clear_view.h"
#include "host/core/real_time.h"
#include "host/core/run_parts.h"

namespace morbane {

// Watches the driver's runs as an observer (it must be among every run's observers): the view
// looks at the screen at each read and learns every key and press handed over, whether it is on
// or off, so that switching it on shows at once what it would have shown all along. While it is
// on, the driver draws it over the picture it shows, so F12 and Print Screen save it too; off,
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
  void RunStarts(double seconds_of_day) override;
  void ReadBegins(bool wait) override;
  void Handed(const HandedInput& input) override;

 private:
  void ShowOverlay();
  void Learnt(int stuck_before);

  RealTimeDriver& driver_;
  const ScreenModel& screen_;
  ClearView view_;
  // The screen's revision that the view last looked at, while nothing was handed over since: the
  // view would learn nothing new from it (none: look again).
  std::optional<std::uint64_t> observed_;
  bool on_;
  std::function<void(bool)> switched_;
};

}  // namespace morbane
