// The next stage on the farewell: a stage of the same board size and difficulty, its number from
// the clock as a random stage's is, passed over while its stage would not be worth playing.
#pragma once

#include <optional>
#include <string>

#include "flow/run_record.h"
#include "flow/stage_trial.h"

namespace morbane {

// A stage as the dialog's three answers, each kept as written so that it is typed exactly so.
struct StagePreset {
  std::string number;      // the appointed stage number
  std::string size;        // the board size: 4, 6 or 8
  std::string difficulty;  // 1 to 5, a fraction allowed
};

// A number as the dialog's input takes it back: the shortest text that reads as that very
// number (whole numbers without a point).
std::string TypedNumber(float value);

// The number of the next stage of `board_size` and `difficulty` at `seconds_of_day`: the random
// stage's number of that clock, or the first after it (from 32767 on to 0) that is worth playing
// and is not `last`, the stage just played.
float NextStageNumber(int board_size, float difficulty, double seconds_of_day,
                      std::optional<float> last = std::nullopt);

// The stage that N on the farewell of the run `outcome` starts, as --stage would give it; none
// for a run that played no stage or did not end on the farewell.
std::optional<StagePreset> NextStageAfter(const RunOutcome& outcome, double seconds_of_day);

}  // namespace morbane
