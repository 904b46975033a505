// The hint (?): the next roll of a shortest solution shown with the board's lamps, the board left
// as it was with the cursor on the stone, counted; played in the test's process on the headless
// driver, whose solver answers at once in a fixed budget.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/screen_model.h"
#include "flow/run_record.h"
#include "flow/start.h"
#include "host/base/run.h"
#include "host/base/run_summary.h"
#include "host/comforts/title.h"
#include "host/headless/headless_backend.h"
#include "host/script/quick_start.h"
#include "host/script/script.h"
#include "puzzle/board.h"
#include "puzzle/stage.h"
#include "solver/solver.h"
#include "solver/stage_solver.h"

namespace morbane {
namespace {

struct Square {
  int x = 0, y = 0;
  bool operator==(const Square&) const = default;
};

struct Played {
  int status = -1;
  ScreenModel screen;
  GameState state;
  RunOutcome outcome;
  std::optional<ParOfStage> par;
};

// Plays `script` on stage `stage` (as --stage gives it) and keeps the end of the run.
std::unique_ptr<Played> Play(const std::string& script, const std::string& stage = "2024-4-1") {
  ParsedScript parsed = ParseScript(script);
  EXPECT_FALSE(parsed.error) << parsed.error->what;
  std::string error;
  const std::optional<StagePreset> preset = ParseStagePreset(stage, &error);
  EXPECT_TRUE(preset) << error;
  auto run = std::make_unique<Played>();
  FreshRun();
  HeadlessBackend driver(run->screen, std::move(parsed.events));
  QuickStartBackend quick_start(driver, *preset);
  std::ostringstream errors;
  run->status = RunOnBackend(run->screen, quick_start, RunGame, errors);
  run->state = G;
  run->outcome = OutcomeOfRun();
  run->par = driver.Solver().Par();
  return run;
}

// The squares of the board whose lamp spot shows `colour` (4 red, 1 blue).
std::vector<Square> Lamps(const Played& run, int colour) {
  std::vector<Square> lit;
  for (int x = 0; x <= 7; ++x)
    for (int y = 0; y <= 7; ++y)
      if (run.screen.Pixel(102 + 30 * x, 142 + 30 * y) == colour) lit.push_back({x, y});
  return lit;
}

// The board's pixels: the squares, their lamps and the stones.
std::vector<std::uint8_t> BoardPixels(const Played& run) {
  std::vector<std::uint8_t> pixels;
  for (int y = 140; y < 382; ++y)
    for (int x = 100; x < 342; ++x) pixels.push_back(run.screen.Pixel(x, y));
  return pixels;
}

bool SameBoard(const GameState& a, const GameState& b) {
  for (int x = 0; x <= 7; ++x)
    for (int y = 0; y <= 7; ++y)
      if (a.Board[x][y] != b.Board[x][y]) return false;
  return true;
}

// The keypad digit of a roll in direction (dx, dy).
std::string Digit(int dx, int dy) {
  static const char* const kDigits[3][3] = {
      {"KP7", "KP4", "KP1"}, {"KP8", "", "KP2"}, {"KP9", "KP6", "KP3"}};
  return kDigits[dx + 1][dy + 1];
}

TEST(HintTest, FollowingTheHintsSolvesTheStageInItsParAndTheSummaryCountsThem) {
  // Stage 2024-4-1's shortest solution has two rolls: each hint shows the next.
  std::string script;
  for (int hint = 1; hint <= 2; ++hint) {
    SCOPED_TRACE(script);
    const std::unique_ptr<Played> before = Play(script);
    // The script runs out at the hint's first poll: its lamps are lit.
    const std::unique_ptr<Played> shown = Play(script + "type ?\n");
    ASSERT_EQ(shown->status, 3);
    const std::vector<Square> red = Lamps(*shown, 4), blue = Lamps(*shown, 1);
    ASSERT_EQ(red.size(), 1u);
    ASSERT_EQ(blue.size(), 1u);
    const Square stone = red[0], target = blue[0];
    EXPECT_EQ(shown->state.Board[stone.x][stone.y], kStone);
    EXPECT_EQ(shown->state.Board[target.x][target.y], kEmpty);
    EXPECT_TRUE(SameBoard(shown->state, before->state));
    const int dx = (target.x - stone.x) / 2, dy = (target.y - stone.y) / 2;
    ASSERT_EQ(target.x, stone.x + 2 * dx);
    ASSERT_EQ(target.y, stone.y + 2 * dy);
    // The cursor goes to the stone, so Space picks it.
    script += "type ?\nidle 300\nkey Space\nkey " + Digit(dx, dy) + "\n";
  }
  const std::unique_ptr<Played> solved = Play(script + "key Return\n");
  EXPECT_EQ(solved->status, 0);
  EXPECT_EQ(solved->outcome.StageEnding, RunRecord::Ending::kSolved);
  ASSERT_TRUE(solved->par);
  EXPECT_EQ(*solved->par, (ParOfStage{2, true}));
  const std::string line =
      SummaryLine(FactsOfRun(solved->outcome, 0, false, 12 * 3600 + 5, solved->par));
  EXPECT_EQ(line,
            "Stage 2024ｰ4ｰ1: solved, 2 rolls (par 2), 0 undos, 2 hints, 0:00:05 from "
            "START to the end");
}

TEST(HintTest, AHintLeavesTheBoardAsItWasWithTheCursorOnTheStone) {
  // One stage of each size at the start, one after a roll, one with the cursor moved.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2024-4-1", ""},
      {"983-6-3", ""},
      {"7-8-2", ""},
      {"2024-4-1", "key KP6\nkey Space\nkey KP6\n"},
      {"983-6-3", "key KP6\n"},
  };
  for (const auto& [stage, before_keys] : cases) {
    SCOPED_TRACE(stage + " after " + before_keys);
    const std::unique_ptr<Played> before = Play(before_keys + "idle 5\n", stage);
    EXPECT_EQ(before->outcome.Rolls, before_keys.find("Space") != std::string::npos ? 1 : 0);
    const std::unique_ptr<Played> shown = Play(before_keys + "type ?\n", stage);
    const std::unique_ptr<Played> after = Play(before_keys + "type ?\nidle 300\n", stage);
    ASSERT_EQ(Lamps(*shown, 4).size(), 1u);
    ASSERT_EQ(Lamps(*shown, 1).size(), 1u);
    const Square stone = Lamps(*shown, 4)[0];
    // After about a second the blue lamp is out, the red one stays on the stone, nothing else
    // of the board has changed.
    EXPECT_TRUE(Lamps(*after, 1).empty());
    EXPECT_EQ(Lamps(*after, 4), std::vector<Square>{stone});
    EXPECT_EQ(after->state.CursorX, stone.x);
    EXPECT_EQ(after->state.CursorY, stone.y);
    EXPECT_EQ(after->state.PrevCursorX, stone.x);
    EXPECT_TRUE(SameBoard(after->state, before->state));
    EXPECT_EQ(after->outcome.Hints, 1);
    EXPECT_EQ(after->outcome.Rolls, before->outcome.Rolls);
    std::vector<std::uint8_t> expected = BoardPixels(*before), seen = BoardPixels(*after);
    // Only the red lamp has moved: put it back where it was and the boards agree.
    const Square cursor{before->state.CursorX, before->state.CursorY};
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        seen[(2 + 30 * stone.y + y) * 242 + 2 + 30 * stone.x + x] =
            static_cast<std::uint8_t>(before->state.ColLamp);
        seen[(2 + 30 * cursor.y + y) * 242 + 2 + 30 * cursor.x + x] = 4;
      }
    }
    EXPECT_TRUE(seen == expected);
    // Every run of the script shows the same hint.
    EXPECT_EQ(Lamps(*Play(before_keys + "type ?\n", stage), 1), Lamps(*shown, 1));
  }
}

