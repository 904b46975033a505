// Runs that flow, on the command line and headless: the quick start on a stage, its refusals,
// the record's and the replay's files, and the summary line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/script/quick_start.h"
#include "host/base/run_summary.h"
#include "tests/child_process.h"
#include "tests/e2e_harness.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;
using e2e::Answer;
using e2e::GameRun;
using e2e::RunGame;
using e2e::Screen;
using e2e::Snap;

// The answers typed as a player types them, the clock set where the quick start leaves it
// (no time is spent before play there), up to the first read of play.
std::string Typed(const std::string& number, const std::string& size,
                  const std::string& difficulty) {
  // The order of the prompts matters: size and difficulty each wait for a Y, the "2" and the
  // number follow without one, and a last Y confirms them all. The clock is set just before that
  // last Y, so both ways into play start from the same time.
  return e2e::ThroughTitle() + Answer(size) + "type Y\n" + Answer(difficulty) + "type Y\n" +
         Answer("2") + Answer(number) + "clock 12:00:00\ntype Y\n";
}

// Each case runs the program twice, once with --stage and once with the answers typed, and holds
// the two to the same screens. A change to the dialog's order or to the number input must keep
// both ways in step.
TEST(RunsTest, QuickStartReachesThePlayScreenThatTypingTheAnswersReaches) {
  struct Case {
    std::string stage;                     // as given to --stage
    std::string number, size, difficulty;  // as typed
    std::string line;                      // the stage line, row 11 from column 53
  };
  // The stage line sets the number right-aligned in five columns, so 983 gets two blanks before
  // it. 123456 does not fit and is shown whole behind a "%", and its difficulty 2.5 is shown as 3.
  // The number is shown by value, not as typed: 1E3 becomes 1000 and &H10 becomes 16. Both "-" and
  // "ｰ" separate the parts.
  const std::vector<Case> cases = {
      {"2024-4-1", "2024", "4", "1", " 2024ｰ4ｰ1"},
      {"983ｰ6ｰ3", "983", "6", "3", "  983ｰ6ｰ3"},
      {"  983ｰ6ｰ3", "983", "6", "3", "  983ｰ6ｰ3"},  // copied from the stage line
      {"%123456ｰ8ｰ2.5", "123456", "8", "2.5", "%123456ｰ8ｰ3"},
      {"-5-4-1", "-5", "4", "1", "   -5ｰ4ｰ1"},
      {"1E3-8.0-5", "1E3", "8.0", "5", " 1000ｰ8ｰ5"},
      {"&H10-6-1", "&H10", "6", "1", "   16ｰ6ｰ1"},
  };
  // The second snapshot comes after two cursor keys, so the runs must also answer input alike, not
  // just look alike on arrival.
  const std::string play = Snap("play") + "key KP6 KP2\n" + Snap("moved");
  for (const Case& c : cases) {
    SCOPED_TRACE("--stage " + c.stage);
    const GameRun quick = RunGame(play, {"--headless", "script.txt", "--stage", c.stage,
                                         "--screenshot", "final.png", "--text", "final.txt"});
    const GameRun typed = RunGame(Typed(c.number, c.size, c.difficulty) + play);
    // Both scripts run out while the stage is still in play, which ends the program with status 3;
    // a run played to its end gives 0, as in the next test.
    ASSERT_EQ(quick.status, 3) << quick.errors;
    ASSERT_EQ(typed.status, 3) << typed.errors;
    for (const char* name : {"play", "moved"}) {
      SCOPED_TRACE(name);
      const Screen a = quick.Snapshot(name), b = typed.Snapshot(name);
      EXPECT_EQ(a.lines, b.lines);
      EXPECT_TRUE(e2e::SamePixels(a, b, {0, 0, e2e::kWidth - 1, e2e::kHeight - 1}));
    }
    // The whole row is compared, so columns 1 to 52 must be blank as well. Checking the quick run
    // is enough, since its lines were just found equal to those of the typed one.
    EXPECT_EQ(quick.Snapshot("play").Row(11), std::string(52, ' ') + c.line);
  }
}

