// The next stage on the farewell: a stage of the same board size and difficulty, its number from
// the clock as a random stage's is, passed over while its stage would not be worth playing.
#pragma once

#include <optional>

#include "flow/run_record.h"
#include "flow/stage_trial.h"
#include "host/core/quick_start.h"

namespace morbane {

// The number of the next stage of `board_size` and `difficulty` at `seconds_of_day`: the random
// stage's number of that clock, or the first after it (from 32767 on to 0) that is worth playing
// and is not `last`, the stage just played.
float NextStageNumber(int board_size, float difficulty, double seconds_of_day,
                      std::optional<float> last = std::nullopt);

// The stage that N on the farewell of the run `outcome` starts, as --stage would give it; none
// for a run that played no stage or did not end on the farewell.
std::optional<StagePreset> NextStageAfter(const RunOutcome& outcome, double seconds_of_day);

}  // namespace morbane
