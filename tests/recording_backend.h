// The recorder around any backend, for the tests: the real-time driver's observers told from the
// calls that pass through a backend, so that a whole run on a fake window can be recorded and
// replayed headless. The program records through the driver's observer (host/script/recorder.h).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/play_report.h"
#include "host/base/run_parts.h"
#include "host/script/recorder.h"

namespace morbane {

// The recorder around any backend, standing between it and the console: what the real-time
// driver tells its observers, told from the calls that pass through. Keys and pointer presses
// that arrive while the backend spends time are held for the game's next read, as the driver
// holds them.
class RecordingBackend final : public Backend {
 public:
  // Writes the script's opening lines, the time of day at the start among them.
  RecordingBackend(Backend& inner, ScriptOut& out,
                   std::function<double()> real_ms = SteadyMilliseconds);

  void GatherInput(InputSink& sink, bool wait) override;
  void SpendTime(double ms, InputSink& sink) override;
  void SpendIdleTime(double ms, InputSink& sink) override;
  double SecondsOfDay() override { return recorder_.ClockRead(inner_.SecondsOfDay()); }
  void Bell() override { inner_.Bell(); }
  void ProgramEnded(int status) override;
  Advisor* StageAdvisor() override { return inner_.StageAdvisor(); }
  void Reported(const PlayReport& report) override { inner_.Reported(report); }

  // A picture of the screen as it is now has been saved under `name`.
  void NoteScreenSaved(const std::string& name) { recorder_.ScreenSaved(name); }

 private:
  class Tap;  // the sink that notes what passes through
  void Spend(double ms, InputSink& sink, bool idle);

  Backend& inner_;
  Recorder recorder_;
  std::vector<HandedInput> held_;  // keys that came while time was spent
};

// Passes everything on to the game's sink, telling the recorder; keys that come while time is
// spent are held for the next read instead.
class RecordingBackend::Tap final : public InputSink {
 public:
  Tap(RecordingBackend& backend, InputSink& sink, bool spending)
      : backend_(backend), sink_(sink), spending_(spending) {}
  void PushKey(std::string character) override {
    if (character.empty()) return;
    Take({HandedInput::Kind::kKey, std::move(character), {}});
  }
  void PressPointer(int x, int y) override { Take({HandedInput::Kind::kPointer, "", {x, y}}); }
  void PressStop() override {
    if (spending_)
      backend_.recorder_.StopWhileSpending();
    else
      backend_.recorder_.Handed({HandedInput::Kind::kStop, "", {}});
    sink_.PressStop();
  }
  bool handed = false;

  // Hands `input` to the game now, or holds it for the next read.
  void Take(HandedInput input) {
    if (spending_) {
      backend_.held_.push_back(std::move(input));
      return;
    }
    Hand(std::move(input));
  }
  void Hand(HandedInput input) {
    handed = true;
    backend_.recorder_.Handed(input);
    if (input.kind == HandedInput::Kind::kPointer)
      sink_.PressPointer(input.point.x, input.point.y);
    else
      sink_.PushKey(std::move(input.key));
  }

 private:
  RecordingBackend& backend_;
  InputSink& sink_;
  bool spending_;
};

inline RecordingBackend::RecordingBackend(Backend& inner, ScriptOut& out,
                                          std::function<double()> real_ms)
    : inner_(inner), recorder_(out, std::move(real_ms)) {
  recorder_.RunStarts(inner_.SecondsOfDay());
}

inline void RecordingBackend::GatherInput(InputSink& sink, bool wait) {
  recorder_.ReadBegins(wait);
  Tap tap(*this, sink, false);
  // Keys that came while time was spent, in the order they came.
  std::vector<HandedInput> held = std::move(held_);
  held_.clear();
  for (HandedInput& input : held) tap.Hand(std::move(input));
  inner_.GatherInput(tap, wait && !tap.handed && !recorder_.ReadHasInput());
  recorder_.ReadEnds();
}

inline void RecordingBackend::SpendTime(double ms, InputSink& sink) {
  Spend(ms, sink, false);
}

inline void RecordingBackend::SpendIdleTime(double ms, InputSink& sink) {
  Spend(ms, sink, true);
}

inline void RecordingBackend::Spend(double ms, InputSink& sink, bool idle) {
  recorder_.SpendBegins(ms, idle);
  Tap tap(*this, sink, true);
  if (idle)
    inner_.SpendIdleTime(ms, tap);
  else
    inner_.SpendTime(ms, tap);
  recorder_.SpendEnds();
}

inline void RecordingBackend::ProgramEnded(int status) {
  recorder_.RunEnded(status);
  inner_.ProgramEnded(status);
}

}  // namespace morbane
