// Runs that flow in the window, under Xvfb with keys sent by xdotool: a run recorded there is
// shown again screen for screen by the headless driver, clock included; F2 gives a new run
// from play, from the help and from the farewell; a replay that runs out is played on.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/desktop.h"
#include "tests/e2e_harness.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

bool CanRun() {
  return child::Installed("Xvfb") && child::Installed("xdotool") && child::Installed("import");
}

// The game in a window of its own display, its pictures saved into a folder of the test.
class Window {
 public:
  explicit Window(std::vector<std::string> args)
      : dir_(child::FreshDir("runs_window")), desktop_(1280, 1024, child::Desktop::Manager::kNone) {
    fs::create_directories(dir_ / "home" / "Pictures");
    if (!desktop_.Up()) return;
    args.insert(args.begin(), {"--scale", "1"});
    game_.emplace(desktop_, args,
                  std::map<std::string, std::string>{{"HOME", (dir_ / "home").string()},
                                                     {"XDG_CONFIG_HOME", ""}},
                  dir_);
  }
  bool Up() { return game_ && !game_->Window().empty(); }
  const fs::path& Dir() const { return dir_; }
  std::string Errors() { return game_ ? game_->Run().Errors() : "Xvfb did not start"; }
  child::Process& Game() { return game_->Run(); }

  // Keys as xdotool names them.
  void Keys(const std::string& names) { game_->Keys(names); }
  // Whether the window comes to show `screen` (but the clock's times).
  ::testing::AssertionResult Shows(const e2e::Screen& screen,
                                   const std::vector<e2e::Box>& except = {child::kClockTimes}) {
    return game_->Shows(screen, except);
  }
  ::testing::AssertionResult TitleHas(const std::string& part) { return game_->TitleHas(part); }
  ::testing::AssertionResult ClockTicks() { return game_->ClockTicks(); }
  // Print Screen: the picture of the screen as it is now, saved by the window; its path.
  fs::path Picture() {
    const std::size_t before = Pictures().size();
    Keys("Print");
    const std::vector<fs::path> now = child::FilesOnceThere(dir_ / "home" / "Pictures", before + 1);
    for (const fs::path& path : now)
      if (!taken_.count(path)) {
        taken_.insert(path);
        // The file is there once claimed, and whole once written.
        child::WaitUntil([&] { return child::ReadPicture(path).ok; });
        return path;
      }
    ADD_FAILURE() << "Print Screen saved nothing: " << Game().Errors();
    return {};
  }
  std::string Title() const { return game_->Title(); }
  std::optional<int> End() { return game_->End(); }

 private:
  std::vector<fs::path> Pictures() const {
    std::vector<fs::path> all;
    for (const auto& entry : fs::directory_iterator(dir_ / "home" / "Pictures"))
      all.push_back(entry.path());
    return all;
  }

  fs::path dir_;
  child::Desktop desktop_;
  std::optional<child::Game> game_;
  std::set<fs::path> taken_;
};

e2e::Screen Picture(const fs::path& png) {
  return e2e::ReadScreen(png, "");
}

