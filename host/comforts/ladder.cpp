// The ladder of stages by par: the levels, the next stage's choice and the step up.
#include "host/comforts/ladder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "console/console.h"
#include "flow/setup.h"
#include "flow/stage_trial.h"
#include "solver/par_table.h"
#include "solver/solver.h"

namespace morbane {
namespace {

constexpr int kLastStageNumber = 32767;
// The candidates one choice looks at, at most: past the solver's budget only the table answers.
constexpr int kMostCandidates = 600;

struct Band {
  int size, lowest, highest;
};
constexpr std::array<Band, kTopLevel> kLevels = {{{4, 1, 2},
                                                  {4, 3, 4},
                                                  {4, 5, 6},
                                                  {4, 7, 8},
                                                  {6, 5, 6},
                                                  {6, 7, 8},
                                                  {6, 9, 10},
                                                  {6, 11, 12},
                                                  {8, 7, 8},
                                                  {8, 9, 12},
                                                  {8, 13, 14},
                                                  {8, 15, 16}}};

// The whole difficulties whose scramble is long enough to reach `band`, fewest rolls first: the
// scramble of difficulty d has 2 d^2 rolls, and a par is never longer.
std::vector<int> DifficultiesFor(const Band& band) {
  std::vector<int> difficulties;
  for (int d = 1; d <= 5 && difficulties.size() < 2; ++d)
    if (2 * d * d >= band.lowest) difficulties.push_back(d);
  return difficulties;
}

// How far a par lies outside the band (0 inside).
int Distance(const Band& band, int rolls) {
  return rolls < band.lowest ? band.lowest - rolls : std::max(0, rolls - band.highest);
}

}  // namespace

LadderLevel LevelOf(int level) {
  level = std::clamp(level, 1, kTopLevel);
  const Band& band = kLevels[static_cast<std::size_t>(level - 1)];
  return {level, band.size, band.lowest, band.highest};
}

std::optional<LadderPar> LadderParOf(float number, int size, float difficulty,
                                     std::uint64_t nodes) {
  if (!WorthPlaying(MakeStageFor(number, size, difficulty))) return std::nullopt;
  if (const std::optional<solver::TabledPar> tabled = solver::TabledParOf(number, size, difficulty))
    return LadderPar{tabled->rolls, tabled->proven, true, 0};
  if (nodes == 0) return std::nullopt;
  const StageForSolver built = MakeStageForSolver(number, size, difficulty);
  // The small tables, so that the page and the window choose alike and quickly.
  solver::Search search(size, built.start, built.goal, solver::Limits::Small());
  search.Offer(built.scramble_undone);
  search.Step(nodes);
  if (search.Best() < 0) return std::nullopt;
  return LadderPar{search.Best(), search.Proven(), false, search.Nodes()};
}

LadderStage NextLadderStage(int level, double seconds_of_day, std::optional<float> last) {
  const LadderLevel at = LevelOf(level);
  const Band band{at.size, at.lowest_par, at.highest_par};
  const std::vector<int> difficulties = DifficultiesFor(band);
  const float first = StageNumberOfClock(FormatClock(seconds_of_day));
  std::uint64_t left = kChoiceNodes;
  LadderStage chosen;
  std::optional<int> nearest;
  // The smallest difficulty first, its numbers from the clock's on, as N's next stage walks them;
  // then the next difficulty from the clock's number again.
  for (const int d : difficulties) {
    const float difficulty = static_cast<float>(d);
    float number = first;
    for (int tried = 0; tried < kMostCandidates;
         ++tried, number = number >= kLastStageNumber ? 0 : number + 1) {
      if (number == last) continue;
      ++chosen.candidates;
      const std::optional<LadderPar> par =
          LadderParOf(number, band.size, difficulty, std::min(left, kCandidateNodes));
      if (!par) {
        // Past the budget only the table answers; a stage it has no entry for ends this walk.
        if (left == 0) break;
        continue;
      }
      left -= std::min(left, par->solver_nodes);
      chosen.solver_nodes += par->solver_nodes;
      const int distance = Distance(band, par->rolls);
      if (nearest && distance >= *nearest) continue;
      nearest = distance;
      chosen.number = number;
      chosen.size = band.size;
      chosen.difficulty = difficulty;
      chosen.par = *par;
      chosen.in_band = distance == 0;
      if (chosen.in_band) break;
    }
    if (chosen.in_band) break;
  }
  // Should nothing at all be known (no table and no budget), the clock's own stage of the level.
  if (!nearest) {
    chosen.number =
        NextStageNumber(band.size, static_cast<float>(difficulties.front()), seconds_of_day, last);
    chosen.size = band.size;
    chosen.difficulty = static_cast<float>(difficulties.front());
  }
  chosen.preset = {TypedNumber(chosen.number), TypedNumber(static_cast<float>(chosen.size)),
                   TypedNumber(chosen.difficulty)};
  return chosen;
}

int LevelAfter(int level, const RunOutcome& outcome, std::optional<int> par_rolls) {
  level = std::clamp(level, 1, kTopLevel);
  const bool near_par = outcome.StageEnding == RunRecord::Ending::kSolved && par_rolls &&
                        outcome.Rolls <= *par_rolls + 1;
  return near_par ? std::min(level + 1, kTopLevel) : level;
}

}  // namespace morbane