TEST(RunsTest, QuickStartPlaysTheStageToItsEnd) {
  // The Return after the solution leads on to the farewell, whose text is then the first row of
  // the final screen.
  const GameRun run = RunGame(e2e::SolveStageOne() + "key Return\n",
                              {"--headless", "script.txt", "--stage", "1-4-1", "--text",
                               "final.txt", "--screenshot", "final.png"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.final.Row(1), "お疲れ様でした。また遊んでください。");
}

TEST(RunsTest, BadStagesAreRefusedBeforeAnythingStarts) {
  struct Case {
    std::string stage;
    std::string named;  // what the one line says
  };
  // The expected names fit a cut at the last two separators, with everything before them taken as
  // the number. So "-5-4-1" is stage -5, "2024--4-1" has the number "2024-", "2024--1" has an
  // empty size and "-4-1" an empty number. With fewer than two separators there is nothing to cut,
  // and the message gives the form instead.
  const std::vector<Case> cases = {
      {"2024-5-1", "the board size must be 4, 6 or 8, not '5'"},
      {"2024-4.5-1", "not '4.5'"},
      {"2024-0-1", "not '0'"},
      {"2024-x-1", "not 'x'"},
      {"2024--1", "not ''"},
      {"2024-4-0", "the difficulty must be a number from 1 to 5, not '0'"},
      {"2024-4-6", "not '6'"},
      {"2024-4-5.01", "not '5.01'"},
      {"2024-4-", "not ''"},
      {"2024ｰ4ｰ1x", "not '1x'"},
      {"x-4-1", "the stage number must be a number, not 'x'"},
      {"12ab-4-1", "not '12ab'"},
      {"1,2-4-1", "not '1,2'"},
      {"2024--4-1", "not '2024-'"},
      {"-4-1", "not ''"},
      {"1e99-4-1", "not '1e99'"},  // too large for the number input
      {"123456789012345678901234567890123-4-1", "not '1234567890"},  // longer than its row
      {"2024-4", "give the stage as NUMBER-SIZE-DIFFICULTY"},
      {"2024", "give the stage as NUMBER-SIZE-DIFFICULTY"},
      {"", "give the stage as NUMBER-SIZE-DIFFICULTY"},
  };
  // Without a display an accepted command line ends with status 1, as the next test shows. Status
  // 2 here therefore proves that the stage was refused before a window was tried.
  const std::map<std::string, std::string> no_display = {
      {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
  for (const Case& c : cases) {
    for (const bool headless : {false, true}) {
      SCOPED_TRACE((headless ? "--headless, --stage '" : "--stage '") + c.stage + "'");
      const fs::path dir = child::FreshDir("bad_stage");
      std::ofstream(dir / "script.txt") << "key Space\n";
      std::vector<std::string> argv = {MORBANE_BINARY};
      if (headless) argv.insert(argv.end(), {"--headless", "script.txt"});
      argv.insert(argv.end(), {"--stage", c.stage});
      child::Process run(argv, child::Environment(no_display), dir);
      // An empty status means that the program had not ended within 20 seconds; the assertion
      // stops the test before the status is read.
      const std::optional<int> status = run.Wait(std::chrono::milliseconds(20000));
      ASSERT_TRUE(status);
      EXPECT_EQ(*status, 2);
      EXPECT_EQ(run.Output(), "");
      const std::string errors = run.Errors();
      // rfind from position 0 matches at the start only, so this asks whether the message begins
      // with the text, the stage quoted just as it was given.
      EXPECT_EQ(errors.rfind("morbane: --stage '" + c.stage + "': ", 0), 0u) << errors;
      // The first newline must also be the last character, which makes the message a single,
      // finished line.
      EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "not one line: " << errors;
      EXPECT_NE(errors.find(c.named), std::string::npos) << errors;
    }
  }
}

TEST(RunsTest, RecordAndReplayFilesAreCheckedBeforeTheWindowOpens) {
  const std::map<std::string, std::string> no_display = {
      {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string error;
  };
  // Status 2 is a refusal of the command line, status 1 a command line accepted that then finds no
  // display. "--record=" has an empty name and does not take the next argument for it. A bad
  // --stage is refused even when a good one follows, though the last one counts.
  const std::vector<Case> cases = {
      {{"--record", "there.txt"}, 2, "cannot record into there.txt: the file exists already"},
      {{"--record", "no/such/dir.txt"}, 2, "cannot record into no/such/dir.txt: No such file"},
      {{"--record"}, 2, "--record needs a file name"},
      {{"--record=", "new.txt"}, 2, "--record needs a file name"},
      {{"--replay", "missing.txt"}, 2, "cannot read script missing.txt"},
      {{"--replay", "bad.txt"}, 2, "bad.txt:2: "},
      {{"--replay", "there.txt", "--record", "new.txt"},
       2,
       "--record and --replay cannot go together"},
      {{"--stage", "1-4-1", "--replay", "there.txt"}, 2, "--stage and --replay cannot go together"},
      {{"--stage", "1-5-1", "--stage", "2-4-1"}, 2, "--stage '1-5-1': "},
      // Accepted: then no window can open.
      {{"--record", "new.txt"}, 1, "no display"},
      {{"--replay", "there.txt"}, 1, "no display"},
      {{"--replay=there.txt"}, 1, "no display"},
      // Given again, the last one counts.
      {{"--record", "new.txt", "--record", "new2.txt"}, 1, "no display"},
      {{"--stage", "1-4-1", "--stage", "2-4-1"}, 1, "no display"},
      {{"--stage", "1-4-1", "--record", "new.txt", "--scale", "2"}, 1, "no display"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += " " + a;
    SCOPED_TRACE("morbane" + name);
    const fs::path dir = child::FreshDir("record_files");
    // This file plays two parts: the existing file that --record must not overwrite, and a valid
    // script for --replay.
    std::ofstream(dir / "there.txt") << "key Space\n";
    // The first line is valid and the second names an unknown key, hence the "bad.txt:2: "
    // expected above.
    std::ofstream(dir / "bad.txt") << "key Space\nkey Nothing\n";
    std::vector<std::string> argv = {MORBANE_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    child::Process run(argv, child::Environment(no_display), dir);
    const std::optional<int> status = run.Wait(std::chrono::milliseconds(20000));
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, c.status);
    const std::string errors = run.Errors();
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "not one line: " << errors;
    EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    // Neither a refused recording nor a replay may change the file.
    EXPECT_EQ(child::ReadFile(dir / "there.txt"), "key Space\n");
    // A refused command line must not leave a new recording behind, as with --replay and --record
    // together. After an accepted one the file may be there or not.
    EXPECT_FALSE(fs::exists(dir / "new.txt") && c.status == 2);
  }
}

TEST(RunsTest, QuickStartTypesTheAnswersAPlayerWould) {
  std::string error;
  // The blanks and the "%" that come with a copied stage line are dropped. The rest stays text, so
  // "-1.5E3" is not turned into -1500 before it is typed.
  const std::optional<StagePreset> preset = ParseStagePreset("  %-1.5E3ｰ6ｰ2.5", &error);
  ASSERT_TRUE(preset) << error;
  EXPECT_EQ(preset->number, "-1.5E3");
  EXPECT_EQ(preset->size, "6");
  EXPECT_EQ(preset->difficulty, "2.5");
  const std::vector<std::string> keys = PresetKeys(*preset);
  std::string typed;
  // Return is written as "|" to make the keys readable in one string.
  for (const std::string& key : keys) typed += key == "\r" ? "|" : key;
  // The two leading spaces pass the introduction and the title. Then come the answers in the order
  // of Typed() above; each ends with Return, while a Y needs none.
  EXPECT_EQ(typed, "  6|Y2.5|Y2|-1.5E3|Y");
}

TEST(RunsTest, SummaryLineTellsTheStageTheEndingTheRollsAndTheTime) {
  using Ending = RunFacts::Ending;
  struct Case {
    RunFacts facts;
    std::string line;
  };
  // The time is the end clock less the start clock, carried over midnight: from 23:59:50 to
  // 00:00:05 is 15 seconds. Undos without a value are left out of the line, while a count of 0 is
  // told. A count of 1 takes the singular. An empty stage means play was never reached, so neither
  // rolls nor time are told.
  const std::vector<Case> cases = {
      {{"2024ｰ4ｰ1", Ending::kSolved, 2, 0, "12:00:00", "12:01:23"},
       "Stage 2024ｰ4ｰ1: solved, 2 rolls, 0 undos, 0:01:23 from START to the end"},
      {{"983ｰ6ｰ3", Ending::kGivenUp, 1, 1, "09:59:59", "11:00:00"},
       "Stage 983ｰ6ｰ3: given up, 1 roll, 1 undo, 1:00:01 from START to the end"},
      {{"7ｰ8ｰ5", Ending::kStopped, 0, std::nullopt, "23:59:50", "00:00:05"},
       "Stage 7ｰ8ｰ5: stopped, 0 rolls, 0:00:15 from START to the end"},
      {{"1ｰ4ｰ1", Ending::kNewRun, 3, 2, "10:00:00", "10:00:00"},
       "Stage 1ｰ4ｰ1: left for a new run, 3 rolls, 2 undos, 0:00:00 from START to the end"},
      {{"", Ending::kStopped, 0, 0, "", "10:00:00"}, "No stage played: stopped before play"},
      {{"", Ending::kNewRun, 0, 0, "", "10:00:00"},
       "No stage played: left for a new run before play"},
  };
  for (const Case& c : cases) EXPECT_EQ(SummaryLine(c.facts), c.line);
}

TEST(RunsTest, SummaryLineTellsTheParAndTheHintsWhereTheyAreKnown) {
  using Ending = RunFacts::Ending;
  struct Case {
    RunFacts facts;
    std::string line;
  };
  // The two fields added at the end are the par and the hints. A case that stops before the hints
  // leaves them without a value, which drops them from the line, whereas 0 gives "0 hints". With
  // an empty stage both are ignored.
  const std::vector<Case> cases = {
      {{"983ｰ6ｰ3", Ending::kSolved, 9, 2, "12:00:00", "12:03:12", ParOfStage{6, true}, 1},
       "Stage 983ｰ6ｰ3: solved, 9 rolls (par 6), 2 undos, 1 hint, 0:03:12 from START to the end"},
      {{"2024ｰ4ｰ1", Ending::kSolved, 2, 0, "12:00:00", "12:00:05", ParOfStage{2, true}, 2},
       "Stage 2024ｰ4ｰ1: solved, 2 rolls (par 2), 0 undos, 2 hints, 0:00:05 from START to the end"},
      // While only a best-found solution is known the par is its length at most.
      {{"7ｰ8ｰ5", Ending::kGivenUp, 1, 0, "10:00:00", "10:01:00", ParOfStage{23, false}, 0},
       "Stage 7ｰ8ｰ5: given up, 1 roll (par ≤ 23), 0 undos, 0 hints, 0:01:00 from START to the "
       "end"},
      // A stage that starts on its goal has nothing to beat.
      {{"77ｰ4ｰ1", Ending::kSolved, 4, 2, "12:00:00", "12:00:09", ParOfStage{0, true}, 0},
       "Stage 77ｰ4ｰ1: solved, 4 rolls (solved at the start), 2 undos, 0 hints, 0:00:09 from "
       "START to the end"},
      // No par known: the rolls stand alone; no hints counted: none told (the next case).
      {{"1ｰ4ｰ1", Ending::kStopped, 0, 0, "10:00:00", "10:00:01", std::nullopt, 3},
       "Stage 1ｰ4ｰ1: stopped, 0 rolls, 0 undos, 3 hints, 0:00:01 from START to the end"},
      {{"1ｰ4ｰ1", Ending::kNewRun, 4, 1, "10:00:00", "10:00:01", ParOfStage{2, true}},
       "Stage 1ｰ4ｰ1: left for a new run, 4 rolls (par 2), 1 undo, 0:00:01 from START to the end"},
      {{"", Ending::kStopped, 0, 0, "", "10:00:00", ParOfStage{2, true}, 1},
       "No stage played: stopped before play"},
  };
  for (const Case& c : cases) EXPECT_EQ(SummaryLine(c.facts), c.line);
  // The facts of a run: the par only where the stage was played, the hints as counted.
  RunOutcome outcome;
  // The outcome repeats the first case in the form a run delivers it, so that case's line can
  // serve as the expected one.
  outcome.Played = true;
  outcome.StageNumber = 983;
  outcome.BoardSize = 6;
  outcome.Difficulty = 3;
  outcome.StageEnding = RunRecord::Ending::kSolved;
  outcome.Rolls = 9;
  outcome.Undos = 2;
  outcome.Hints = 1;
  outcome.StartClock = "12:00:00";
  // The end is given in seconds since midnight: 12 * 3600 + 192 is 12:03:12, which is 0:03:12
  // after the start. The numbers 983, 6 and 3 must come out as "983ｰ6ｰ3", without the padding of
  // the stage line.
  EXPECT_EQ(SummaryLine(FactsOfRun(outcome, 0, false, 12 * 3600 + 192, ParOfStage{6, true})),
            cases[0].line);
  outcome.Played = false;
  outcome.StartClock.clear();
  // A par is handed in here too, so its absence from the facts comes from the stage not having
  // been played.
  EXPECT_FALSE(FactsOfRun(outcome, 0, false, 0, ParOfStage{6, true}).par);
}

}  // namespace
}  // namespace morbane
