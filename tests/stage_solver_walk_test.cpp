// The solver of the stage in play along random walks from stage starts: a hint that calls itself
// a shortest solution's roll never leads away from the goal, and the count of the rolls left
// (F5) is the distance, on the headless driver's settings and on the window's (the solver on a
// thread of its own). Judged by breadth-first search over the whole 4 x 4 graph, and by proofs
// of fresh searches on 6 x 6 and 8 x 8.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/driver/solver_thread.h"
#include "solver/stage_solver.h"
#include "tests/solver_stages.h"

namespace morbane {
namespace {

using solver::Stones;

// The board cells of a position, as the play report holds them (1 a stone).
void CellsOf(Stones stones, int size, BoardCells& cells) {
  const int margin = (8 - size) / 2;
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < 9; ++y) cells[x][y] = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if ((stones >> (y * size + x)) & 1) cells[x + margin][y + margin] = 1;
}

// A stage in play with its board at `board`, as the game reports it.
PlayReport ReportOf(const StageCase& stage, int size, int number, int difficulty, Stones board) {
  PlayReport report;
  report.mode = PlayMode::kCursor;
  report.started = true;
  report.board_size = size;
  report.stage_number = static_cast<float>(number);
  report.difficulty = static_cast<float>(difficulty);
  CellsOf(stage.start, size, report.start);
  CellsOf(stage.goal, size, report.goal);
  CellsOf(board, size, report.board);
  report.solution = stage.replay;
  return report;
}

// Every 4 x 4 position's distance to `goal` (-1: out of reach), by breadth-first search.
std::vector<int> Distances4(Stones goal) {
  std::vector<int> d(1 << 16, -1);
  std::vector<Stones> ring{goal};
  d[goal] = 0;
  for (int r = 0; !ring.empty(); ++r) {
    std::vector<Stones> next;
    for (Stones s : ring)
      for (const solver::Roll& roll : solver::LegalRolls(4, s)) {
        const Stones c = solver::Apply(4, s, roll);
        if (d[c] < 0) {
          d[c] = r + 1;
          next.push_back(c);
        }
      }
    ring.swap(next);
  }
  return d;
}

// The proven distance of `from` to `goal` by a fresh search, where it proves it in `nodes`.
std::optional<int> ProvenDistance(int size, Stones from, Stones goal, std::uint64_t nodes) {
  solver::Search search(size, from, goal);
  search.Step(nodes);
  if (!search.Proven()) return std::nullopt;
  return search.Best();
}

// A random walk of `rolls` legal rolls from `start`, never back to the position before.
Stones Walk(int size, Stones start, int rolls, std::mt19937& random) {
  Stones s = start, before = ~Stones{0};
  for (int k = 0; k < rolls; ++k) {
    std::vector<solver::Roll> legal = solver::LegalRolls(size, s);
    std::erase_if(legal,
                  [&](const solver::Roll& r) { return solver::Apply(size, s, r) == before; });
    if (legal.empty()) break;
    before = s;
    s = solver::Apply(size, s, legal[random() % legal.size()]);
  }
  return s;
}

struct WalkCase {
  int size;
  int walks;  // a board size and walk length; fewer on the larger boards, whose proofs cost more
  std::uint64_t judge_nodes;
};

// What the hints of one of the settings came to.
struct Tally {
  int judged = 0;      // called themselves shortest, and held to the distance
  int best_known = 0;  // said they were the best known alone
  int unjudged = 0;    // called themselves shortest where the judges proved nothing
};

// A hint at `at` on the headless driver's settings (`window` false) or the window's.
HintOfBoard HintAt(const PlayReport& report, bool window) {
  if (!window) {
    StageSolver headless(StageSolver::Synchronous());
    headless.Follow(report);
    return headless.Hint();
  }
  SolverThread beside(StageSolver::Background(false), true);
  beside.Follow(report);
  HintOfBoard hint;
  hint.roll = beside.NextRoll();
  hint.proven = hint.roll && beside.Note() == HintNote::kNone;
  if (!hint.roll) {
    EXPECT_EQ(beside.Note(), HintNote::kThinking);
  }
  return hint;
}

// The hints at the ends of the walks, on both settings: each that calls itself a shortest
// solution's roll goes one roll nearer the goal.
void JudgeHints(const WalkCase& c, Tally (&tally)[2]) {
  std::mt19937 random(1234 + c.size);
  for (int length : {5, 20, 50}) {
    for (int w = 0; w < c.walks; ++w) {
      const int number = static_cast<int>(random() % 32768), difficulty = 1 + w % 5;
      const StageCase stage = GameStage(c.size, number, difficulty);
      const Stones at = Walk(c.size, stage.start, length, random);
      SCOPED_TRACE(std::to_string(number) + "-" + std::to_string(c.size) + "-" +
                   std::to_string(difficulty) + " after " + std::to_string(length) + " rolls");
      const PlayReport report = ReportOf(stage, c.size, number, difficulty, at);
      // The judges: every distance on 4 x 4, else fresh searches' proofs, each asked once.
      std::vector<int> d4;
      std::optional<std::optional<int>> before_d;
      auto distance = [&](Stones s) -> std::optional<int> {
        if (c.size == 4) {
          if (d4.empty()) d4 = Distances4(stage.goal);
          return d4[s];
        }
        return ProvenDistance(c.size, s, stage.goal, c.judge_nodes);
      };
      for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "the window's settings" : "the headless settings");
        const HintOfBoard hint = HintAt(report, window);
        Tally& t = tally[window ? 1 : 0];
        if (at == stage.goal) {
          EXPECT_FALSE(hint.roll);
          continue;
        }
        if (!hint.roll) continue;
        if (!solver::IsLegal(c.size, at, *hint.roll)) {
          ADD_FAILURE() << "the hint is no legal roll";
          continue;
        }
        if (!hint.proven) {
          ++t.best_known;
          continue;
        }
        if (!before_d) before_d = distance(at);
        const std::optional<int> after_d = distance(solver::Apply(c.size, at, *hint.roll));
        if (!*before_d || !after_d) {
          ++t.unjudged;
          continue;
        }
        EXPECT_EQ(*after_d, **before_d - 1) << "the hint " << hint.roll->x << "," << hint.roll->y
                                            << " towards " << hint.roll->dx << "," << hint.roll->dy;
        ++t.judged;
      }
    }
  }
}