// The whole screen but the START and NOW lines, whose times are the window's own.
::testing::AssertionResult SameButTheClock(const e2e::Screen& a, const e2e::Screen& b) {
  for (const e2e::Box box : {e2e::Box{0, 0, 639, 335}, e2e::Box{0, 368, 639, 399},
                             e2e::Box{0, 336, 399, 367}, e2e::Box{528, 336, 639, 367}}) {
    const ::testing::AssertionResult same = e2e::SamePixels(a, b, box);
    if (!same) return same;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameScreen(const e2e::Screen& a, const e2e::Screen& b) {
  if (!a.HasPicture() || !b.HasPicture()) return ::testing::AssertionFailure() << "no picture";
  return e2e::SamePixels(a, b, {0, 0, e2e::kWidth - 1, e2e::kHeight - 1});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Stage 1 of the 4 x 4 board at difficulty 1, answered in the dialog.
const char* const kStageOneKeys = "4 Return shift+y 1 Return shift+y 2 Return 1 Return shift+y";

TEST(RunsWindowTest, RecordedRunIsShownAgainByTheDriverScreenForScreen) {
  if (!CanRun()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
  // The keys of the run, and the pictures taken after them.
  struct Step {
    std::string keys, picture;
  };
  const std::vector<Step> steps = {
      {"", "introduction"},
      {"space", "title"},  // through the title's pause
      {"space", ""},
      {"4 Return", "confirmation"},
      {"shift+y 1 Return shift+y 2 Return 1 Return shift+y", "play"},
      // Two rolls: the stone on (3, 3) over (4, 4) onto (5, 5), and back again.
      {"KP_6 KP_2 space", "picked"},
      {"KP_3 KP_6 KP_6 KP_2 KP_2 space KP_7", "rolled"},
      {"Escape", "help"},
      {"x shift+h", "give-up"},
      {"space space", "end-wait"},
  };
  // What the window shows after each step (but the clock), so that each picture waits for it.
  std::vector<e2e::Screen> shown;
  {
    std::string numbered;
    for (std::size_t i = 0; i < steps.size(); ++i)
      numbered += child::ScriptOf(steps[i].keys) + "shot " + std::to_string(i) + ".png\n";
    const e2e::GameRun expected = e2e::RunGame(numbered);
    for (std::size_t i = 0; i < steps.size(); ++i)
      shown.push_back(Picture(expected.Dir() / (std::to_string(i) + ".png")));
  }
  Window window({"--record", "run.txt"});
  ASSERT_TRUE(window.Up()) << "no window: " << window.Errors();
  std::vector<std::pair<std::string, fs::path>> pictures;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].keys);
    if (!steps[i].keys.empty()) window.Keys(steps[i].keys);
    ASSERT_TRUE(window.Shows(shown[i]));
    if (steps[i].picture == "rolled") {
      EXPECT_TRUE(window.ClockTicks());  // the clock ticks meanwhile
    }
    if (!steps[i].picture.empty()) pictures.push_back({steps[i].picture, window.Picture()});
  }
  window.Keys("Return");
  EXPECT_TRUE(window.TitleHas("F2"));
  const fs::path farewell = window.Picture();
  window.Keys("Escape");
  const std::optional<int> status = window.End();
  ASSERT_TRUE(status) << "the farewell did not end with ESC";
  EXPECT_EQ(*status, 0) << window.Game().Errors();

  // The terminal: the farewell's text, then the summary.
  const std::vector<std::string> out = Lines(window.Game().Output());
  ASSERT_EQ(out.size(), 3u) << window.Game().Output();
  EXPECT_EQ(out[0], "お疲れ様でした。また遊んでください。");
  EXPECT_EQ(out[2].rfind("Stage 1ｰ4ｰ1: given up, 2 rolls (par 2), 0 undos, 0 hints, 0:00:", 0), 0u)
      << out[2];

  // The script, each picture noted where it was taken, played by the driver.
  const std::string recorded = child::ReadFile(window.Dir() / "run.txt");
  std::string script;
  int noted = 0;
  for (const std::string& line : Lines(recorded)) {
    if (line.rfind("# shot ", 0) == 0) {
      script += "shot headless-" + line.substr(7) + "\n";
      ++noted;
    } else {
      script += line + "\n";
    }
  }
  EXPECT_EQ(noted, static_cast<int>(pictures.size())) << recorded;
  EXPECT_NE(recorded.find("\nclock "), std::string::npos);
  const e2e::GameRun headless = e2e::RunGame(script);
  EXPECT_EQ(headless.status, 0) << headless.errors << recorded;
  for (const auto& [name, path] : pictures) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(SameScreen(Picture(path),
                           Picture(headless.Dir() / ("headless-" + path.filename().string()))))
        << recorded;
  }
  EXPECT_TRUE(SameScreen(Picture(farewell), headless.final));
}

