// The solver on a fixed set of stages of every board size and difficulty: the share whose par is
// proven within 100 ms, 1 s and 10 s of one core's time, against the solver's goals.
//
//   solver_bench [STAGES [SECONDS [SIZE [JOBS]]]]
//
// STAGES stages a board size and difficulty (default 40), each searched for at most SECONDS of
// its thread's processor time (default 10), on every board size or on SIZE alone, JOBS stages at
// a time (default half the machine's threads; each search runs on one thread and is timed by
// that thread's clock, so the shares are those of one core). The stages are the game's own, from
// the stage numbers 1, 1 + k, 1 + 2k and so on with k = 32768 / STAGES, all within the numbers a
// random draw gives. Each search is offered the stage's give-up replay first, as the game offers
// it. With the environment variable SOLVER_BENCH_STAGES set, every stage's own line is printed
// too. With SOLVER_BENCH_LIMITS=play (or page) the searches keep what a search in play keeps
// beside the player in the window (or on the page), StageSolver::PlayLimits.
//
// Figures in milliseconds of this machine; the first line measures a baseline in the same run
// (one breadth-first search of the whole 4 x 4 graph) to hold them against. The nodes are the
// solver's own count of work, the same on every machine: the median is that of the stages
// proven. The last column is the share of stages on which a search offered nothing finds a
// solution within 200 ms no longer than the replay.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "flow/stage_trial.h"
#include "solver/solver.h"
#include "solver/stage_solver.h"

