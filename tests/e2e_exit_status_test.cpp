// End to end: the driver's exit status when the script runs out or cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e_harness.h"

namespace morbane::e2e {
namespace {

// The scripts stop where the game still wants input, so the run ends with status 3. The board size
// case types 4 without Return, which leaves the digit standing behind the prompt.
TEST(E2eExitStatus, ScriptRunningOutWhileTheGameWaitsGivesThree) {
  // The final screen is the one the game waits on.
  struct Case {
    std::string where, script;
    int row, column;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {"introduction", "", 19, 27, "V e l d m a r k   S y s t e m"},
           {"title", "key Space\n", 22, 22, "HIT SPACE KEY"},
           {"board size", ThroughTitle() + "type 4\n", 4, 37, "(4or6or8)? 4"},
           {"confirmation", ThroughTitle() + Answer("8"), 5, 37, "exit?(YorN)"},
           {"play", ToStageOne(), 11, 57, "1ｰ4ｰ1"},
           {"help", ToStageOne() + "key Escape\n", 2, 27, "[HELP]キー操作解説"},
       }) {
    SCOPED_TRACE("script ends in the " + c.where);
    const GameRun run = RunGame(c.script);
    EXPECT_EQ(run.status, 3) << run.errors;
    // ColumnOf gives 0 for text that is missing, so a wrong screen fails as well as a wrong place.
    // It counts columns, not bytes: the half-width ｰ takes three bytes but one column.
    EXPECT_EQ(run.final.ColumnOf(c.row, c.text), c.column) << run.final.Row(c.row);
    EXPECT_TRUE(run.final.HasPicture());
  }
}

TEST(E2eExitStatus, MalformedScriptLineGivesTwoAndNamesTheLine) {
  struct Case {
    std::string script;
    int line;
    // Part of the message: the offending line itself or, in the last three cases, the reason.
    std::string text;
  };
  for (const Case& c : std::vector<Case>{{"jump\n", 1, "jump"},
                                         {"key Space\nkey Enter\n", 2, "key Enter"},
                                         {"key Space\nclock 24:00:00\n", 2, "clock 24:00:00"},
                                         {"# a comment\n\nidle 0\n", 3, "idle 0"},
                                         {"key Space\nkey Space\ntype\n", 3, "type"},
                                         {"key Space\nstop now\n", 2, "stop now"},
                                         {"key Space\njump 3\n", 2, "jump 3"},
                                         {"key Space\nkey Spcae\n", 2, "key Spcae"},
                                         {"clock 25:00:00\n", 1, "clock 25:00:00"},
                                         {"idle 0\n", 1, "idle 0"},
                                         {"type a\x01\n", 1, "control character"},
                                         {"type \xC3\x28\n", 1, "invalid UTF-8"},
                                         {"# ok\n key Space\n", 2, "column 1"}}) {
    SCOPED_TRACE("script line \"" + c.text + "\"");
    const GameRun run = RunGame(c.script);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("script.txt:" + std::to_string(c.line) + ":"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find(c.text), std::string::npos) << run.errors;
    // The first line break must be the last character, so the message is exactly one line.
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "not one line: " << run.errors;
    // The game never started, so it drew nothing.
    EXPECT_FALSE(run.final.HasText());
  }
}

}  // namespace
}  // namespace morbane::e2e
