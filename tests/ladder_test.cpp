// The ladder of stages by par: twenty next stages climbed by following hints, each in its level's
// band, worth playing and chosen within the solver's budget; a give-up stays; the level kept with
// the records; and N in the driver's runs drawing from the ladder.
#include "host/comforts/ladder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "flow/stage_trial.h"
#include "flow/start.h"
#include "host/driver/real_time.h"
#include "host/driver/real_time_run.h"
#include "host/keep/records.h"
#include "host/script/quick_start.h"
#include "puzzle/board.h"
#include "puzzle/stage.h"
#include "solver/solver.h"
#include "tests/fake_platform.h"

namespace morbane {
namespace {

// The rolls a player takes who follows the hints from the start to the goal: each the first roll
// of the solver's best solution from the board, as the hint shows it.
int RollsFollowingHints(const LadderStage& stage) {
  GameState saved = std::exchange(G, GameState{});
  BuildStage(stage.number, stage.size, stage.difficulty);
  solver::Stones board = solver::StonesOf(G.StartBoard, stage.size);
  const solver::Stones goal = solver::StonesOf(G.Goal, stage.size);
  G = std::move(saved);
  solver::Search search(stage.size, board, goal);
  int rolls = 0;
  while (board != goal && rolls < 100) {
    search.Restart(board);
    search.Step(200000);
    const std::optional<solver::Roll> roll = search.NextRoll();
    if (!roll) return -1;
    board = solver::Apply(stage.size, board, *roll);
    ++rolls;
  }
  return board == goal ? rolls : -1;
}

RunOutcome Ended(const LadderStage& stage, RunRecord::Ending ending, int rolls) {
  RunOutcome outcome;
  outcome.Played = true;
  outcome.StageNumber = stage.number;
  outcome.BoardSize = stage.size;
  outcome.Difficulty = stage.difficulty;
  outcome.StageEnding = ending;
  outcome.Rolls = rolls;
  return outcome;
}

TEST(LadderTest, TwentyNextStagesClimbTheLadderFollowingHints) {
  int level = 1;
  double clock = 9 * 3600 + 12 * 60 + 7.4;
  std::optional<float> last;
  std::uint64_t most_nodes = 0;
  for (int n = 0; n < 20; ++n) {
    const LadderLevel at = LevelOf(level);
    const LadderStage stage = NextLadderStage(level, clock, last);
    const std::string where = "level " + std::to_string(level) + ", stage " + stage.preset.number +
                              "-" + stage.preset.size + "-" + stage.preset.difficulty;
    EXPECT_TRUE(stage.in_band) << where;
    EXPECT_EQ(stage.size, at.size) << where;
    EXPECT_GE(stage.par.rolls, at.lowest_par) << where;
    EXPECT_LE(stage.par.rolls, at.highest_par) << where;
    EXPECT_LE(stage.solver_nodes, kChoiceNodes) << where;
    most_nodes = std::max(most_nodes, stage.solver_nodes);
    EXPECT_NE(std::optional<float>(stage.number), last) << where;
    // It does not start on its goal and its scramble is whole.
    EXPECT_TRUE(WorthPlaying(MakeStageFor(stage.number, stage.size, stage.difficulty))) << where;
    // The preset types that very stage.
    std::string why;
    const std::optional<StagePreset> typed = ParseStagePreset(
        stage.preset.number + "-" + stage.preset.size + "-" + stage.preset.difficulty, &why);
    ASSERT_TRUE(typed) << why;

    const int rolls = RollsFollowingHints(stage);
    ASSERT_GT(rolls, 0) << where;
    // The hints solve it at its par (a par counted by its bound is never shorter than theirs).
    EXPECT_LE(rolls, stage.par.rolls) << where;
    if (stage.par.proven) {
      EXPECT_EQ(rolls, stage.par.rolls) << where;
    }
    const int next =
        LevelAfter(level, Ended(stage, RunRecord::Ending::kSolved, rolls), stage.par.rolls);
    EXPECT_EQ(next, std::min(level + 1, kTopLevel)) << where;
    level = next;
    last = stage.number;
    clock += 83.6;  // the next N a minute and a half on
  }
  EXPECT_EQ(level, kTopLevel);
  std::printf("the most nodes of a choice: %llu of its %llu\n",
              static_cast<unsigned long long>(most_nodes),
              static_cast<unsigned long long>(kChoiceNodes));
}

TEST(LadderTest, AGiveUpOrAStageFarOverParStaysOnItsLevel) {
  const LadderStage stage = NextLadderStage(3, 10 * 3600);
  const int par = stage.par.rolls;
  struct Case {
    RunRecord::Ending ending;
    int rolls;
    std::optional<int> par;
    int level_after;
  };
  const Case cases[] = {
      {RunRecord::Ending::kGivenUp, par, par, 3},          // given up, however few rolls
      {RunRecord::Ending::kSolved, par + 2, par, 3},       // two over par
      {RunRecord::Ending::kSolved, par + 10, par, 3},      // far over
      {RunRecord::Ending::kSolved, par + 1, par, 4},       // within one roll
      {RunRecord::Ending::kSolved, par, par, 4},           // at par
      {RunRecord::Ending::kSolved, par, std::nullopt, 3},  // no par known: nothing to be near
      {RunRecord::Ending::kStopped, par, par, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LevelAfter(3, Ended(stage, c.ending, c.rolls), c.par), c.level_after)
        << c.rolls << " rolls";
  // The top stays the top; a level out of range is taken as the nearest.
  EXPECT_EQ(LevelAfter(kTopLevel, Ended(stage, RunRecord::Ending::kSolved, par), par), kTopLevel);
  EXPECT_EQ(LevelOf(0).level, 1);
  EXPECT_EQ(LevelOf(kTopLevel + 5).level, kTopLevel);
}

// On level 1 every 4 x 4 stage of difficulty 1 worth playing lies in the band (its par is 2): the
// ladder's stage is N's own next stage of that size and difficulty, at every clock.
TEST(LadderTest, LevelOneIsNsOwnNextStage) {
  for (int second = 0; second < 86400; second += 613) {
    const double t = second + 0.4;
    const LadderStage stage = NextLadderStage(1, t, 983.0f);
    EXPECT_EQ(stage.number, NextStageNumber(4, 1, t, 983.0f)) << FormatClock(t);
    EXPECT_EQ(stage.difficulty, 1.0f) << FormatClock(t);
    EXPECT_EQ(stage.par.rolls, 2) << FormatClock(t);
  }
}

// The levels climb: board sizes never shrink, and the bands of one size rise without gaps.
TEST(LadderTest, TheLevelsClimbBySizeAndBand) {
  for (int level = 2; level <= kTopLevel; ++level) {
    const LadderLevel below = LevelOf(level - 1), at = LevelOf(level);
    EXPECT_LE(at.lowest_par, at.highest_par) << level;
    EXPECT_GE(at.size, below.size) << level;
    if (at.size == below.size) {
      EXPECT_EQ(at.lowest_par, below.highest_par + 1) << level;
    }
  }
}

TEST(LadderTest, TheLevelIsKeptWithTheRecordsAndAnOlderFileReadsAsLevelOne) {
  // A file without the ladder's line (as every file before it) is at level 1, and written the
  // same way back.
  const std::string older =
      "morbane records 1\n"
      "streak 2027-01-02 1 1\n"
      "total 4 1 1 1 1\n"
      "stage 1 4 1 1 1 1 2 0 2027-01-02 2027-01-02 1\n";
  std::string why;
  std::optional<Records> records = Records::FromText(older, &why);
  ASSERT_TRUE(records) << why;
  EXPECT_EQ(records->Level(), 1);
  EXPECT_EQ(records->Text().find("ladder"), std::string::npos);
  std::string error;
  ASSERT_TRUE(records->SetLevel(5, &error)) << error;
  EXPECT_EQ(records->Level(), 5);
  std::optional<Records> again = Records::FromText(records->Text(), &why);
  ASSERT_TRUE(again) << why;
  EXPECT_EQ(again->Level(), 5);
  EXPECT_EQ(again->Text(), records->Text());
  // What is not a level is no file of the game's.
  for (const char* line : {"ladder 0\n", "ladder x\n", "ladder 2 3\n", "ladder 2\nladder 3\n"})
    EXPECT_FALSE(Records::FromText(std::string("morbane records 1\n") + line, &why)) << line;
}

// ---- N in the driver's runs -------------------------------------------------------------------

PlatformEvent Key(KeyPlace place) {
  return fake::KeyEvent(place);
}

// Gives up the stage in play at `at` (H, its replay stepped by Spaces, Return) and presses N on
// the farewell `n_after` later.
void GiveUpThenN(std::vector<fake::Act>& acts, double at, int spaces, double n_after) {
  acts.push_back({at, fake::Act::Kind::kEvent, fake::Typed("H")});
  for (int i = 0; i < spaces; ++i)
    acts.push_back({at + 300 + 300.0 * i, fake::Act::Kind::kEvent, fake::Typed(" ")});
  const double enter = at + 300 + 300.0 * spaces;
  acts.push_back({enter, fake::Act::Kind::kEvent, Key(KeyPlace::kReturn)});
  acts.push_back({enter + n_after, fake::Act::Kind::kEvent, Key(KeyPlace::kN)});
  acts.push_back({enter + n_after + 1, fake::Act::Kind::kEvent, fake::TextEvent("n")});
}

TEST(LadderDriverTest, NDrawsFromTheLadderAndAGiveUpStaysOnItsLevel) {
  ScreenModel screen;
  const double start = 14 * 3600 + 5 * 60;
  // Stage 1-4-1 from the dialog, off the ladder: given up, N. Then the ladder's stage of the
  // kept level 2: given up (its replay has at most 8 rolls), N again.
  std::vector<fake::Act> acts;
  GiveUpThenN(acts, 1000, 4, 1000);
  GiveUpThenN(acts, 8000, 12, 1000);
  fake::Platform platform(acts, {start, 5000, true, &screen});
  RealTimeDriver driver(screen, platform);
  QuickStartSource quick_start(StagePreset{"1", "4", "1"});
  std::FILE* summary = std::tmpfile();
  RealTimeRuns runs;
  runs.first_source = &quick_start;
  runs.summary = summary;
  int kept = 2;
  std::vector<int> levels_kept;
  runs.ladder_level = [&kept] { return kept; };
  runs.keep_ladder_level = [&](int level) {
    levels_kept.push_back(level);
    kept = level;
  };
  EXPECT_EQ(RunRealTime(screen, driver, RunGame, runs), 0);
  const std::vector<std::string> summaries = fake::Lines(summary);
  std::fclose(summary);
  ASSERT_EQ(summaries.size(), 3u);
  // The stage off the ladder moves no level; the ladder's stage given up keeps its own.
  EXPECT_EQ(levels_kept, std::vector<int>{2});
  // Each N drew the ladder's stage of level 2 at its clock, past the stage just played.
  const auto stage_of = [](const std::string& line) { return line.substr(6, line.find(':') - 6); };
  for (const std::size_t run : {1u, 2u}) {
    const std::string& line = summaries[run];
    ASSERT_EQ(line.rfind("Stage ", 0), 0u) << line;
    const std::string stage = stage_of(line);
    const std::string number = stage.substr(0, stage.find("ｰ"));
    EXPECT_NE(stage.find("ｰ4ｰ"), std::string::npos) << line;  // level 2 is on 4 x 4
    const std::optional<LadderPar> par =
        LadderParOf(std::stof(number), 4, std::stof(stage.substr(stage.rfind("ｰ") + 3)));
    ASSERT_TRUE(par) << line;
    EXPECT_GE(par->rolls, LevelOf(2).lowest_par) << line;
    EXPECT_LE(par->rolls, LevelOf(2).highest_par) << line;
  }
  EXPECT_NE(stage_of(summaries[1]), stage_of(summaries[2]));
  // The status line names the ladder's level in its stages, and not in the dialog's.
  bool level_shown = false;
  for (const std::string& status : platform.statuses)
    level_shown = level_shown || status.find("level 2") != std::string::npos ||
                  status.find("レベル 2") != std::string::npos;
  EXPECT_TRUE(level_shown);
}

}  // namespace
}  // namespace morbane