TEST(HintTest, AKeyEndsTheHintEarlyAndIsTakenAsPressedAfterIt) {
  const std::unique_ptr<Played> shown = Play("type ?\n");
  ASSERT_EQ(Lamps(*shown, 4).size(), 1u);
  const Square stone = Lamps(*shown, 4)[0];
  // 2 at once: the cursor goes one square down from the stone, no second passes.
  const std::unique_ptr<Played> moved = Play("type ?\nkey KP2\n");
  EXPECT_TRUE(Lamps(*moved, 1).empty());
  const bool off = stone.y + 1 > 5;  // a step off the 4 x 4 board lands on (2, 2)
  EXPECT_EQ(moved->state.CursorX, off ? 2 : stone.x);
  EXPECT_EQ(moved->state.CursorY, off ? 2 : stone.y + 1);
  EXPECT_EQ(moved->outcome.Hints, 1);
}

// A 4 x 4 stage of difficulty 1 whose start equals its goal.
std::string StageThatStartsComplete() {
  for (int number = 1; number < 1000; ++number) {
    G = GameState{};
    BuildStage(static_cast<float>(number), 4, 1);
    if (solver::StonesOf(G.StartBoard, 4) == solver::StonesOf(G.Goal, 4))
      return std::to_string(number) + "-4-1";
  }
  return "";
}

