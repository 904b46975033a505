// The next stage on the farewell: a stage of the same board size and difficulty, its number from
// the clock as a random stage's is, passed over while its stage would not be worth playing.
#pragma once

#include <optional>

#include "flow/run_record.h"
#include "host/core/quick_start.h"

namespace morbane {

// What the game's own stage generation makes of a stage number, board size and difficulty.
struct StageMade {
  bool starts_at_goal = false;  // the start position equals the goal
  bool scrambled = false;       // every scrambling roll was found (none when no stone could roll)
};

// Builds the stage as the setup dialog does (seeding, the outside squares, the goal and the
// scramble) on a scratch copy of the game's state, which is left as it was.
StageMade MakeStageFor(float number, int board_size, float difficulty);

// Whether the stage is one to offer: a scramble made whole whose start differs from the goal.
inline bool WorthPlaying(const StageMade& made) {
  return made.scrambled && !made.starts_at_goal;
}

// The number of the next stage of `board_size` and `difficulty` at `seconds_of_day`: the random
// stage's number of that clock, or the first after it (from 32767 on to 0) that is worth playing
// and is not `last`, the stage just played.
float NextStageNumber(int board_size, float difficulty, double seconds_of_day,
                      std::optional<float> last = std::nullopt);

// The stage that N on the farewell of the run `outcome` starts, as --stage would give it; none
// for a run that played no stage or did not end on the farewell.
std::optional<StagePreset> NextStageAfter(const RunOutcome& outcome, double seconds_of_day);

}  // namespace morbane
