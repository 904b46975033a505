// The clear view in the window under Xvfb and openbox, at 1x and in full screen: F3 switches it
// on and off in play, each picture then is the headless driver's (with --clear-view or without)
// enlarged by the window's scale, and F12 with the view on saves the clear view.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/desktop.h"
#include "tests/e2e_harness.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;
using child::Desktop;

// On stage 1-4-3 the cursor goes onto the stone on (3, 3), which can roll nowhere, and picks it:
// the game shows no change, the clear view its mark.
const char* const kKeys = "Right Down space";

struct ViewCase {
  const char* name;
  int desktop_w, desktop_h;
  std::vector<std::string> args;
  int scale;
  bool starts_clear;  // --clear-view
};

class WindowClearViewTest : public ::testing::TestWithParam<ViewCase> {};

e2e::Screen Headless(bool clear) {
  std::vector<std::string> args = {"--headless", "script.txt", "--stage", "1-4-3"};
  if (clear) args.push_back("--clear-view");
  const e2e::GameRun run = e2e::RunGame(child::ScriptOf(kKeys) + "shot same.png\n", args);
  return e2e::ReadScreen(run.Dir() / "same.png", "");
}

TEST_P(WindowClearViewTest, F3SwitchesTheViewAndF12SavesIt) {
  if (!child::CanOpenDesktop()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xprop, ImageMagick";
  const ViewCase c = GetParam();
  const e2e::Screen plain = Headless(false);
  const e2e::Screen clear = Headless(true);
  ASSERT_TRUE(plain.HasPicture());
  ASSERT_TRUE(clear.HasPicture());
  ASSERT_FALSE(e2e::SamePixels(plain, clear, {0, 0, e2e::kWidth - 1, e2e::kHeight - 1}));

  Desktop desktop(c.desktop_w, c.desktop_h);
  ASSERT_TRUE(desktop.Up()) << "Xvfb or openbox did not start";
  const fs::path dir = child::FreshDir("clear_view");
  const fs::path home = dir / "home";
  fs::create_directories(home / "Pictures");
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"--stage", "1-4-3"});
  if (c.starts_clear) args.push_back("--clear-view");
  child::Game game(desktop, args, {{"HOME", home.string()}, {"XDG_CONFIG_HOME", ""}}, dir);
  ASSERT_FALSE(game.Window().empty()) << "no window: " << game.Run().Errors();
  const bool full = c.args[0] == "--fullscreen";
  const int w = full ? c.desktop_w : 640 * c.scale;
  const int h = full ? c.desktop_h : 400 * c.scale;
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  ASSERT_EQ(desktop.SizeBecomes(game.Window(), size), size);
  const child::Area area{(w - 640 * c.scale) / 2, (h - 400 * c.scale) / 2, 640 * c.scale,
                         400 * c.scale};
  // The clock rows show the window's real time.
  const std::vector<e2e::Box> clock = {{0, 336, 639, 367}};

  game.Type(kKeys);
  const e2e::Screen& first = c.starts_clear ? clear : plain;
  const e2e::Screen& second = c.starts_clear ? plain : clear;
  EXPECT_TRUE(game.Shows(first, clock, area)) << "before F3";
  game.Type("F3");
  EXPECT_TRUE(game.Shows(second, clock, area)) << "after F3";
  // F12 saves what is shown: the clear view once it is on.
  if (!c.starts_clear) {
    game.Type("F12");
    const std::vector<fs::path> saved = child::PicturesOnceSaved(home / "Pictures", 1);
    ASSERT_EQ(saved.size(), 1u) << game.Run().Errors();
    const e2e::Screen shot = e2e::ReadScreen(saved[0], "");
    ASSERT_TRUE(shot.HasPicture()) << "not a 640 x 400 PNG";
    EXPECT_TRUE(e2e::SamePixels(shot, clear, {0, 0, e2e::kWidth - 1, 335}));
    EXPECT_TRUE(e2e::SamePixels(shot, clear, {0, 368, e2e::kWidth - 1, e2e::kHeight - 1}));
  }
  game.Type("F3");
  EXPECT_TRUE(game.Shows(first, clock, area)) << "after F3 again";
  child::EndGame(game.Run());
  const std::optional<int> status = game.End();
  ASSERT_TRUE(status) << "did not end";
  EXPECT_EQ(*status, 0) << game.Run().Errors();
}

INSTANTIATE_TEST_SUITE_P(
    Views, WindowClearViewTest,
    ::testing::Values(ViewCase{"Window1x", 2560, 1600, {"--scale", "1"}, 1, false},
                      ViewCase{"FullScreen1920x1200", 1920, 1200, {"--fullscreen"}, 3, false},
                      ViewCase{"Window2xStartingClear", 2560, 1600, {"--scale", "2"}, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morbane