TEST(HintTest, NothingIsShownWhileAStoneIsPickedOrOnACompleteBoard) {
  const std::string complete = StageThatStartsComplete();
  ASSERT_FALSE(complete.empty());
  struct Case {
    std::string stage, keys;
  };
  // (3, 2) of stage 2024-4-1 holds a stone: Space picks it.
  const std::vector<Case> cases = {{"2024-4-1", "key KP6\nkey Space\n"}, {complete, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage + " after " + c.keys);
    const std::unique_ptr<Played> without = Play(c.keys + "idle 301\n", c.stage);
    const std::unique_ptr<Played> with = Play(c.keys + "type ?\nidle 300\n", c.stage);
    const std::unique_ptr<Played> during = Play(c.keys + "type ?\n", c.stage);
    EXPECT_TRUE(BoardPixels(*during) == BoardPixels(*without));
    EXPECT_TRUE(BoardPixels(*with) == BoardPixels(*without));
    EXPECT_EQ(with->screen.TextAsUtf8(), without->screen.TextAsUtf8());
    EXPECT_EQ(with->state.CursorX, without->state.CursorX);
    EXPECT_EQ(with->state.CursorY, without->state.CursorY);
    EXPECT_EQ(with->outcome.Hints, 0);
  }
}

TEST(HintTest, TheBackgroundWorkProvesTheParAndStops) {
  // Stage 983-6-3: the give-up replay has 18 rolls, the shortest solution 6.
  StageSolver solver(StageSolver::Background(false));
  const std::unique_ptr<Played> start = Play("idle 1\n", "983-6-3");
  PlayReport report;
  report.mode = PlayMode::kCursor;
  report.started = true;
  report.board_size = 6;
  report.stage_number = 983;
  report.difficulty = 3;
  std::memcpy(report.start, start->state.StartBoard, sizeof report.start);
  std::memcpy(report.goal, start->state.Goal, sizeof report.goal);
  std::memcpy(report.board, start->state.Board, sizeof report.board);
  for (int k = kRollRecordSize - 1; k >= 1; --k) {
    const GameState& s = start->state;
    if (s.RollDX[k] == 0 && s.RollDY[k] == 0) continue;
    report.solution.push_back(
        {s.RollX[k] + 2 * s.RollDX[k], s.RollY[k] + 2 * s.RollDY[k], -s.RollDX[k], -s.RollDY[k]});
  }
  EXPECT_FALSE(solver.Par());
  solver.Follow(report);
  EXPECT_TRUE(solver.HasWork());
  int slices = 0;
  while (solver.HasWork() && slices < 100'000) {
    solver.Work(64);
    ++slices;
  }
  EXPECT_FALSE(solver.HasWork());
  ASSERT_TRUE(solver.Par());
  EXPECT_EQ(*solver.Par(), (ParOfStage{6, true}));
  EXPECT_EQ(PlayTitle(report, solver.Par()), "MORBANE - Stage 983ｰ6ｰ3: 0 rolls (par 6)");
  // From the start the hint is the first roll of the proven solution.
  const std::optional<Roll> roll = solver.NextRoll();
  ASSERT_TRUE(roll);
  const solver::Stones after = solver::Apply(6, solver::StonesOf(start->state.StartBoard, 6),
                                             {roll->x, roll->y, roll->dx, roll->dy});
  solver::Search check(6, after, solver::StonesOf(start->state.Goal, 6));
  check.Step(10'000'000);
  EXPECT_TRUE(check.Proven());
  EXPECT_EQ(check.Best(), 5);
  // Once the stage has ended nothing more is worked on; the par stays.
  report.ending = PlayEnding::kSolved;
  report.mode = PlayMode::kFlash;
  solver.Follow(report);
  EXPECT_FALSE(solver.HasWork());
  EXPECT_EQ(*solver.Par(), (ParOfStage{6, true}));
  solver.Forget();
  EXPECT_FALSE(solver.Par());
}

}  // namespace
}  // namespace morbane
