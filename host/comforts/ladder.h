// The ladder of stages by par: its levels (a board size and a band of par), the next stage that N
// draws for a level, and the level a stage's end leads to. Pure: the game's own stage generation
// on a scratch state, the table of pars and the solver in budgets of nodes, never of time.
#pragma once

#include <cstdint>
#include <optional>

#include "flow/next_stage.h"
#include "flow/run_record.h"

namespace morbane {

// A level: a board size and a band of par, both ends included.
struct LadderLevel {
  int level = 1;  // 1 to kTopLevel
  int size = 4;
  int lowest_par = 1;
  int highest_par = 2;
};

// Levels 1 to 4 on 4 x 4 (pars 1-2, 3-4, 5-6, 7-8), 5 to 8 on 6 x 6 (5-6, 7-8, 9-10, 11-12),
// 9 to 12 on 8 x 8 (7-8, 9-12, 13-14, 15-16: pars of 10 and 12 are rare there); the top level
// stays the top. Every par is even (a roll adds or takes one stone, and a scramble has an even
// number of rolls), so a band of two holds one par.
inline constexpr int kTopLevel = 12;

// The level `level`, clamped to 1 to kTopLevel.
LadderLevel LevelOf(int level);

// A stage's par as the ladder counts it: the table's entry, else the live solver's within the
// budget; an unproven par counts by the best solution found.
struct LadderPar {
  int rolls = 0;
  bool proven = false;
  bool tabled = false;             // from the table of pars
  std::uint64_t solver_nodes = 0;  // the live solver's work on it
};

// The live solver's work for one candidate, and for one whole choice; one core does a choice's
// in well under half a second (bench/ladder_bench prints what it takes).
inline constexpr std::uint64_t kCandidateNodes = 5000;
inline constexpr std::uint64_t kChoiceNodes = 80000;

// The par of a stage, with the live solver given at most `nodes`; none when nothing is known of
// it within them (no solution found) or the stage cannot be played.
std::optional<LadderPar> LadderParOf(float number, int size, float difficulty,
                                     std::uint64_t nodes = kCandidateNodes);

// The ladder's next stage: the stage itself and the par it was chosen by.
struct LadderStage {
  StagePreset preset;
  float number = 0;
  int size = 0;
  float difficulty = 0;
  LadderPar par;
  bool in_band = false;            // false only when the choice's budget ran out first
  std::uint64_t solver_nodes = 0;  // the live solver's work over every candidate tried
  int candidates = 0;              // the stages tried
};

// The next stage of `level` at `seconds_of_day`: for each whole difficulty that can reach the
// level's band, the smallest first, the numbers run from the clock's as N's do (passing over
// stages not worth playing and `last`), and the first whose par lies in the band is taken (so
// where the smallest difficulty reaches the band, the stage is N's own next stage of it). Should
// the choice's budget run out first, the candidate whose par came nearest the band is taken.
LadderStage NextLadderStage(int level, double seconds_of_day,
                            std::optional<float> last = std::nullopt);

// The level after a stage of `level` ended on its farewell with `outcome`, of par `par_rolls`:
// one up for a stage solved in at most its par and one roll more; the same for a stage given up
// or solved further over its par.
int LevelAfter(int level, const RunOutcome& outcome, std::optional<int> par_rolls);

}  // namespace morbane
