// A stage tried out on a scratch state: the game's generation, and the game's state put back.
#include "flow/stage_trial.h"

#include <cmath>
#include <utility>

#include "puzzle/board.h"
#include "puzzle/stage.h"
#include "solver/solver.h"

namespace morbane {
namespace {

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

}  // namespace

StageMade MakeStageFor(float number, int board_size, float difficulty) {
  const ScratchState scratch;
  const float rolls = 2.0f * (difficulty * difficulty);
  BuildStage(number, board_size, difficulty);
  StageMade made;
  made.scrambled = G.RollCount == rolls;
  made.starts_at_goal = StartEqualsGoal();
  return made;
}

StageForSolver MakeStageForSolver(float number, int board_size, float difficulty) {
  const ScratchState scratch;
  BuildStage(number, board_size, difficulty);
  StageForSolver stage;
  stage.start = solver::StonesOf(G.StartBoard, board_size);
  stage.goal = solver::StonesOf(G.Goal, board_size);
  for (int k = static_cast<int>(std::floor(G.RollCount)); k >= 1; --k)
    stage.scramble_undone.push_back(Roll{G.RollX[k] + 2 * G.RollDX[k], G.RollY[k] + 2 * G.RollDY[k],
                                         -G.RollDX[k], -G.RollDY[k]});
  return stage;
}

}  // namespace morbane
