// A stage tried out: what the game's own stage generation makes of a stage number, board size
// and difficulty, on a scratch state that leaves the game's as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "console/play_report.h"

namespace morbane {

// What the game's own stage generation makes of a stage number, board size and difficulty.
struct StageMade {
  bool starts_at_goal = false;  // the start position equals the goal
  bool scrambled = false;       // every scrambling roll was found (none when no stone could roll)
};

// Builds the stage as the setup dialog does (seeding, the outside squares, the goal and the
// scramble) on a scratch copy of the game's state, which is left as it was.
StageMade MakeStageFor(float number, int board_size, float difficulty);

// A stage as a solver sees it: the stones of the active square at the start and in the goal as
// bitboards (solver/solver.h), and the scramble's rolls undone, the last one first, which lead
// from the start to the goal (the give-up replay).
struct StageForSolver {
  std::uint64_t start = 0, goal = 0;
  std::vector<Roll> scramble_undone;
};

// The stage as the setup dialog builds it, for a solver, on a scratch copy of the game's state,
// which is left as it was.
StageForSolver MakeStageForSolver(float number, int board_size, float difficulty);

// Whether the stage is one to offer: a scramble made whole whose start differs from the goal.
inline bool WorthPlaying(const StageMade& made) {
  return made.scrambled && !made.starts_at_goal;
}

}  // namespace morbane
