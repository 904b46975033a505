// A whole run in the real window under Xvfb, keys sent by xdotool (introduction, title, setup,
// play with the help, a pick and two rolls, the completion flash, the farewell, ended with ESC):
// each screen the window shows is, pixel for pixel at its whole scale, the headless driver's
// picture of the same keys, but the clock's times and, during the flash, the lamps' shade.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(WindowRunTest, EveryScreenOfAWholeRunIsTheDriversAtTheWindowsScale) {
  if (!child::Installed("Xvfb") || !child::Installed("xdotool") || !child::Installed("import"))
    GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
  struct Step {
    const char* name;
    std::string keys;  // as xdotool names them, typed before the screen is looked at
  };
  const std::vector<Step> steps = {
      {"introduction", ""},
      {"title", "space"},
      {"setup", "space"},
      {"confirmation", "4 Return"},
      {"play", "shift+y 1 Return shift+y 2 Return 1 Return shift+y"},
      {"help", "Escape"},
      {"pick", "KP_6 Down space"},
      {"rolled", "KP_3"},
      {"flash", "KP_2 space Prior"},
  };
  std::string script;
  for (const Step& step : steps) script += child::ScriptOf(step.keys) + e2e::Snap(step.name);
  // The farewell is the driver's final screen: no line runs after the end.
  const e2e::GameRun headless = e2e::RunGame(script + "key Return\n");
  ASSERT_EQ(headless.status, 0) << headless.errors;

  child::Desktop desktop(1920, 1200, child::Desktop::Manager::kNone);
  ASSERT_TRUE(desktop.Up()) << "Xvfb did not start";
  const fs::path dir = child::FreshDir("window_run");
  child::Game game(desktop, {}, {{"HOME", dir.string()}, {"XDG_CONFIG_HOME", ""}}, dir);
  ASSERT_FALSE(game.Window().empty()) << "no window: " << game.Run().Errors();
  // The screen at the largest whole scale of the window, centred.
  const child::Capture first = game.Take();
  ASSERT_TRUE(first.Taken());
  const int scale = std::max(1, std::min(first.w / e2e::kWidth, first.h / e2e::kHeight));
  const child::Area area{(first.w - e2e::kWidth * scale) / 2, (first.h - e2e::kHeight * scale) / 2,
                         e2e::kWidth * scale, e2e::kHeight * scale};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (!step.keys.empty()) game.Keys(step.keys, 40);
    const std::vector<e2e::Box> except = std::string(step.name) == "flash"
                                             ? child::ClockAndLamps()
                                             : std::vector<e2e::Box>{child::kClockTimes};
    EXPECT_TRUE(game.Shows(headless.Snapshot(step.name), except, area));
  }
  game.Keys("Return", 40);
  EXPECT_TRUE(game.Shows(headless.final, {child::kClockTimes}, area)) << "farewell";
  // The farewell stays until a key: ESC quits (F2 would start a new run).
  ASSERT_TRUE(game.TitleHas("F2"));
  game.Keys("Escape", 40);
  const std::optional<int> status = game.End();
  ASSERT_TRUE(status) << "the farewell did not end with ESC";
  EXPECT_EQ(*status, 0) << game.Run().Errors();
  EXPECT_EQ(game.Run().Output().rfind("お疲れ様でした。また遊んでください。", 0), 0u)
      << game.Run().Output();
}

}  // namespace
}  // namespace morbane
