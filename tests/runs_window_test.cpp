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
#include <thread>
#include <vector>

#include "tests/child_process.h"
#include "tests/e2e_harness.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

bool CanRun() {
  return child::Installed("Xvfb") && child::Installed("xdotool");
}

// The game in a window of its own display, its pictures saved into a folder of the test.
class Window {
 public:
  explicit Window(std::vector<std::string> args)
      : dir_(child::FreshDir("runs_window")), display_(1280, 1024) {
    fs::create_directories(dir_ / "home" / "Pictures");
    if (display_.Name().empty()) return;
    std::map<std::string, std::string> env = {{"DISPLAY", display_.Name()},
                                              {"WAYLAND_DISPLAY", ""},
                                              {"SDL_VIDEODRIVER", ""},
                                              {"SDL_AUDIODRIVER", "dummy"},
                                              {"HOME", (dir_ / "home").string()},
                                              {"XDG_CONFIG_HOME", ""}};
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
    args.insert(args.begin(), {MORBANE_BINARY, "--scale", "1"});
    game_.emplace(args, child::Environment(env), dir_);
    // Its title says more once the farewell stays, so only its start is matched.
    window_ = child::FindWindow(display_.Name(), "^MORBANE", false);
  }
  bool Up() const { return !window_.empty(); }
  const fs::path& Dir() const { return dir_; }
  child::Process& Game() { return *game_; }

  std::string X(const std::string& command) const {
    return child::RunOnDisplay(display_.Name(), command);
  }
  // Keys as xdotool names them, then a pause for the game to take them.
  void Keys(const std::string& names, int settle_ms = 300) {
    X("xdotool key --window " + window_ + " --delay 60 " + names);
    std::this_thread::sleep_for(milliseconds(settle_ms));
  }
  // Print Screen: the picture of the screen as it is now, saved by the window; its path.
  fs::path Picture() {
    const std::set<fs::path> before = Pictures();
    Keys("Print", 400);
    for (const fs::path& path : Pictures())
      if (!before.count(path)) return path;
    ADD_FAILURE() << "Print Screen saved nothing: " << game_->Errors();
    return {};
  }
  std::string Title() const {
    const std::string name = X("xdotool getwindowname " + window_);
    return name.substr(0, name.find('\n'));
  }
  std::optional<int> End(int after_ms = 20000) { return game_->Wait(milliseconds(after_ms)); }

 private:
  std::set<fs::path> Pictures() const {
    std::set<fs::path> all;
    for (const auto& entry : fs::directory_iterator(dir_ / "home" / "Pictures"))
      all.insert(entry.path());
    return all;
  }

  fs::path dir_;
  child::VirtualDisplay display_;
  std::optional<child::Process> game_;
  std::string window_;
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
  if (!CanRun()) GTEST_SKIP() << "needs Xvfb and xdotool";
  Window window({"--record", "run.txt"});
  ASSERT_TRUE(window.Up()) << "no window";
  std::vector<std::pair<std::string, fs::path>> pictures;
  auto picture = [&](const std::string& name) { pictures.push_back({name, window.Picture()}); };
  picture("introduction");
  window.Keys("space", 2200);  // through the title's pause
  picture("title");
  window.Keys("space");
  window.Keys("4 Return");
  picture("confirmation");
  window.Keys("shift+y 1 Return shift+y 2 Return 1 Return shift+y");
  picture("play");
  // Two rolls: the stone on (3, 3) over (4, 4) onto (5, 5), and back again.
  window.Keys("KP_6 KP_2 space");
  picture("picked");
  window.Keys("KP_3 KP_6 KP_6 KP_2 KP_2 space KP_7", 1300);  // the clock ticks meanwhile
  picture("rolled");
  window.Keys("Escape");
  picture("help");
  window.Keys("x shift+h");
  picture("give-up");
  window.Keys("space space");
  picture("end-wait");
  window.Keys("Return");
  const fs::path farewell = window.Picture();
  EXPECT_NE(window.Title().find("F2"), std::string::npos) << window.Title();
  window.Keys("Escape", 0);
  const std::optional<int> status = window.End();
  ASSERT_TRUE(status) << "the farewell did not end with ESC";
  EXPECT_EQ(*status, 0) << window.Game().Errors();

