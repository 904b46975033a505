// A stage as the solver's tests see it: made by the game's own stage builder, as its start, its
// goal and its give-up replay.
#pragma once

#include <utility>
#include <vector>

#include "flow/stage_trial.h"
#include "solver/solver.h"

namespace morbane {

struct StageCase {
  solver::Stones start = 0, goal = 0;
  std::vector<solver::Roll> replay;  // the scrambling rolls undone, the last one first
};

inline StageCase GameStage(int size, int number, int difficulty) {
  StageForSolver built =
      MakeStageForSolver(static_cast<float>(number), size, static_cast<float>(difficulty));
  return StageCase{built.start, built.goal, std::move(built.scramble_undone)};
}

}  // namespace morbane
