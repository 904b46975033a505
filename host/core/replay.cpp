// The replay: a script's keys handed to the game in the window, then the player's.
#include "host/core/replay.h"

#include <cstdint>
#include <utility>

#include "host/core/recorder.h"

namespace morbane {
namespace {

// A wait cut short by a key goes on when more than this of it is left.
constexpr double kWaitSliceMs = 10.0;

}  // namespace

// What reaches the game while the script plays: STOP presses only.
class ReplayBackend::Filter final : public InputSink {
 public:
  explicit Filter(InputSink& sink) : sink_(sink) {}
  void PushKey(std::string) override {}
  void PressPointer(int, int) override {}
  void PressStop() override { sink_.PressStop(); }

 private:
  InputSink& sink_;
};

ReplayBackend::ReplayBackend(Backend& inner, std::vector<ScriptEvent> events,
                             std::function<void()> done)
    : inner_(inner), player_(std::move(events)), on_done_(std::move(done)) {}

ReplayBackend::ReplayBackend(Backend& inner, std::unique_ptr<ScriptSource> script,
                             std::function<void()> done)
    : inner_(inner), player_(std::move(script)), on_done_(std::move(done)) {}

void ReplayBackend::Finish() {
  done_ = true;
  if (on_done_) on_done_();
}

void ReplayBackend::GatherInput(InputSink& sink, bool wait) {
  if (!done_ && player_.Finished()) Finish();
  if (done_) return inner_.GatherInput(sink, wait);
  Filter filter(sink);
  // The window goes on showing the screen and taking its own keys and STOP.
  inner_.GatherInput(filter, false);
  for (;;) {
    std::int64_t& idle_left = player_.IdleLeft();
    if (idle_left > 0) {
      if (!wait) {
        --idle_left;
        return;
      }
      // A wait of the recorded run, in milliseconds, which the player's keys do not cut short;
      // the game's time does not run meanwhile.
      const double until = SteadyMilliseconds() + static_cast<double>(idle_left);
      inner_.SpendTime(static_cast<double>(idle_left), filter);
      while (until - SteadyMilliseconds() > kWaitSliceMs) inner_.SpendTime(0, filter);
      idle_left = 0;
    }
    if (player_.AtEnd()) return;
    // The script's shot and text lines write nothing in the window.
    if (player_.RunToNextInput(sink, [](const ScriptEvent&) {}) || !wait) return;
  }
}

void ReplayBackend::SpendTime(double ms, InputSink& sink) {
  if (done_) return inner_.SpendTime(ms, sink);
  player_.Spend(ms);
  Filter filter(sink);
  inner_.SpendTime(ms, filter);
}

void ReplayBackend::SpendIdleTime(double ms, InputSink& sink) {
  if (done_) return inner_.SpendIdleTime(ms, sink);
  player_.Spend(ms);
  Filter filter(sink);
  inner_.SpendIdleTime(ms, filter);
}

double ReplayBackend::SecondsOfDay() {
  return done_ ? inner_.SecondsOfDay() : player_.SecondsOfDay();
}

}  // namespace morbane
