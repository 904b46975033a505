// The solver on a fixed set of stages of every board size and difficulty: the share proven
// within 10 ms, 100 ms, 1 s and 10 s of one core, and what is known when the proof takes longer.
//
//   solver_bench [STAGES [SECONDS [SIZE]]]
//
// STAGES stage numbers a board size and difficulty (default 20), each searched for at most
// SECONDS (default 10), on every board size or on SIZE alone. The stages are the game's own, from
// the stage numbers 1, 1 + 1637, 1 + 2 x 1637 and so on. Each search is offered the stage's give-up
// replay first, as the game offers it. Figures in milliseconds of this machine; the first line
// measures a baseline in the same run (one breadth-first search of the whole 4 x 4 graph) to hold
// them against. The last column is the share of stages on which a search offered nothing finds
// a solution within 200 ms no longer than the replay.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "puzzle/board.h"
#include "puzzle/stage.h"
#include "solver/solver.h"

namespace {

using morbane::G;
using morbane::solver::Roll;
using morbane::solver::Search;
using morbane::solver::Stones;
using Clock = std::chrono::steady_clock;

struct Stage {
  Stones start = 0, goal = 0;
  std::vector<Roll> replay;
};

Stage MakeStage(int size, int number, int difficulty) {
  G = morbane::GameState{};
  G.BoardSize = size;
  G.Margin = (8 - size) / 2;
  G.Difficulty = static_cast<float>(difficulty);
  G.Rng.Random(-1.0f);
  G.Rng.SeedRandom(static_cast<double>(number));
  morbane::MarkOutsideSquares();
  morbane::MakeStage();
  Stage stage;
  stage.start = morbane::solver::StonesOf(G.StartBoard, size);
  stage.goal = morbane::solver::StonesOf(G.Goal, size);
  for (int k = static_cast<int>(std::floor(G.RollCount)); k >= 1; --k) {
    stage.replay.push_back(Roll{G.RollX[k] + 2 * G.RollDX[k], G.RollY[k] + 2 * G.RollDY[k],
                                -G.RollDX[k], -G.RollDY[k]});
  }
  return stage;
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int stages = argc > 1 ? std::atoi(argv[1]) : 20;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
  const int only = argc > 3 ? std::atoi(argv[3]) : 0;
  const double limits_ms[] = {10, 100, 1000, 10000};

  for (int warm = 0; warm < 2; ++warm) {
    const auto t0 = Clock::now();
    Search whole(4, 0xFFFF ^ 0x0001, 0x0660);  // far from the goal: the whole graph is searched
    whole.Step(~std::uint64_t{0});
    if (warm == 0) continue;
    std::printf("baseline: the whole 4 x 4 graph in %.2f ms (the start %d rolls from the goal)\n\n",
                Ms(Clock::now() - t0), whole.Best());
  }

  std::printf(
      "size diff  stages  <=10ms  <=100ms   <=1s  <=10s  mean len  mean replay  "
      "@200ms gap  end gap  worst ms  alone@200ms\n");
  int failures = 0;
  for (int size : {4, 6, 8}) {
    if (only != 0 && size != only) continue;
    for (int difficulty = 1; difficulty <= 5; ++difficulty) {
      int within[4] = {};
      double length_sum = 0, replay_sum = 0, gap200_sum = 0, gap_end_sum = 0, worst = 0;
      int proven_count = 0;
      int alone_within = 0;  // found alone within 200 ms, no longer than the replay
      for (int i = 0; i < stages; ++i) {
        const Stage stage = MakeStage(size, 1 + 1637 * i, difficulty);
        const auto t0 = Clock::now();
        Search search(size, stage.start, stage.goal);
        search.Offer(stage.replay);
        double ms = 0;
        int gap200 = -1;
        while (!search.Done() && ms < seconds * 1000) {
          search.Step(256);
          ms = Ms(Clock::now() - t0);
          if (gap200 < 0 && ms >= 200) gap200 = search.Best() - search.LowerBound();
        }
        if (gap200 < 0) gap200 = search.Best() - search.LowerBound();
        if (search.Best() < 0 || search.Best() > static_cast<int>(stage.replay.size())) {
          std::printf("stage %d-%d-%d: best %d, longer than the replay of %zu\n", 1 + 1637 * i,
                      size, difficulty, search.Best(), stage.replay.size());
          ++failures;
        }
        if (search.Proven()) {
          ++proven_count;
          length_sum += search.Best();
          for (int k = 0; k < 4; ++k)
            if (ms <= limits_ms[k]) ++within[k];
        }
        worst = std::max(worst, ms);
        // The same search with nothing offered: what it finds alone within 200 ms.
        {
          const auto u0 = Clock::now();
          Search alone(size, stage.start, stage.goal);
          while (!alone.Done() && Ms(Clock::now() - u0) < 200) alone.Step(256);
          if (alone.Best() >= 0 && alone.Best() <= static_cast<int>(stage.replay.size()))
            ++alone_within;
        }
        replay_sum += static_cast<double>(stage.replay.size());
        gap200_sum += gap200;
        gap_end_sum += search.Best() - search.LowerBound();
      }
      auto share = [stages](int n) { return 100.0 * n / stages; };
      std::printf(
          "%4d %4d  %6d  %5.0f%%  %6.0f%%  %4.0f%%  %4.0f%%  %8.2f  %11.2f  %10.2f  %7.2f  %8.0f  "
          "%10.0f%%\n",
          size, difficulty, stages, share(within[0]), share(within[1]), share(within[2]),
          share(within[3]), proven_count > 0 ? length_sum / proven_count : 0.0, replay_sum / stages,
          gap200_sum / stages, gap_end_sum / stages, worst, share(alone_within));
      std::fflush(stdout);
    }
  }
  return failures == 0 ? 0 : 1;
}
