// A run recorded in the window under Xvfb, with keys typed by xdotool: a stage solved with undos
// and redos by Ctrl+Z and Ctrl+Y as well as u and r, whose record the headless driver plays to
// the same farewell and the window's replay to the same summary line, time included.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/desktop.h"
#include "tests/e2e_harness.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The game's last line on standard output: the summary of its run.
std::string Summary(child::Game& game) {
  const std::vector<std::string> out = Lines(game.Run().Output());
  return out.empty() ? "" : out.back();
}

TEST(RecordWindowTest, CtrlZAndCtrlYAreRecordedAndTheRecordPlaysToTheSameSummary) {
  if (!child::CanOpenDesktop()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
  const fs::path dir = child::FreshDir("record_window");
  fs::create_directories(dir / "home");
  const std::map<std::string, std::string> env = {{"HOME", (dir / "home").string()},
                                                  {"XDG_CONFIG_HOME", ""}};
  // A window manager gives the window the focus, so that Ctrl goes with the key typed there.
  child::Desktop desktop(1280, 1024);
  ASSERT_TRUE(desktop.Up()) << "Xvfb did not start";

  // The screens each step leaves, as the headless driver shows them.
  const e2e::GameRun expected =
      e2e::RunGame(e2e::ToStageOne() + e2e::Snap("play") + "key KP6 KP2\nkey Space\nkey KP3\n" +
                   e2e::Snap("rolled") + "key Ctrl+Z\n" + e2e::Snap("undone") +
                   "key Ctrl+Y\nkey KP2\nkey Space\nkey KP9\n" + e2e::Snap("solved"));
  // A run that the undo keys took back and forth, each step waited for on the screen (the title
  // counts the rolls made, which an undo leaves as they were).
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"", "play"},
      {"KP_6 KP_2 space KP_3", "rolled"},
      {"ctrl+z", "undone"},
      {"ctrl+y", "rolled"},
      {"ctrl+z", "undone"},
      {"ctrl+y", "rolled"},
      {"u", "undone"},
      {"r", "rolled"},
      {"KP_2 space KP_9", "solved"},
  };
  std::string recorded_summary;
  {
    child::Game game(desktop, {"--scale", "1", "--stage", "1-4-1", "--record", "run.txt"}, env,
                     dir);
    ASSERT_FALSE(game.Window().empty()) << "no window: " << game.Run().Errors();
    for (const auto& [keys, screen] : steps) {
      SCOPED_TRACE(keys);
      if (!keys.empty()) game.Type(keys);
      ASSERT_TRUE(game.Shows(expected.Snapshot(screen), child::ClockAndLamps()));
    }
    game.Type("Return");
    ASSERT_TRUE(game.TitleHas("F2")) << game.Title();
    game.Type("Escape");
    const std::optional<int> status = game.End();
    ASSERT_TRUE(status) << "the farewell did not end with ESC";
    EXPECT_EQ(*status, 0) << game.Run().Errors();
    recorded_summary = Summary(game);
  }
  EXPECT_EQ(recorded_summary.rfind("Stage 1ｰ4ｰ1: solved, 2 rolls (par 2), 3 undos, 0 hints, ", 0),
            0u)
      << recorded_summary;
  const std::string record = child::ReadFile(dir / "run.txt");
  EXPECT_NE(record.find("key Ctrl+Z\n"), std::string::npos) << record;
  EXPECT_NE(record.find("key Ctrl+Y\n"), std::string::npos) << record;
  EXPECT_EQ(record.find("no script line can type"), std::string::npos) << record;

  // Headless: the run ends as it ended, on the farewell.
  const e2e::GameRun headless = e2e::RunGame(record);
  EXPECT_EQ(headless.status, 0) << headless.errors << record;
  std::string farewell;
  for (const std::string& line : headless.final.lines) farewell += line + "\n";
  EXPECT_NE(farewell.find("MORBANE ver1.00"), std::string::npos) << farewell;

  // The window's replay, at the pace of the run: the same line, to the second.
  fs::create_directories(dir / "replay");
  child::Game replay(desktop, {"--scale", "1", "--replay", (dir / "run.txt").string()}, env,
                     dir / "replay");
  ASSERT_FALSE(replay.Window().empty()) << "no window: " << replay.Run().Errors();
  ASSERT_TRUE(replay.TitleHas("F2")) << replay.Title();
  replay.Type("Escape");
  const std::optional<int> status = replay.End();
  ASSERT_TRUE(status) << "the replay's farewell did not end with ESC";
  EXPECT_EQ(*status, 0) << replay.Run().Errors();
  EXPECT_EQ(Summary(replay), recorded_summary) << record;
}

}  // namespace
}  // namespace morbane
