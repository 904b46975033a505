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
#include "host/script/quick_start.h"
#include "host/driver/real_time.h"
#include "host/driver/real_time_run.h"
#include "tests/e2e_harness.h"

namespace morbane {
namespace {

PlatformEvent Key(KeyPlace place, std::string text = "") {
  PlatformEvent event;
  event.kind = PlatformEvent::Kind::kKey;
  event.press.place = place;
  event.text = std::move(text);
  return event;
}

// The player's keys, a second apart from the first second on; its clock runs only while the
// driver waits. After the last key it asks to quit twice, as the close button does.
class KeysPlatform final : public RealTimePlatform {
 public:
  explicit KeysPlatform(std::vector<PlatformEvent> keys) : keys_(std::move(keys)) {}

  double NowMs() override { return now_; }
  double SecondsOfDay() override { return 43200 + now_ / 1000; }
  void WaitForEvents(double timeout_ms, std::vector<PlatformEvent>& events) override {
    now_ += 0.001;
    const double next = 1000.0 * static_cast<double>(next_ + 1);
    if (timeout_ms != 0)
      now_ = std::max(now_, timeout_ms < 0 ? next : std::min(now_ + timeout_ms, next));
    if (now_ < next) return;
    if (next_ < keys_.size()) {
      events.push_back(keys_[next_++]);
      return;
    }
    for (int i = 0; i < 2; ++i) {
      PlatformEvent quit;
      quit.kind = PlatformEvent::Kind::kQuit;
      events.push_back(quit);
    }
  }
  void Show(const std::vector<Rgb>& picture, const std::vector<ScreenRect>& parts,
            bool again) override {
    const ScreenRect changed = BoundingBox(parts);
    shown.push_back({picture, changed.x, changed.y, changed.w, changed.h, again});
  }
  void Bell() override {}
  double FrameMs() override { return 1000.0 / 60; }
  std::optional<std::string> SavePicture(const std::vector<Rgb>& picture) override {
    saved.push_back(picture);
    return "shot-" + std::to_string(saved.size()) + ".png";
  }

  struct Shown {
    std::vector<Rgb> picture;
    int x, y, w, h;
    bool again;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> shown;
  std::vector<std::vector<Rgb>> saved;

 private:
  std::vector<PlatformEvent> keys_;
  std::size_t next_ = 0;
  double now_ = 0;
};

// Stage 1-4-3 started on by the quick start and played with `keys` in the driver, with a clear
// view switch (`on` at the start) or, when `with_switch` is false, without one.
void Drive(KeysPlatform& platform, bool with_switch, bool on) {
  ScreenModel screen;
  RealTimeDriver driver(screen, platform);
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
  ASSERT_EQ(platform.saved.size(), 6u);
  const std::string to_stone = "key KP6\nkey KP2\n";
  const std::string picked = to_stone + "key Space\n";
  EXPECT_TRUE(SameAs(platform.saved[0], Headless(to_stone, false))) << "off at the start";
  EXPECT_TRUE(SameAs(platform.saved[1], Headless(to_stone, true))) << "F3: on";
  EXPECT_TRUE(SameAs(platform.saved[2], Headless(picked, true))) << "the stuck pick's mark";
  EXPECT_TRUE(SameAs(platform.saved[3], Headless(picked, false))) << "F3: off again";
  EXPECT_TRUE(SameAs(platform.saved[4], Headless(picked, true))) << "on, the mark kept";
  EXPECT_TRUE(SameAs(platform.saved[5], Headless(picked + "key Space\n", true)))
      << "Space ends the pick and its mark";
  EXPECT_NE(platform.saved[1], platform.saved[2]) << "the mark came without a change of screen";
  // What was saved is what the player saw.
  for (const std::vector<Rgb>& picture : platform.saved)
    EXPECT_TRUE(std::any_of(platform.shown.begin(), platform.shown.end(),
                            [&](const KeysPlatform::Shown& s) { return s.picture == picture; }));
}

TEST(ClearViewSwitchTest, TheOptionStartsInTheViewAndF3LeavesIt) {
  const std::vector<PlatformEvent> keys = {Key(KeyPlace::kF12), Key(KeyPlace::kF3),
                                           Key(KeyPlace::kF12)};
  KeysPlatform platform(keys);
  Drive(platform, true, true);
  ASSERT_EQ(platform.saved.size(), 2u);
  EXPECT_TRUE(SameAs(platform.saved[0], Headless("", true)));
  EXPECT_TRUE(SameAs(platform.saved[1], Headless("", false)));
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
  ASSERT_GT(without.shown.size(), 5u);
  EXPECT_TRUE(with.shown == without.shown);
  EXPECT_EQ(with.saved, without.saved);
}

}  // namespace
}  // namespace morbane
