// N on the farewell and F1's panel in the window, under a virtual X server with xdotool: stages
// in a row, each straight into play on a new stage of the same size and difficulty that does not
// start on its goal; the panel over the picture, closed by a key that does nothing else, and a
// picture of the screen without it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/comforts/key_panel.h"
#include "host/driver/keys.h"
#include "flow/next_stage.h"
#include "tests/child_process.h"
#include "tests/desktop.h"
#include "tests/e2e_harness.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;
using child::Desktop;
using child::Game;

class WindowNextStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!child::Installed("Xvfb") || !child::Installed("xdotool") || !child::Installed("import"))
      GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
    desktop_.emplace(1280, 1024, Desktop::Manager::kNone);
    ASSERT_TRUE(desktop_->Up()) << "Xvfb did not start";
  }
  std::map<std::string, std::string> Env(const fs::path& home) const {
    return {{"HOME", home.string()}, {"XDG_CONFIG_HOME", ""}};
  }
  std::optional<Desktop> desktop_;
};

// The play screen as the headless driver shows it at the start of stage `number`-4-1.
e2e::Screen PlayScreen(int number) {
  const e2e::GameRun run = e2e::RunGame(
      "key Space\nkey Space\ntype 4\nkey Return\ntype Y\ntype 1\nkey Return\ntype Y\n"
      "type 2\nkey Return\ntype " +
      std::to_string(number) + "\nkey Return\ntype Y\n" + e2e::Snap("play"));
  return run.Snapshot("play");
}

// Whether a picture of the window shows the play screen: the face of the top panel, where the
// farewell is black.
bool ShowsPlay(const child::Capture& picture) {
  return picture.Taken() && picture.w >= e2e::kWidth && picture.At(300, 50) == 0xBBBBDD;
}

std::vector<int> StagesOfSummaries(const std::string& output) {
  std::vector<int> stages;
  for (std::size_t at = output.find("Stage "); at != std::string::npos;
       at = output.find("Stage ", at + 1)) {
    int number = 0;
    if (std::sscanf(output.c_str() + at, "Stage %d", &number) == 1) stages.push_back(number);
  }
  return stages;
}

TEST_F(WindowNextStageTest, NOnTheFarewellPlaysNewStagesOfTheSameSizeAndDifficultyInARow) {
  constexpr int kStages = 6;
  const fs::path dir = child::FreshDir("next_stage");
  Game window(*desktop_, {"--scale", "1", "--stage", "1-4-1"}, Env(dir), dir);
  child::Process& game = window.Run();
  ASSERT_FALSE(window.Window().empty()) << "no window: " << game.Errors();
  std::vector<child::Capture> starts;
  std::vector<double> delays_ms;
  ASSERT_TRUE(child::WaitUntil([&] { return ShowsPlay(window.Take()); }));
  for (int stage = 0; stage < kStages; ++stage) {
    SCOPED_TRACE(::testing::Message() << "stage " << stage);
    // Given up: H, a Space for each of the two rolls of difficulty 1, Return; the farewell.
    window.Keys("shift+h space space Return");
    ASSERT_TRUE(window.TitleHas("N: the next stage"));
    ASSERT_TRUE(child::WaitUntil([&] { return !ShowsPlay(window.Take()); }));
    const auto sent = std::chrono::steady_clock::now();
    window.Keys("n");
    child::Capture play;
    ASSERT_TRUE(child::WaitUntil([&] { return ShowsPlay(play = window.Take()); }));
    delays_ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
    starts.push_back(play);
    ASSERT_TRUE(window.TitleHas("MORBANE"));
  }
  window.Keys("Pause");
  ASSERT_TRUE(window.End());
  const std::vector<int> stages = StagesOfSummaries(game.Output());
  ASSERT_EQ(stages.size(), static_cast<std::size_t>(kStages + 1)) << game.Output();
  EXPECT_EQ(stages[0], 1);
  for (int i = 1; i <= kStages; ++i) {
    SCOPED_TRACE(::testing::Message() << "stage " << stages[i]);
    EXPECT_NE(stages[i], stages[i - 1]);
    const StageMade made = MakeStageFor(static_cast<float>(stages[i]), 4, 1);
    EXPECT_FALSE(made.starts_at_goal);
    EXPECT_TRUE(made.scrambled);
    // Its first picture is that stage's play screen, stage line and all, as typing it gives.
    EXPECT_TRUE(child::SameIn(starts[i - 1], PlayScreen(stages[i]), child::ClockAndLamps()));
  }
  EXPECT_NE(game.Output().find("ｰ4ｰ1: stopped"), std::string::npos) << game.Output();
  std::string figures;
  for (const double ms : delays_ms) figures += " " + std::to_string(static_cast<int>(ms));
  std::printf("N to the play screen's picture (ms, each through xdotool and import):%s\n",
              figures.c_str());
}

TEST_F(WindowNextStageTest, F1ShowsThePanelPrintScreenSavesTheGamesPictureAndAKeyClosesIt) {
  const fs::path dir = child::FreshDir("key_panel");
  fs::create_directories(dir / "Pictures");
  Game window(*desktop_, {"--scale", "1", "--stage", "1-4-1"}, Env(dir), dir);
  child::Process& game = window.Run();
  ASSERT_FALSE(window.Window().empty()) << "no window: " << game.Errors();
  const e2e::Screen play = PlayScreen(1);
  ASSERT_TRUE(window.Shows(play));
  e2e::Screen with_panel = play;
  std::vector<Rgb> picture(with_panel.pixels.begin(), with_panel.pixels.end());
  DrawKeyPanel(KeyPanelLines(), picture);
  with_panel.pixels.assign(picture.begin(), picture.end());
  window.Keys("F1");
  ASSERT_TRUE(window.Shows(with_panel));
  window.Keys("Print");
  const std::vector<fs::path> saved = child::PicturesOnceSaved(dir / "Pictures", 1);
  ASSERT_EQ(saved.size(), 1u);
  const e2e::Screen shot = e2e::ReadScreen(saved[0], "");
  ASSERT_TRUE(shot.HasPicture());
  int differing = 0;
  for (int y = 0; y < e2e::kHeight; ++y)
    for (int x = 0; x < e2e::kWidth; ++x) {
      const bool clock = x >= child::kClockTimes.x1 && x <= child::kClockTimes.x2 &&
                         y >= child::kClockTimes.y1 && y <= child::kClockTimes.y2;
      differing += !clock && shot.Pixel(x, y) != play.Pixel(x, y);
    }
  EXPECT_EQ(differing, 0) << "the saved picture is not the game's screen";
  // The panel still shows; KP_6 closes it and does nothing else: the red lamp stays.
  ASSERT_TRUE(window.Shows(with_panel));
  window.Keys("KP_6");
  ASSERT_TRUE(window.Shows(play));
  window.Keys("Pause");
  ASSERT_TRUE(window.End());
  EXPECT_NE(game.Output().find("Stage 1ｰ4ｰ1: stopped, 0 rolls"), std::string::npos)
      << game.Output();
}

}  // namespace
}  // namespace morbane
