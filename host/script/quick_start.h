// The quick start: a stage given on the command line (or the page's address) answers the setup
// dialog for the player, and the introduction and the title are passed over.
//
// The game is not told: the answers reach it as the keys a player would type, each at the read
// that would take it (Space at the introduction and at the title, then the board size, Return,
// Y, the difficulty, Return, Y, 2, Return for an appointed stage, the number, Return, Y). So the
// stage, its screen and everything the run keeps are those that typing the same answers gives.
// Until the game has read the last of these keys, nothing is shown and no time is spent: the
// title's pause costs nothing, and the first picture is the play screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "flow/next_stage.h"
#include "host/base/run_parts.h"

namespace morbane {

// Reads "N-S-D", or the stage line's own form "NｰSｰD" (the half-width prolonged-sound mark, in
// UTF-8), with spaces and a percent sign in front passed over as the stage line shows them. The
// number is all before the last two separators, so a negative number or an exponent with a sign
// is taken whole. Gives nothing, and the one line naming the value, when the dialog would not
// take an answer at once: a board size other than 4, 6 or 8, a difficulty outside 1 to 5, or a
// number that its input does not read as one (or that would not fit on its row).
std::optional<StagePreset> ParseStagePreset(std::string_view text, std::string* error);

// The keys that answer the dialog with `preset`, from the introduction on.
std::vector<std::string> PresetKeys(const StagePreset& preset);

// The quick start as a source of the real-time driver: one preset key at each read until all
// are read, meanwhile nothing shown and no time spent.
class QuickStartSource final : public RunSource {
 public:
  explicit QuickStartSource(const StagePreset& preset) : keys_(PresetKeys(preset)) {}

  bool Read(bool wait, SourceRead& read) override;
  bool Shows() const override { return false; }
  bool TakesPlayerKeys() const override { return false; }

  // Whether every preset key has been handed over.
  bool Done() const { return next_ == keys_.size(); }

 private:
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
};

// The same for the headless driver, standing between the console and `inner`: from the last
// preset key on it is `inner`.
class QuickStartBackend final : public Backend {
 public:
  QuickStartBackend(Backend& inner, const StagePreset& preset);

  void GatherInput(InputSink& sink, bool wait) override;
  void SpendTime(double ms, InputSink& sink) override;
  void SpendIdleTime(double ms, InputSink& sink) override;
  double SecondsOfDay() override { return inner_.SecondsOfDay(); }
  void Bell() override { inner_.Bell(); }
  void ProgramEnded(int status) override { inner_.ProgramEnded(status); }
  Advisor* StageAdvisor() override { return inner_.StageAdvisor(); }
  void Reported(const PlayReport& report) override { inner_.Reported(report); }

  bool Done() const { return keys_.Done(); }

 private:
  Backend& inner_;
  QuickStartSource keys_;
};

}  // namespace morbane
