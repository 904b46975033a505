// The replay: a key script (one that --record wrote, or any other) played in the window at the
// pace it was recorded, after which the player plays on from there. A source of the real-time
// driver (host/base/run_parts.h), of its input and of its clock.
//
// It is the headless driver's reading of the script: a read of the game carries out the
// script's lines up to the next key, STOP or idle line, and an idle read costs the game's own
// poll time, as a step of a busy wait (`idle 100` in play takes a tenth of a second). The game's
// clock is the script's (12:00:00 until a clock line, then running on with the time the game
// spends), so that every screen is the headless driver's; the summary of a run that ends while
// the script plays ends at that clock too. The time line of the run (host/script/time_line.h)
// sets the pace: an idle count that comes before a key the game waits for is waited out in
// milliseconds, as the recorder wrote the wait there, and a clock line ahead of the time line by
// up to ten minutes is waited out too. Shot and text lines write nothing here. Meanwhile the
// player's keys and F2 are dropped; STOP, the close button and the window's own keys (full screen,
// a picture of the screen) work as ever. When the game reads the keyboard after the script has run
// out, the player takes over, and the game's clock carries on from the script's.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "host/base/run_parts.h"
#include "host/script/script.h"
#include "host/script/time_line.h"

namespace morbane {

class ReplaySource final : public RunSource {
 public:
  explicit ReplaySource(std::vector<ScriptEvent> events) : player_(std::move(events)) {}
  // The script read as it plays (host/script/script_file.h); a line that cannot be read ends
  // the run (ScriptUnreadable).
  explicit ReplaySource(std::unique_ptr<ScriptSource> script) : player_(std::move(script)) {}

  bool Read(bool wait, SourceRead& read) override;
  bool Shows() const override { return true; }
  bool TakesPlayerKeys() const override { return false; }
  void Spend(double ms) override {
    player_.Spend(ms);
    line_.Spend(ms);
  }
  bool PacesIdlePolls() const override { return true; }
  // The script's clock, which also ends the summary of a run that ends while the script plays:
  // START and the end on the one clock that the game's own screen shows, which a record sets
  // at its last read to the second its run ended at.
  std::optional<double> SecondsOfDay() override { return player_.SecondsOfDay(); }

 private:
  ScriptPlayer player_;
  ScriptTimeLine line_;
};

}  // namespace morbane