  // The terminal: the farewell's text, then the summary.
  const std::vector<std::string> out = Lines(window.Game().Output());
  ASSERT_EQ(out.size(), 3u) << window.Game().Output();
  EXPECT_EQ(out[0], "お疲れ様でした。また遊んでください。");
  EXPECT_EQ(out[2].rfind("Stage 1ｰ4ｰ1: given up, 2 rolls, 0 undos, 0:00:", 0), 0u) << out[2];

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
  if (!CanRun()) GTEST_SKIP() << "needs Xvfb and xdotool";
  // The driver's screens of the same answers.
  const e2e::GameRun expected =
      e2e::RunGame(e2e::Snap("introduction") + "key Space\n" + e2e::Snap("title") + "key Space\n" +
                   e2e::ToStageOne().substr(e2e::ThroughTitle().size()) + e2e::Snap("play"));
  Window window({});
  ASSERT_TRUE(window.Up()) << "no window";
  auto through_title = [&] {
    window.Keys("space", 2200);
    const fs::path title = window.Picture();
    window.Keys("space");
    window.Keys(kStageOneKeys);
    return title;
  };
  through_title();
  window.Keys("KP_6 KP_2 space KP_3");  // a roll, then F2 in play
  const std::vector<std::string> ways = {"from play", "from the help", "from the farewell"};
  for (const std::string& way : ways) {
    SCOPED_TRACE(way);
    window.Keys("F2", 500);
    // The introduction again, then the title with its how-to-play lines, then the same stage.
    EXPECT_TRUE(SameScreen(Picture(window.Picture()), expected.Snapshot("introduction")));
    EXPECT_TRUE(SameScreen(Picture(through_title()), expected.Snapshot("title")));
    const fs::path play = window.Picture();
    EXPECT_TRUE(SameButTheClock(Picture(play), expected.Snapshot("play")));
    if (way == "from play") window.Keys("Escape");  // F2 next in the help
    if (way == "from the help") {
      window.Keys("x KP_6 KP_2 space KP_3 KP_2 space KP_9", 800);  // solved
      window.Keys("Return");
      EXPECT_NE(window.Title().find("F2"), std::string::npos) << window.Title();
    }
  }
  // STOP ends the program as ever, in the introduction of one more run.
  window.Keys("F2", 500);
  window.Keys("Pause", 0);
  const std::optional<int> status = window.End();
  ASSERT_TRUE(status) << "STOP did not end the program";
  EXPECT_EQ(*status, 0);
  const std::vector<std::string> out = Lines(window.Game().Output());
  std::vector<std::string> summaries;
  for (const std::string& line : out)
    if (line.rfind("Stage ", 0) == 0 || line.rfind("No stage", 0) == 0)
      summaries.push_back(line.substr(0, line.find(", 0:")));
  const std::vector<std::string> expected_summaries = {
      "Stage 1ｰ4ｰ1: left for a new run, 1 roll, 0 undos",
      "Stage 1ｰ4ｰ1: left for a new run, 0 rolls, 0 undos",
      "Stage 1ｰ4ｰ1: solved, 2 rolls, 0 undos",
      "Stage 1ｰ4ｰ1: left for a new run, 0 rolls, 0 undos",
      "No stage played: stopped before play",
  };
  EXPECT_EQ(summaries, expected_summaries) << window.Game().Output();
  EXPECT_EQ(out.at(out.size() - 2).rfind("強制終了しました", 0), 0u);
}

TEST(RunsWindowTest, ReplayPlaysAtItsPaceIgnoresThePlayerThenHandsOver) {
  if (!CanRun()) GTEST_SKIP() << "needs Xvfb and xdotool";
  // The title waited two seconds when this was recorded; then the dialog and a roll.
  const std::string rest =
      e2e::ToStageOne().substr(e2e::ThroughTitle().size()) + "key KP6 KP2\nkey Space\nkey KP3\n";
  const fs::path dir = child::FreshDir("replay_script");
  std::ofstream(dir / "replay.txt") << "key Space\nidle 2000\nkey Space\n" << rest;
  const e2e::GameRun expected = e2e::RunGame("key Space\n" + e2e::Snap("title") + "key Space\n" +
                                             rest + e2e::Snap("replayed"));
  Window window({"--replay", (fs::absolute(dir) / "replay.txt").string()});
  ASSERT_TRUE(window.Up()) << "no window";
  // In the title's wait, after its pause: the player's keys, F2 among them, change nothing.
  std::this_thread::sleep_for(milliseconds(2300));
  window.Keys("F2 shift+h space Return", 100);
  EXPECT_TRUE(SameScreen(Picture(window.Picture()), expected.Snapshot("title")));
  // Run out in play: the player's from here on.
  std::this_thread::sleep_for(milliseconds(2000));
  EXPECT_TRUE(SameButTheClock(Picture(window.Picture()), expected.Snapshot("replayed")));
  window.Keys("KP_2 space KP_9", 800);
  window.Keys("Return");
  window.Keys("Escape", 0);
  const std::optional<int> status = window.End();
  ASSERT_TRUE(status) << "the farewell did not end with ESC";
  EXPECT_EQ(*status, 0);
  const std::vector<std::string> out = Lines(window.Game().Output());
  ASSERT_EQ(out.size(), 3u) << window.Game().Output();
  EXPECT_EQ(out[2].rfind("Stage 1ｰ4ｰ1: solved, 2 rolls, 0 undos, ", 0), 0u) << out[2];
}

}  // namespace
}  // namespace morbane
