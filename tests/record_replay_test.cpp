// A run recorded in the real-time driver and played again from its record: in the window, where
// a --stage run's summary comes back to the second, the time from START included, whatever
// fraction of a second it started at; and with undos and redos by Ctrl+Z and Ctrl+Y, which the
// record writes as keys that the window's replay and the headless driver give again.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen_model.h"
#include "flow/start.h"
#include "host/base/run.h"
#include "host/driver/real_time.h"
#include "host/driver/real_time_run.h"
#include "host/headless/headless_backend.h"
#include "host/script/quick_start.h"
#include "host/script/recorder.h"
#include "host/script/replay.h"
#include "host/script/script.h"
#include "puzzle/board.h"
#include "tests/fake_platform.h"

namespace morbane {
namespace {

using fake::Act;
using fake::Drive;
using fake::Lines;
using fake::Ran;
using fake::StringOut;

struct Recorded {
  Ran ran;
  std::string script;
};

// The player's `acts` on stage `stage`, as --stage starts it, recorded; the player leaves the
// final screen three seconds after the last act.
Recorded RecordOnStage(const StagePreset& stage, std::vector<Act> acts, double start) {
  fake::Platform platform(std::move(acts), {start, 3000, false, nullptr});
  StringOut out;
  Recorder recorder(out, [&platform] { return platform.NowMs(); });
  QuickStartSource quick_start(stage);
  Recorded recorded;
  recorded.ran = Drive(platform, &quick_start, &recorder);
  recorded.script = out.text;
  return recorded;
}

// The record replayed in the window, on a machine whose clock says something else altogether,
// by a player who leaves the final screen at once.
Ran Replay(const std::string& script) {
  ParsedScript parsed = ParseScript(script);
  EXPECT_FALSE(parsed.error) << (parsed.error ? parsed.error->what + ": " + parsed.error->text
                                              : "");
  ReplaySource replay(std::move(parsed.events));
  fake::Platform platform({}, {3 * 3600 + 0.77, 1e9, false, nullptr});
  return Drive(platform, &replay);
}

PlatformEvent Key(KeyPlace place) {
  return fake::KeyEvent(place);
}
PlatformEvent Ctrl(KeyPlace place) {
  PlatformEvent event = fake::KeyEvent(place);
  event.press.ctrl = true;
  return event;
}

// `events` from `at` on, `gap` milliseconds apart; `at` ends after the last.
void Type(std::vector<Act>& acts, double& at, double gap,
          const std::vector<PlatformEvent>& events) {
  for (const PlatformEvent& event : events) {
    acts.push_back({at, Act::Kind::kEvent, event});
    at += gap;
  }
}

// Stage 1-4-1 solved in two rolls from the start of play: the stone at (3, 3) picked and rolled
// down-right, then the one below it picked and rolled up-right, and Return on the flash.
std::vector<Act> SolveStageOne(double at, double gap) {
  std::vector<Act> acts;
  Type(acts, at, gap,
       {Key(KeyPlace::kKeypad6), Key(KeyPlace::kKeypad2), fake::Typed(" "), Key(KeyPlace::kKeypad3),
        Key(KeyPlace::kKeypad2), fake::Typed(" "), Key(KeyPlace::kKeypad9)});
  at += 1300;
  Type(acts, at, gap, {Key(KeyPlace::kReturn)});
  return acts;
}

TEST(RecordReplayTest, AStageRecordReplaysToTheRecordedTimeFromStartAtAnyMomentOfTheSecond) {
  // Starts a twentieth of a second apart, through two whole seconds, and keys at two paces, so
  // that START and the end fall on every side of the shown seconds' edges.
  std::set<std::string> times;
  for (int step = 0; step < 20; ++step) {
    const double start = 10 * 3600 + 59 * 60 + 58 + step * 0.1 + (step % 2) * 0.05;
    const double gap = step % 3 == 0 ? 290 : 455;
    SCOPED_TRACE(::testing::Message() << "start " << start << ", keys " << gap << " ms apart");
    const Recorded recorded = RecordOnStage({"1", "4", "1"}, SolveStageOne(700, gap), start);
    ASSERT_EQ(recorded.ran.status, 0);
    ASSERT_EQ(recorded.ran.summaries.size(), 1u);
    const std::string& summary = recorded.ran.summaries[0];
    EXPECT_EQ(summary.rfind("Stage 1ｰ4ｰ1: solved, 2 rolls (par 2), 0 undos, 0 hints, 0:00:0", 0),
              0u)
        << summary;
    times.insert(summary.substr(summary.rfind(", ") + 2));
    const Ran replayed = Replay(recorded.script);
    EXPECT_EQ(replayed.status, 0);
    ASSERT_EQ(replayed.summaries.size(), 1u) << recorded.script;
    EXPECT_EQ(replayed.summaries[0], summary) << recorded.script;
  }
  // The runs took different times, each given back.
  EXPECT_GT(times.size(), 1u);
}

TEST(RecordReplayTest, UndosAndRedosByCtrlZAndCtrlYAreRecordedAndGivenAgain) {
  // A roll, taken back and made again by Ctrl+Z and Ctrl+Y, and again by u and r, then the
  // stage solved.
  std::vector<Act> acts;
  double at = 900;
  Type(acts, at, 350,
       {Key(KeyPlace::kKeypad6), Key(KeyPlace::kKeypad2), fake::Typed(" "), Key(KeyPlace::kKeypad3),
        Ctrl(KeyPlace::kZ), Ctrl(KeyPlace::kY), Ctrl(KeyPlace::kZ), Ctrl(KeyPlace::kY),
        fake::Typed("u"), fake::Typed("r"), Key(KeyPlace::kKeypad2), fake::Typed(" "),
        Key(KeyPlace::kKeypad9)});
  at += 1300;
  Type(acts, at, 300, {Key(KeyPlace::kReturn)});
  const Recorded recorded = RecordOnStage({"1", "4", "1"}, acts, 14 * 3600 + 20.6);
  ASSERT_EQ(recorded.ran.status, 0);
  ASSERT_EQ(recorded.ran.summaries.size(), 1u);
  const std::string& summary = recorded.ran.summaries[0];
  EXPECT_EQ(summary.rfind("Stage 1ｰ4ｰ1: solved, 2 rolls (par 2), 3 undos, 0 hints, ", 0), 0u)
      << summary;
  EXPECT_NE(recorded.script.find("\nkey Ctrl+Z\n"), std::string::npos) << recorded.script;
  EXPECT_NE(recorded.script.find("\nkey Ctrl+Y\n"), std::string::npos) << recorded.script;
  EXPECT_EQ(recorded.script.find("no script line can type"), std::string::npos) << recorded.script;

  // In the window: the same summary, the farewell and its exit status.
  const Ran replayed = Replay(recorded.script);
  EXPECT_EQ(replayed.status, 0);
  ASSERT_EQ(replayed.summaries.size(), 1u) << recorded.script;
  EXPECT_EQ(replayed.summaries[0], summary) << recorded.script;

  // Headless: the run ends as it ended, on the same farewell screen.
  G = GameState{};
  ScreenModel screen;
  ParsedScript parsed = ParseScript(recorded.script);
  ASSERT_FALSE(parsed.error);
  HeadlessBackend headless(screen, std::move(parsed.events));
  EXPECT_EQ(RunOnBackend(screen, headless, RunGame), 0);
  EXPECT_EQ(screen.TextAsUtf8(), recorded.ran.final_text);
  EXPECT_NE(screen.TextAsUtf8().find("MORBANE ver1.00"), std::string::npos) << "no farewell";
}

}  // namespace
}  // namespace morbane
