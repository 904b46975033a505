// The window at 1x, 2x and 3x and in full screen at whole scales, played with the arrow keys and
// Page Down under Xvfb and openbox: every pixel it shows is the headless driver's picture of the
// same keys (played there with the keypad digits those keys stand for) enlarged by its scale,
// centred, on black. (Full screen beyond a whole scale: tests/window_scaling_test.cpp.)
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
using child::Capture;
using child::Desktop;

// Stage 1 of a 4 x 4 board at difficulty 1, a roll with Page Down and the next stone picked, its
// blue lamps lit.
const char* const kKeys =
    "space space 4 Return Y 1 Return Y 2 Return 1 Return Y Right Down space "
    "Next Down space";

struct ShotCase {
  const char* name;
  int desktop_w, desktop_h;
  std::vector<std::string> args;
  int scale;
};

class WindowShotsTest : public ::testing::TestWithParam<ShotCase> {};

TEST_P(WindowShotsTest, EveryPixelIsTheDriversAtTheWholeScale) {
  if (!child::CanOpenDesktop()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xprop, ImageMagick";
  const ShotCase c = GetParam();
  const e2e::GameRun headless =
      e2e::RunGame(child::ScriptOf(kKeys) + "shot same.png\n", {"--headless", "script.txt"});
  const e2e::Screen expected = e2e::ReadScreen(headless.Dir() / "same.png", "");
  ASSERT_TRUE(expected.HasPicture());

  Desktop desktop(c.desktop_w, c.desktop_h);
  ASSERT_TRUE(desktop.Up()) << "Xvfb or openbox did not start";
  const fs::path dir = child::FreshDir("shot");
  child::Game game(desktop, c.args, {}, dir);
  ASSERT_FALSE(game.Window().empty()) << "no window: " << game.Run().Errors();
  // The window at its size (a full screen one is shown first at its own).
  const int w = c.args[0] == "--fullscreen" ? c.desktop_w : 640 * c.scale;
  const int h = c.args[0] == "--fullscreen" ? c.desktop_h : 400 * c.scale;
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  ASSERT_EQ(desktop.SizeBecomes(game.Window(), size), size);
  // Where the screen sits: the largest whole scale, centred.
  const child::Area area{(w - 640 * c.scale) / 2, (h - 400 * c.scale) / 2, 640 * c.scale,
                         400 * c.scale};
  game.Type(kKeys);
  // The clock rows (22 and 23) show the real time in the window.
  const e2e::Box clock{0, 336, 639, 367};
  ASSERT_TRUE(game.Shows(expected, {clock}, area));
  const Capture shown = game.Take();
  child::EndGame(game.Run());
  ASSERT_EQ(shown.w, w);
  ASSERT_EQ(shown.h, h);

  // Every pixel of every block, and the black border around the screen.
  int differ = 0, border = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = x - area.x, sy = y - area.y;
      if (sx < 0 || sy < 0 || sx >= area.w || sy >= area.h) {
        border += shown.At(x, y) != e2e::kBlack;
        continue;
      }
      const int gy = sy / c.scale;
      if (gy >= clock.y1 && gy <= clock.y2) continue;
      differ += shown.At(x, y) != expected.Pixel(sx / c.scale, gy);
    }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(border, 0);
  const std::optional<int> status = game.End();
  ASSERT_TRUE(status) << "did not end";
  EXPECT_EQ(*status, 0) << game.Run().Errors();
}

INSTANTIATE_TEST_SUITE_P(
    Scales, WindowShotsTest,
    ::testing::Values(ShotCase{"Window1x", 2560, 1600, {"--scale", "1"}, 1},
                      ShotCase{"Window2x", 2560, 1600, {"--scale", "2"}, 2},
                      ShotCase{"Window3x", 2560, 1600, {"--scale", "3"}, 3},
                      ShotCase{"FullScreen2560x1600", 2560, 1600, {"--fullscreen"}, 4},
                      ShotCase{"FullScreen1920x1200", 1920, 1200, {"--fullscreen"}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morbane
