// The replay: a script's keys and clock handed to the game in the window, at the pace of the
// run it was recorded from.
#include "host/script/replay.h"

#include <cstdint>
#include <utility>

namespace morbane {
namespace {

// Collects what the script hands over at a read, so that the read's wait comes first.
class Collect final : public InputSink {
 public:
  explicit Collect(std::vector<HandedInput>& inputs) : inputs_(inputs) {}
  void PushKey(std::string key) override {
    inputs_.push_back({HandedInput::Kind::kKey, std::move(key), {}});
  }
  void PressStop() override { inputs_.push_back({HandedInput::Kind::kStop, "", {}}); }
  void PressPointer(int x, int y) override {
    inputs_.push_back({HandedInput::Kind::kPointer, "", {x, y}});
  }

 private:
  std::vector<HandedInput>& inputs_;
};

}  // namespace

bool ReplaySource::Read(bool wait, SourceRead& read) {
  if (player_.Finished()) return false;
  Collect collect(read.inputs);
  for (;;) {
    std::int64_t& idle_left = player_.IdleLeft();
    if (idle_left > 0) {
      if (!wait) {
        --idle_left;
        return true;
      }
      // A wait of the recorded run, in milliseconds; the game's time does not run meanwhile.
      read.wait_ms += static_cast<double>(idle_left);
      line_.Spend(static_cast<double>(idle_left));
      idle_left = 0;
    }
    if (player_.AtEnd()) return true;
    // No time passes within a read: a change of the clock is a clock line's.
    const double before = player_.SecondsOfDay();
    const bool handed = player_.RunToNextInput(collect, [](const ScriptEvent&) {});
    const double after = player_.SecondsOfDay();
    if (after != before) read.wait_ms += line_.Clock(after);
    if (handed || !wait) return true;
  }
}

}  // namespace morbane
