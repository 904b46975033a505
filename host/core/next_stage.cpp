// The next stage: the game's generation on a scratch state, and the number from the clock.
#include "host/core/next_stage.h"

#include <cstdio>
#include <utility>

#include "console/console.h"
#include "flow/setup.h"
#include "puzzle/board.h"
#include "puzzle/stage.h"

namespace morbane {
namespace {

// The numbers a random stage can have.
constexpr int kLastStageNumber = 32767;

// The game's state as it was, put back however the generation ends.
class ScratchState {
 public:
  ScratchState() : saved_(std::exchange(G, GameState{})) {}
  ~ScratchState() { G = std::move(saved_); }
  ScratchState(const ScratchState&) = delete;
  ScratchState& operator=(const ScratchState&) = delete;

 private:
  GameState saved_;
};

bool StartEqualsGoal() {
  for (int x = G.Margin; x <= 7 - G.Margin; ++x) {
    for (int y = G.Margin; y <= 7 - G.Margin; ++y) {
      if (G.StartBoard[x][y] != G.Goal[x][y]) return false;
    }
  }
  return true;
}

// A number as the dialog's input takes it: whole numbers without a point, else the shortest form.
std::string Typed(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

StageMade MakeStageFor(float number, int board_size, float difficulty) {
  const ScratchState scratch;
  G.BoardSize = board_size;
  G.Margin = (board_size < 8 ? 1 : 0) + (board_size < 6 ? 1 : 0);
  G.Difficulty = difficulty;
  G.StageNumber = number;
  G.Rng.Random(-1);
  G.Rng.SeedRandom(static_cast<double>(number));
  MarkOutsideSquares();
  const float rolls = 2.0f * (difficulty * difficulty);
  MakeStage();
  StageMade made;
  made.scrambled = G.RollCount == rolls;
  made.starts_at_goal = StartEqualsGoal();
  return made;
}

float NextStageNumber(int board_size, float difficulty, double seconds_of_day,
                      std::optional<float> last) {
  const float first = StageNumberOfClock(FormatClock(seconds_of_day));
  float number = first;
  // Nearly every number is worth playing; should none be, the clock's number is taken as it is.
  for (int tried = 0; tried <= kLastStageNumber; ++tried) {
    if (number != last && WorthPlaying(MakeStageFor(number, board_size, difficulty))) return number;
    number = number >= kLastStageNumber ? 0 : number + 1;
  }
  return first;
}

std::optional<StagePreset> NextStageAfter(const RunOutcome& outcome, double seconds_of_day) {
  if (!outcome.Played || !outcome.Farewell()) return std::nullopt;
  const float number =
      NextStageNumber(outcome.BoardSize, outcome.Difficulty, seconds_of_day, outcome.StageNumber);
  return StagePreset{Typed(number), Typed(static_cast<float>(outcome.BoardSize)),
                     Typed(outcome.Difficulty)};
}

}  // namespace morbane
