// The replay: a key script (one that --record wrote, or any other) played in the window at the
// pace it was recorded, after which the player plays on from there.
//
// It is the headless driver's reading of the script on top of a real backend: a read of the
// game carries out the script's lines up to the next key, STOP or idle line, an idle read costs
// the game's own poll time, and the game's clock is the script's (12:00:00 until a clock line,
// then running on with the time the game spends). An idle count that comes before a key the
// game waits for is waited out in milliseconds, as the recorder wrote the wait there. Shot and
// text lines write nothing here. Meanwhile the player's keys are dropped; STOP presses reach
// the game, and the backend's own keys (full screen, a picture of the screen) work as ever.
// When the game reads the keyboard after the script has run out, the backend is the player's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/backend.h"
#include "host/script/script.h"

namespace morbane {

class ReplayBackend final : public Backend {
 public:
  // `done` is called once, when the script has run out and the player takes over.
  ReplayBackend(Backend& inner, std::vector<ScriptEvent> events, std::function<void()> done = {});
  // The script read as it plays (host/script/script_file.h).
  ReplayBackend(Backend& inner, std::unique_ptr<ScriptSource> script,
                std::function<void()> done = {});

  void GatherInput(InputSink& sink, bool wait) override;
  void SpendTime(double ms, InputSink& sink) override;
  void SpendIdleTime(double ms, InputSink& sink) override;
  double SecondsOfDay() override;
  void Bell() override { inner_.Bell(); }
  void ProgramEnded(int status) override { inner_.ProgramEnded(status); }

  bool Done() const { return done_; }

 private:
  class Filter;
  void Finish();

  Backend& inner_;
  ScriptPlayer player_;
  std::function<void()> on_done_;
  bool done_ = false;
};

}  // namespace morbane
