// The clear view in the real-time driver, on a platform with a virtual clock: F3 switches it on
// and off at any moment, the picture shown and saved with it on is the headless driver's clear
// view of the same keys, with it off the headless driver's plain picture, and a switch that is
// never used leaves every picture the driver shows as it is without one.
#include "host/driver/clear_view_switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "console/screen_model.h"
#include "flow/start.h"
#include "host/driver/real_time.h"
#include "host/driver/real_time_run.h"
#include "host/script/quick_start.h"
#include "tests/e2e_harness.h"
#include "tests/fake_platform.h"

namespace morbane {
namespace {

PlatformEvent Key(KeyPlace place, std::string text = "") {
  return fake::KeyEvent(place, std::move(text));
}

// The player's keys, a second apart from the first second on, on the driver tests' platform;
// after the last key the player leaves at the next second. Every picture shown is kept.
class KeysPlatform {
 public:
  explicit KeysPlatform(const std::vector<PlatformEvent>& keys)
      : platform(fake::ASecondApart(keys), {12 * 3600, 1000, true, nullptr}) {}
  fake::Platform platform;
};

// Stage 1-4-3 started on by the quick start and played with `keys` in the driver, with a clear
// view switch (`on` at the start) or, when `with_switch` is false, without one.
void Drive(KeysPlatform& keys, bool with_switch, bool on) {
  ScreenModel screen;
  RealTimeDriver driver(screen, keys.platform);
  std::string why;
  QuickStartSource quick_start(*ParseStagePreset("1-4-3", &why));
  std::FILE* summary = std::tmpfile();
  RealTimeRuns runs;
  runs.first_source = &quick_start;
  runs.hold_final_screen = false;
  runs.summary = summary;
  std::optional<ClearViewSwitch> clear_view;
  if (with_switch) runs.observers.push_back(&clear_view.emplace(driver, screen, on));
  EXPECT_NO_THROW(RunRealTime(screen, driver, RunGame, runs));
  std::fclose(summary);
}

// Whether the picture is the headless driver's but for the START and NOW times, which are the
// platform's clock.
::testing::AssertionResult SameAs(const std::vector<Rgb>& picture, const e2e::Screen& headless) {
  if (!headless.HasPicture()) return ::testing::AssertionFailure() << "no headless picture";
  for (int y = 0; y < e2e::kHeight; ++y) {
    for (int x = 0; x < e2e::kWidth; ++x) {
      if (x >= 400 && x <= 527 && y >= 336 && y <= 367) continue;
      const Rgb got = picture[static_cast<std::size_t>(y) * e2e::kWidth + x];
      if (got != headless.Pixel(x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                             << got << ", not " << headless.Pixel(x, y);
    }
  }
  return ::testing::AssertionSuccess();
}

// The headless driver's picture of stage 1-4-3 after `script`.
e2e::Screen Headless(const std::string& script, bool clear) {
  std::vector<std::string> args = {"--headless",   "script.txt", "--stage", "1-4-3",
                                   "--screenshot", "final.png",  "--text",  "final.txt"};
  if (clear) args.push_back("--clear-view");
  const e2e::GameRun run = e2e::RunGame(script, args);
  EXPECT_EQ(run.status, 3) << run.errors;
  return run.final;
}

TEST(ClearViewSwitchTest, F3SwitchesTheViewAndF12SavesWhatIsShown) {
  // The cursor onto the stone on (3, 3), which can roll nowhere, and picked: the game shows no
  // change, the clear view its mark. Each F12 saves what is shown then.
  const std::vector<PlatformEvent> keys = {
      Key(KeyPlace::kKeypad6), Key(KeyPlace::kKeypad2), Key(KeyPlace::kF12),
      Key(KeyPlace::kF3),      Key(KeyPlace::kF12),     Key(KeyPlace::kOther, " "),
      Key(KeyPlace::kF12),     Key(KeyPlace::kF3),      Key(KeyPlace::kF12),
      Key(KeyPlace::kF3),      Key(KeyPlace::kF12),     Key(KeyPlace::kOther, " "),
      Key(KeyPlace::kF12),
  };
  KeysPlatform platform(keys);
  Drive(platform, true, false);
  ASSERT_EQ(platform.platform.saved.size(), 6u);
  const std::string to_stone = "key KP6\nkey KP2\n";
  const std::string picked = to_stone + "key Space\n";
  EXPECT_TRUE(SameAs(platform.platform.saved[0], Headless(to_stone, false))) << "off at the start";
  EXPECT_TRUE(SameAs(platform.platform.saved[1], Headless(to_stone, true))) << "F3: on";
  EXPECT_TRUE(SameAs(platform.platform.saved[2], Headless(picked, true)))
      << "the stuck pick's mark";
  EXPECT_TRUE(SameAs(platform.platform.saved[3], Headless(picked, false))) << "F3: off again";
  EXPECT_TRUE(SameAs(platform.platform.saved[4], Headless(picked, true))) << "on, the mark kept";
  EXPECT_TRUE(SameAs(platform.platform.saved[5], Headless(picked + "key Space\n", true)))
      << "Space ends the pick and its mark";
  EXPECT_NE(platform.platform.saved[1], platform.platform.saved[2])
      << "the mark came without a change of screen";
  // What was saved is what the player saw.
  for (const std::vector<Rgb>& picture : platform.platform.saved)
    EXPECT_TRUE(std::any_of(platform.platform.shown.begin(), platform.platform.shown.end(),
                            [&](const fake::Platform::Shown& s) { return s.picture == picture; }));
}

TEST(ClearViewSwitchTest, TheOptionStartsInTheViewAndF3LeavesIt) {
  const std::vector<PlatformEvent> keys = {Key(KeyPlace::kF12), Key(KeyPlace::kF3),
                                           Key(KeyPlace::kF12)};
  KeysPlatform platform(keys);
  Drive(platform, true, true);
  ASSERT_EQ(platform.platform.saved.size(), 2u);
  EXPECT_TRUE(SameAs(platform.platform.saved[0], Headless("", true)));
  EXPECT_TRUE(SameAs(platform.platform.saved[1], Headless("", false)));
}

TEST(ClearViewSwitchTest, ASwitchNeverUsedLeavesEveryPictureAsItIs) {
  // A roll, the key help and a pick: every picture shown, its part and its order, alike.
  const std::vector<PlatformEvent> keys = {
      Key(KeyPlace::kKeypad6), Key(KeyPlace::kKeypad6), Key(KeyPlace::kOther, " "),
      Key(KeyPlace::kKeypad1), Key(KeyPlace::kEscape),  Key(KeyPlace::kOther, "x"),
      Key(KeyPlace::kF12),
  };
  KeysPlatform without(keys), with(keys);
  Drive(without, false, false);
  Drive(with, true, false);
  const std::vector<fake::Platform::Shown>& plain = without.platform.shown;
  const std::vector<fake::Platform::Shown>& switched = with.platform.shown;
  ASSERT_GT(plain.size(), 5u);
  ASSERT_EQ(switched.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "picture " << i);
    EXPECT_TRUE(switched[i].picture == plain[i].picture);
    EXPECT_EQ(switched[i].again, plain[i].again);
    const ScreenRect a = switched[i].changed, b = plain[i].changed;
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h);
  }
  EXPECT_EQ(with.platform.saved, without.platform.saved);
}

}  // namespace
}  // namespace morbane
