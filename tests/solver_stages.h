// A stage as the solver's tests see it: made by the game's own stage builder, as its start, its
// goal and its give-up replay.
#pragma once

#include <cmath>
#include <vector>

#include "puzzle/board.h"
#include "puzzle/stage.h"
#include "solver/solver.h"

namespace morbane {

struct StageCase {
  solver::Stones start = 0, goal = 0;
  std::vector<solver::Roll> replay;  // the scrambling rolls undone, the last one first
};

inline StageCase GameStage(int size, int number, int difficulty) {
  G = GameState{};
  BuildStage(static_cast<float>(number), size, static_cast<float>(difficulty));
  StageCase c;
  c.start = solver::StonesOf(G.StartBoard, size);
  c.goal = solver::StonesOf(G.Goal, size);
  for (int k = static_cast<int>(std::floor(G.RollCount)); k >= 1; --k)
    c.replay.push_back(solver::Roll{G.RollX[k] + 2 * G.RollDX[k], G.RollY[k] + 2 * G.RollDY[k],
                                    -G.RollDX[k], -G.RollDY[k]});
  return c;
}

}  // namespace morbane