namespace {

using morbane::solver::Roll;
using morbane::solver::Search;
using morbane::solver::Stones;

struct Stage {
  int size = 0, number = 0, difficulty = 0;
  Stones start = 0, goal = 0;
  std::vector<Roll> replay;
};

Stage MakeStage(int size, int number, int difficulty) {
  morbane::StageForSolver built =
      morbane::MakeStageForSolver(static_cast<float>(number), size, static_cast<float>(difficulty));
  return Stage{size, number, difficulty, built.start, built.goal, std::move(built.scramble_undone)};
}

// The processor time of the calling thread, in milliseconds.
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Outcome {
  bool proven = false;
  int best = -1, lower = 0;
  double ms = 0;  // to the proof, or to the end of the budget
  std::uint64_t nodes = 0;
  int gap200 = 0;
  bool alone_within = false;  // found alone within 200 ms, no longer than the replay
};

// The limits the searches keep: a search's own, or those of a search in play.
morbane::solver::Limits BenchLimits() {
  const char* which = std::getenv("SOLVER_BENCH_LIMITS");
  if (which == nullptr) return {};
  return morbane::StageSolver::PlayLimits(std::string(which) == "page");
}

Outcome Solve(const Stage& stage, double seconds) {
  Outcome out;
  const double t0 = ThreadMs();
  {
    Search search(stage.size, stage.start, stage.goal, BenchLimits());
    search.Offer(stage.replay);
    double ms = 0;
    int gap200 = -1;
    while (!search.Done() && ms < seconds * 1000) {
      search.Step(256);
      ms = ThreadMs() - t0;
      if (gap200 < 0 && ms >= 200) gap200 = search.Best() - search.LowerBound();
    }
    out.proven = search.Proven();
    out.best = search.Best();
    out.lower = search.LowerBound();
    out.ms = ms;
    out.nodes = search.Nodes();
    out.gap200 = gap200 >= 0 ? gap200 : search.Best() - search.LowerBound();
  }
  const double u0 = ThreadMs();
  Search alone(stage.size, stage.start, stage.goal, BenchLimits());
  while (!alone.Done() && ThreadMs() - u0 < 200) alone.Step(256);
  out.alone_within = alone.Best() >= 0 && alone.Best() <= static_cast<int>(stage.replay.size());
  return out;
}

// The goals: the share of stages to prove within each budget, by board size and difficulty
// (0: none set).
void GoalOf(int size, int difficulty, int (&goal)[3]) {
  goal[0] = goal[1] = goal[2] = 0;
  if (size == 6) {
    goal[0] = 95;
    goal[1] = 100;
  } else if (size == 8) {
    if (difficulty == 3) goal[1] = 95;
    if (difficulty == 4) goal[2] = 90;
    if (difficulty == 5) goal[2] = 80;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int stages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
  const int only = argc > 3 ? std::atoi(argv[3]) : 0;
  const int jobs = argc > 4
                       ? std::max(1, std::atoi(argv[4]))
                       : std::max(1, static_cast<int>(std::thread::hardware_concurrency() / 2));
  const bool each = std::getenv("SOLVER_BENCH_STAGES") != nullptr;
  const double budgets_ms[] = {100, 1000, 10000};
  const int step = std::max(1, 32768 / stages);

  for (int warm = 0; warm < 2; ++warm) {
    const double t0 = ThreadMs();
    Search whole(4, 0xFFFF ^ 0x0001, 0x0660);  // far from the goal: the whole graph is searched
    whole.Step(~std::uint64_t{0});
    if (warm == 0) continue;
    std::printf("baseline: the whole 4 x 4 graph in %.2f ms (the start %d rolls from the goal)\n",
                ThreadMs() - t0, whole.Best());
  }
  std::printf(
      "%d stages a size and difficulty (numbers 1 + %d k), at most %.0f s each, %d at a time\n\n",
      stages, step, seconds, jobs);

  std::vector<Stage> all;
  for (int size : {4, 6, 8}) {
    if (only != 0 && size != only) continue;
    for (int difficulty = 1; difficulty <= 5; ++difficulty)
      for (int i = 0; i < stages; ++i) all.push_back(MakeStage(size, 1 + step * i, difficulty));
  }
  // The hardest first, so that the threads end together.
  std::vector<std::size_t> order(all.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&all](std::size_t a, std::size_t b) {
    return all[a].size * 10 + all[a].difficulty > all[b].size * 10 + all[b].difficulty;
  });
  std::vector<Outcome> outcomes(all.size());
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < order.size();)
      outcomes[order[k]] = Solve(all[order[k]], seconds);
  };
  std::vector<std::thread> threads;
  for (int j = 0; j < jobs; ++j) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();

  int failures = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Stage& s = all[i];
    const Outcome& o = outcomes[i];
    if (each)
      std::printf("stage %d-%d-%d: %s %d (bound %d), %.1f ms, %llu nodes\n", s.number, s.size,
                  s.difficulty, o.proven ? "proven" : "best", o.best, o.lower, o.ms,
                  static_cast<unsigned long long>(o.nodes));
    if (o.best < 0 || o.best > static_cast<int>(s.replay.size())) {
      std::printf("stage %d-%d-%d: best %d, longer than the replay of %zu\n", s.number, s.size,
                  s.difficulty, o.best, s.replay.size());
      ++failures;
    }
  }
  if (each) std::printf("\n");

  std::printf(
      "size diff  <=100ms   <=1s  <=10s  goal (100ms/1s/10s)  median nodes  mean len  "
      "mean replay  @200ms gap  end gap  worst ms  alone@200ms\n");
  int short_of_goal = 0;
  for (std::size_t first = 0; first < all.size(); first += static_cast<std::size_t>(stages)) {
    const int size = all[first].size, difficulty = all[first].difficulty;
    int within[3] = {};
    double length_sum = 0, replay_sum = 0, gap200_sum = 0, gap_end_sum = 0, worst = 0;
    int proven_count = 0, alone_within = 0;
    std::vector<std::uint64_t> nodes;
    for (std::size_t i = first; i < first + static_cast<std::size_t>(stages); ++i) {
      const Outcome& o = outcomes[i];
      if (o.proven) {
        ++proven_count;
        length_sum += o.best;
        nodes.push_back(o.nodes);
        for (int k = 0; k < 3; ++k)
          if (o.ms <= budgets_ms[k]) ++within[k];
      }
      worst = std::max(worst, o.ms);
      alone_within += o.alone_within;
      replay_sum += static_cast<double>(all[i].replay.size());
      gap200_sum += o.gap200;
      gap_end_sum += o.best - o.lower;
    }
    auto share = [stages](int n) { return 100.0 * n / stages; };
    int goal[3];
    GoalOf(size, difficulty, goal);
    std::string goal_text;
    bool met = true;
    for (int k = 0; k < 3; ++k) {
      if (k > 0) goal_text += "/";
      goal_text += goal[k] > 0 ? std::to_string(goal[k]) : "-";
      if (goal[k] > 0 && share(within[k]) < goal[k]) met = false;
    }
    if (!met) ++short_of_goal;
    std::sort(nodes.begin(), nodes.end());
    const unsigned long long median = nodes.empty() ? 0 : nodes[nodes.size() / 2];
    std::printf(
        "%4d %4d  %6.0f%%  %4.0f%%  %4.0f%%  %-10s %-8s  %12llu  %8.2f  %11.2f  %10.2f  %7.2f  "
        "%8.0f  %10.0f%%\n",
        size, difficulty, share(within[0]), share(within[1]), share(within[2]), goal_text.c_str(),
        goal[0] + goal[1] + goal[2] == 0 ? ""
        : met                            ? "met"
                                         : "SHORT",
        median, proven_count > 0 ? length_sum / proven_count : 0.0, replay_sum / stages,
        gap200_sum / stages, gap_end_sum / stages, worst, share(alone_within));
  }
  std::printf("\n%d of the goals' rows short\n", short_of_goal);
  return failures == 0 ? 0 : 1;
}