TEST(RunsWindowTest, NewRunFromPlayFromTheHelpAndFromTheFarewell) {
  if (!CanRun()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
  // The driver's screens of the same answers.
  const e2e::GameRun expected = e2e::RunGame(
      e2e::Snap("introduction") + "key Space\n" + e2e::Snap("title") + "key Space\n" +
      e2e::ToStageOne().substr(e2e::ThroughTitle().size()) + e2e::Snap("play") + "key Escape\n" +
      e2e::Snap("help") + "type x\n" + e2e::SolveStageOne() + e2e::Snap("solved"));
  const e2e::GameRun rolled =
      e2e::RunGame(e2e::ToStageOne() + "key KP6 KP2\nkey Space\nkey KP3\n" + e2e::Snap("rolled"));
  Window window({});
  ASSERT_TRUE(window.Up()) << "no window: " << window.Errors();
  auto through_title = [&] {
    window.Keys("space");
    EXPECT_TRUE(window.Shows(expected.Snapshot("title")));
    const fs::path title = window.Picture();
    window.Keys("space");
    window.Keys(kStageOneKeys);
    EXPECT_TRUE(window.Shows(expected.Snapshot("play")));
    return title;
  };
  through_title();
  window.Keys("KP_6 KP_2 space KP_3");  // a roll, then F2 in play
  EXPECT_TRUE(window.Shows(rolled.Snapshot("rolled")));
  const std::vector<std::string> ways = {"from play", "from the help", "from the farewell"};
  for (const std::string& way : ways) {
    SCOPED_TRACE(way);
    window.Keys("F2");
    // The introduction again, then the title with its how-to-play lines, then the same stage.
    EXPECT_TRUE(window.Shows(expected.Snapshot("introduction")));
    EXPECT_TRUE(SameScreen(Picture(window.Picture()), expected.Snapshot("introduction")));
    EXPECT_TRUE(SameScreen(Picture(through_title()), expected.Snapshot("title")));
    const fs::path play = window.Picture();
    EXPECT_TRUE(SameButTheClock(Picture(play), expected.Snapshot("play")));
    if (way == "from play") {
      window.Keys("Escape");  // F2 next in the help
      EXPECT_TRUE(window.Shows(expected.Snapshot("help")));
    }
    if (way == "from the help") {
      window.Keys("x KP_6 KP_2 space KP_3 KP_2 space KP_9");  // solved
      EXPECT_TRUE(window.Shows(expected.Snapshot("solved"), child::ClockAndLamps()));
      window.Keys("Return");
      EXPECT_TRUE(window.TitleHas("F2"));
    }
  }
  // STOP ends the program as ever, in the introduction of one more run.
  window.Keys("F2");
  EXPECT_TRUE(window.Shows(expected.Snapshot("introduction")));
  window.Keys("Pause");
  const std::optional<int> status = window.End();
  ASSERT_TRUE(status) << "STOP did not end the program";
  EXPECT_EQ(*status, 0) << window.Game().Errors();
  const std::vector<std::string> out = Lines(window.Game().Output());
  std::vector<std::string> summaries;
  for (const std::string& line : out)
    if (line.rfind("Stage ", 0) == 0 || line.rfind("No stage", 0) == 0)
      summaries.push_back(line.substr(0, line.find(", 0:")));
  const std::vector<std::string> expected_summaries = {
      "Stage 1ｰ4ｰ1: left for a new run, 1 roll (par 2), 0 undos, 0 hints",
      "Stage 1ｰ4ｰ1: left for a new run, 0 rolls (par 2), 0 undos, 0 hints",
      "Stage 1ｰ4ｰ1: solved, 2 rolls (par 2), 0 undos, 0 hints",
      "Stage 1ｰ4ｰ1: left for a new run, 0 rolls (par 2), 0 undos, 0 hints",
      "No stage played: stopped before play",
  };
  EXPECT_EQ(summaries, expected_summaries) << window.Game().Output();
  EXPECT_EQ(out.at(out.size() - 2).rfind("強制終了しました", 0), 0u);
}

TEST(RunsWindowTest, ReplayPlaysAtItsPaceIgnoresThePlayerThenHandsOver) {
  if (!CanRun()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
  // The title waited two seconds when this was recorded; then the dialog and a roll.
  const std::string rest =
      e2e::ToStageOne().substr(e2e::ThroughTitle().size()) + "key KP6 KP2\nkey Space\nkey KP3\n";
  const fs::path dir = child::FreshDir("replay_script");
  std::ofstream(dir / "replay.txt") << "key Space\nidle 2000\nkey Space\n" << rest;
  const e2e::GameRun expected = e2e::RunGame("key Space\n" + e2e::Snap("title") + "key Space\n" +
                                             rest + e2e::Snap("replayed"));
  const e2e::GameRun solved = e2e::RunGame("key Space\nkey Space\n" + rest +
                                           "key KP2\nkey Space\nkey KP9\n" + e2e::Snap("solved"));
  Window window({"--replay", (fs::absolute(dir) / "replay.txt").string()});
  ASSERT_TRUE(window.Up()) << "no window: " << window.Errors();
  // In the title's wait, after its pause: the player's keys, F2 among them, change nothing.
  ASSERT_TRUE(window.Shows(expected.Snapshot("title")));
  window.Keys("F2 shift+h space Return");
  EXPECT_TRUE(SameScreen(Picture(window.Picture()), expected.Snapshot("title")));
  // Run out in play: the player's from here on.
  EXPECT_TRUE(window.Shows(expected.Snapshot("replayed")));
  EXPECT_TRUE(SameButTheClock(Picture(window.Picture()), expected.Snapshot("replayed")));
  window.Keys("KP_2 space KP_9");
  EXPECT_TRUE(window.Shows(solved.Snapshot("solved"), child::ClockAndLamps()));
  window.Keys("Return");
  EXPECT_TRUE(window.TitleHas("F2"));
  window.Keys("Escape");
  const std::optional<int> status = window.End();
  ASSERT_TRUE(status) << "the farewell did not end with ESC";
  EXPECT_EQ(*status, 0) << window.Game().Errors();
  const std::vector<std::string> out = Lines(window.Game().Output());
  ASSERT_EQ(out.size(), 3u) << window.Game().Output();
  EXPECT_EQ(out[2].rfind("Stage 1ｰ4ｰ1: solved, 2 rolls (par 2), 0 undos, 0 hints, ", 0), 0u)
      << out[2];
}

}  // namespace
}  // namespace morbane
