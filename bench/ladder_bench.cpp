// The ladder's next stage and the stage of the day, timed on one core: what a choice of each level
// takes (the solver's nodes and the time), and what the whole budget of a choice costs on the
// hardest board, against a baseline measured in the same run (the game's own generation of one
// stage, which every candidate costs at least once).
//
//   ladder_bench [CLOCKS]
//
// CLOCKS choices a level (default 40), at clocks a minute and a half apart. Figures in
// milliseconds of this machine's thread time and as ratios to the baseline; the budget the next
// play screen must keep is half a second.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "flow/stage_trial.h"
#include "host/comforts/day_stage.h"
#include "host/comforts/ladder.h"
#include "solver/solver.h"

namespace {

double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace morbane;
  const int clocks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;

  // The baseline: one stage made by the game's generation, on a scratch state.
  constexpr int kBuilds = 2000;
  const double b0 = ThreadMs();
  int worth = 0;
  for (int i = 0; i < kBuilds; ++i)
    worth += WorthPlaying(MakeStageFor(static_cast<float>(i * 13 % 32768), 8, 3)) ? 1 : 0;
  const double baseline = (ThreadMs() - b0) / kBuilds;
  std::printf("baseline: one 8 x 8 stage made, %.4f ms (%d of %d worth playing)\n", baseline, worth,
              kBuilds);

  // The whole budget of a choice spent on one 8 x 8 stage of difficulty 4, which it does not
  // prove: the solver's pace on the hardest board.
  const StageForSolver stage = MakeStageForSolver(18094, 8, 4);
  const double s0 = ThreadMs();
  solver::Search search(8, stage.start, stage.goal, solver::Limits::Small());
  search.Step(kChoiceNodes);
  const double budget_ms = ThreadMs() - s0;
  std::printf(
      "the choice's budget of %llu nodes on 8 x 8: %.1f ms (%.0f x baseline), %.0f nodes/s\n",
      static_cast<unsigned long long>(kChoiceNodes), budget_ms, budget_ms / baseline,
      static_cast<double>(search.Nodes()) / (budget_ms / 1e3));

  std::printf("level size band   in band  median ms  worst ms  worst x baseline  most nodes\n");
  double worst_of_all = 0;
  for (int level = 1; level <= kTopLevel; ++level) {
    const LadderLevel at = LevelOf(level);
    std::vector<double> times;
    int in_band = 0;
    std::uint64_t most = 0;
    for (int i = 0; i < clocks; ++i) {
      const double t0 = ThreadMs();
      const LadderStage stage = NextLadderStage(level, 8 * 3600 + 90.7 * i);
      times.push_back(ThreadMs() - t0);
      in_band += stage.in_band ? 1 : 0;
      most = std::max(most, stage.solver_nodes);
    }
    std::sort(times.begin(), times.end());
    worst_of_all = std::max(worst_of_all, times.back());
    std::printf("%5d %4d %2d-%-2d %4d/%-4d %9.2f %9.2f %17.0f %11llu\n", level, at.size,
                at.lowest_par, at.highest_par, in_band, clocks, times[times.size() / 2],
                times.back(), times.back() / baseline, static_cast<unsigned long long>(most));
  }
  std::printf("the slowest choice: %.1f ms of the 500 ms a next play screen may take (%.2f)\n",
              worst_of_all, worst_of_all / 500);

  // The stage of the day, found once a day.
  double day_worst = 0;
  for (int d = 1; d <= 28; ++d) {
    char date[16];
    std::snprintf(date, sizeof date, "2027-02-%02d", d);
    const double t0 = ThreadMs();
    const std::optional<DayStage> day = DayStageOf(date);
    day_worst = std::max(day_worst, ThreadMs() - t0);
    if (!day) std::printf("%s: no stage\n", date);
  }
  std::printf("the stage of the day: at most %.2f ms (%.0f x baseline)\n", day_worst,
              day_worst / baseline);
  return 0;
}