TEST(StageSolverWalkTest, AHintThatCallsItselfShortestNeverLeadsAwayFromTheGoal) {
  // 200 walks of each length on 4 x 4; on 6 x 6 and 8 x 8 fewer (a headless hint there may work
  // 300,000 nodes for its proof, and its judges' proofs up to a second each), so that the test
  // takes seconds.
  const std::vector<WalkCase> cases = {{4, 200, 0}, {6, 12, 2'000'000}, {8, 3, 600'000}};
  int judged_beside = 0;
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " x " + std::to_string(c.size));
    Tally tally[2];
    JudgeHints(c, tally);
    // The headless hints are the same every run: most on the smaller boards are proven ones,
    // and judged; far from the goal on 8 x 8 about half are the best known within the wait.
    const Tally& headless = tally[0];
    EXPECT_GT(headless.judged, (c.size == 8 ? 1 : 2) * 3 * c.walks / 4)
        << headless.best_known << " best known, " << headless.unjudged << " not judged";
    if (c.size == 4) {
      EXPECT_EQ(headless.best_known, 0);
    }
    // Beside the player how many are proven within the wait depends on the machine's load.
    judged_beside += tally[1].judged;
  }
  EXPECT_GT(judged_beside, 0);
}

TEST(StageSolverWalkTest, TheRollsToGoAreTheDistanceOnEveryPositionOfTheWalks) {
  std::mt19937 random(99);
  // 4 x 4: every position of 200 walks of 20 rolls, headless and beside the player.
  StageSolver headless(StageSolver::Synchronous());
  SolverThread beside(StageSolver::Background(false), true);
  for (int w = 0; w < 200; ++w) {
    const int number = static_cast<int>(random() % 32768), difficulty = 1 + w % 5;
    const StageCase stage = GameStage(4, number, difficulty);
    const std::vector<int> d = Distances4(stage.goal);
    Stones s = stage.start;
    for (int k = 0; k <= 20; ++k) {
      SCOPED_TRACE(std::to_string(number) + "-4-" + std::to_string(difficulty) + " roll " +
                   std::to_string(k));
      const PlayReport report = ReportOf(stage, 4, number, difficulty, s);
      headless.Follow(report);
      EXPECT_EQ(headless.ToGo(), (ParOfStage{d[s], true}));
      if (w % 10 == 0) {
        // Beside the player the count comes once the worker has taken the board, and its proof
        // once the worker has it.
        beside.Follow(report);
        beside.AskToGo();
        ASSERT_TRUE(beside.AwaitIdle(60'000)) << "the worker did not finish within a minute";
        EXPECT_EQ(beside.ToGo(), (ParOfStage{d[s], true}));
        EXPECT_TRUE(beside.ToGoAsked());
      }
      const std::vector<solver::Roll> legal = solver::LegalRolls(4, s);
      if (legal.empty()) break;
      s = solver::Apply(4, s, legal[random() % legal.size()]);
    }
  }
  // 6 x 6: where the count is proven it is the proven distance, and where it is not, it is the
  // length of a solution: never below the distance.
  int proven = 0;
  for (int w = 0; w < 20; ++w) {
    const int number = static_cast<int>(random() % 32768), difficulty = 1 + w % 5;
    const StageCase stage = GameStage(6, number, difficulty);
    const Stones s = Walk(6, stage.start, static_cast<int>(random() % 21), random);
    headless.Follow(ReportOf(stage, 6, number, difficulty, s));
    const std::optional<ParOfStage> to_go = headless.ToGo();
    ASSERT_TRUE(to_go);
    const std::optional<int> d = ProvenDistance(6, s, stage.goal, 3'000'000);
    if (!d) continue;
    if (to_go->proven) {
      EXPECT_EQ(to_go->rolls, *d);
      ++proven;
    } else {
      EXPECT_GE(to_go->rolls, *d);
    }
  }
  EXPECT_GT(proven, 10);
}

TEST(StageSolverWalkTest, AProofStaysRightWhenABoundGrowsInThePassUnderWay) {
  // A 6 x 6 position 10 rolls from its goal, found on a walk: with the ball that a search in play
  // keeps, the regions' bounds are built in the middle of the pass of threshold 8 and raise the
  // start's bound to 10; that pass must not then count as having ruled out 10 (it proved 12).
  const Stones at = 0x91837c486, goal = 0xa3d16c463;
  for (const solver::Limits& limits :
       {solver::Limits{}, StageSolver::PlayLimits(false), StageSolver::PlayLimits(true)}) {
    solver::Search search(6, at, goal, limits);
    search.Step(3'000'000);
    EXPECT_TRUE(search.Proven());
    EXPECT_EQ(search.Best(), 10) << "a ball of " << limits.near_goal << " slots";
  }
}

TEST(StageSolverWalkTest, ThePrerequisitesOfTheWorkBesideThePlayer) {
  // The par's proof goes on past a cap only where the settings give it none.
  const StageCase stage = GameStage(6, 983, 3);
  PlayReport report = ReportOf(stage, 6, 983, 3, stage.start);
  report.stage_number = 983.5f;  // a number the table of pars leaves to the search
  for (const std::uint64_t cap : {std::uint64_t{500}, std::uint64_t{0}}) {
    StageSolver::Settings settings = StageSolver::Background(false);
    settings.par_cap = cap;
    StageSolver solver(settings);
    solver.Follow(report);
    for (int k = 0; k < 100'000 && solver.HasWork(); ++k) solver.Work(16);
    ASSERT_TRUE(solver.Par());
    EXPECT_EQ(solver.Par()->proven, cap == 0) << "cap " << cap;
    EXPECT_TRUE(cap == 0 || solver.ParNodes() == cap);
  }
  // On its thread the par comes without being asked for, and a new run forgets it.
  SolverThread beside(StageSolver::Background(false), true);
  beside.Follow(report);
  ASSERT_TRUE(beside.AwaitIdle(60'000)) << "the worker did not finish within a minute";
  EXPECT_EQ(beside.Par(), (ParOfStage{6, true}));
  EXPECT_EQ(beside.FinalPar(), (ParOfStage{6, true}));
  EXPECT_FALSE(beside.HasWork());  // the thread's own: the driver has nothing to slice
  beside.Forget();
  EXPECT_FALSE(beside.Par());
  EXPECT_FALSE(beside.ToGoAsked());
  EXPECT_EQ(beside.ToGoAsks(), 0);
}

}  // namespace
}  // namespace morbane
