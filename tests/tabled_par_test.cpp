// The par of a stage from the table of pars: known the moment the stage is followed, before any
// work, on the window's and the page's settings; a stage outside the table (a number past
// 32767, a fractional difficulty) gets its par from the search as it always did.
#include <gtest/gtest.h>

#include <optional>

#include "puzzle/board.h"
#include "puzzle/stage.h"
#include "solver/par_table.h"
#include "solver/stage_solver.h"
#include "tests/solver_stages.h"

namespace morbane {
namespace {

// The report of a stage at its start, as the game gives it once START is shown.
PlayReport StartReport(float number, int size, float difficulty) {
  G = GameState{};
  BuildStage(number, size, difficulty);
  PlayReport report;
  report.mode = PlayMode::kCursor;
  report.started = true;
  report.stage_number = number;
  report.board_size = size;
  report.difficulty = difficulty;
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < 9; ++y) {
      report.start[x][y] = G.StartBoard[x][y];
      report.board[x][y] = G.StartBoard[x][y];
      report.goal[x][y] = G.Goal[x][y];
    }
  return report;
}

// The first stage of a size the table proves, at the hardest difficulty it proves one of.
struct Tabled {
  int number = 0;
  int difficulty = 0;
};
std::optional<Tabled> FirstProven(int size) {
  for (int difficulty = 5; difficulty >= 1; --difficulty)
    for (int number = 0; number < 32768; ++number) {
      const auto entry =
          solver::TabledParOf(static_cast<float>(number), size, static_cast<float>(difficulty));
      if (entry && entry->proven) return Tabled{number, difficulty};
    }
  return std::nullopt;
}

TEST(TabledParTest, AStageOfTheTableHasItsProvenParBeforeAnyWork) {
  for (const bool small : {false, true}) {
    for (const int size : {4, 6, 8}) {
      SCOPED_TRACE(std::string(small ? "page" : "window") + ", size " + std::to_string(size));
      const std::optional<Tabled> stage = FirstProven(size);
      ASSERT_TRUE(stage) << "the table proves no stage of this size";
      const float number = static_cast<float>(stage->number);
      const float difficulty = static_cast<float>(stage->difficulty);
      const auto entry = solver::TabledParOf(number, size, difficulty);
      StageSolver stage_solver(StageSolver::Background(small));
      stage_solver.Follow(StartReport(number, size, difficulty));
      const std::optional<ParOfStage> par = stage_solver.Par();
      ASSERT_TRUE(par);
      EXPECT_EQ(*par, (ParOfStage{entry->rolls, true}));
    }
  }
}

TEST(TabledParTest, AStageOutsideTheTableGetsItsParFromTheSearch) {
  struct Case {
    float number;
    int size;
    float difficulty;
  };
  for (const Case& c : {Case{40000, 4, 3}, Case{123, 4, 2.5F}, Case{32768, 6, 2}}) {
    SCOPED_TRACE(std::to_string(c.number) + "-" + std::to_string(c.size) + "-" +
                 std::to_string(c.difficulty));
    ASSERT_FALSE(solver::TabledParOf(c.number, c.size, c.difficulty));
    StageSolver stage_solver(StageSolver::Background(false));
    const PlayReport report = StartReport(c.number, c.size, c.difficulty);
    stage_solver.Follow(report);
    // Nothing is known before the search has worked...
    EXPECT_FALSE(stage_solver.Par() && stage_solver.Par()->proven);
    for (int slice = 0; slice < 200 && stage_solver.HasWork(); ++slice) stage_solver.Work(5000);
    // ...and then the search proves the par, as a fresh search of the same stage does.
    const StageForSolver stage = MakeStageForSolver(c.number, c.size, c.difficulty);
    solver::Search fresh(c.size, stage.start, stage.goal);
    fresh.Step(1'000'000);
    ASSERT_TRUE(fresh.Proven());
    ASSERT_TRUE(stage_solver.Par());
    EXPECT_EQ(*stage_solver.Par(), (ParOfStage{fresh.Best(), true}));
  }
}

}  // namespace
}  // namespace morbane
