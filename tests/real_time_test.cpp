// The real-time driver on a platform with a virtual clock of its own: F2, STOP, the close
// request and the signals to end, at random moments of whole runs (live, on a quick start, in a
// replay), end the program or start a new run and never throw past the run; a replay's time
// line carries on into play, its idle reads cost what they cost headless, and a run recorded
// in the driver replays as long as it took.
#include "host/driver/real_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen_model.h"
#include "flow/start.h"
#include "host/driver/real_time_run.h"
#include "host/script/quick_start.h"
#include "host/script/recorder.h"
#include "host/script/replay.h"
#include "host/script/script.h"
#include "tests/fake_platform.h"

namespace morbane {
namespace {

using fake::Act;
using fake::Drive;
using fake::KeyEvent;
using fake::Lines;
using fake::Plain;
using fake::Ran;
using fake::StringOut;
using fake::Typed;
using FakePlatform = fake::Platform;

// Keys from `at` on, `gap` apart.
void Type(std::vector<Act>& acts, double& at, double gap, const std::vector<PlatformEvent>& keys) {
  for (const PlatformEvent& key : keys) {
    acts.push_back({at, Act::Kind::kEvent, key});
    at += gap;
  }
}

// A whole run on stage 1-4-1: the introduction and the title, the dialog, a roll, the help,
// F12, the stage solved, the farewell left with Return; `gap` between the keys of play.
std::vector<Act> WholeRun(double gap) {
  std::vector<Act> acts;
  double at = 300;
  Type(acts, at, 3800, {Typed(" "), Typed(" ")});
  at += 1500;
  Type(acts, at, 120,
       {Typed("4"), KeyEvent(KeyPlace::kReturn), Typed("Y"), Typed("1"),
        KeyEvent(KeyPlace::kReturn), Typed("Y"), Typed("2"), KeyEvent(KeyPlace::kReturn),
        Typed("1"), KeyEvent(KeyPlace::kReturn), Typed("Y")});
  at += 800;
  Type(acts, at, gap,
       {KeyEvent(KeyPlace::kKeypad6), KeyEvent(KeyPlace::kEscape), Typed("x"),
        KeyEvent(KeyPlace::kF12), KeyEvent(KeyPlace::kKeypad2), Typed(" "),
        KeyEvent(KeyPlace::kKeypad3), KeyEvent(KeyPlace::kKeypad2), Typed(" "),
        KeyEvent(KeyPlace::kKeypad9)});
  at += 3000;
  Type(acts, at, 1500, {KeyEvent(KeyPlace::kReturn), KeyEvent(KeyPlace::kReturn)});
  return acts;
}

std::vector<ScriptEvent> Script(const std::string& text) {
  ParsedScript parsed = ParseScript(text);
  EXPECT_FALSE(parsed.error) << (parsed.error ? parsed.error->what : "");
  return std::move(parsed.events);
}

const char* const kStageOneAnswers =
    "key Space\nkey Space\ntype 4\nkey Return\ntype Y\ntype 1\nkey Return\ntype Y\n"
    "type 2\nkey Return\ntype 1\nkey Return\ntype Y\n";

TEST(RealTimeDriverTest, RequestsAtRandomMomentsEndTheProgramOrStartANewRunCleanly) {
  std::mt19937 random(20261221);
  const std::vector<PlatformEvent> disruptions = {
      KeyEvent(KeyPlace::kF2),           KeyEvent(KeyPlace::kPause),
      Plain(PlatformEvent::Kind::kStop), Plain(PlatformEvent::Kind::kQuit),
      KeyEvent(KeyPlace::kEscape),       KeyEvent(KeyPlace::kF11),
  };
  int new_runs = 0, endings = 0;
  for (int run = 0; run < 240; ++run) {
    SCOPED_TRACE(::testing::Message() << "run " << run);
    const double gap = std::uniform_real_distribution<double>(50, 2500)(random);
    std::vector<Act> acts = WholeRun(gap);
    const double end = acts.back().at + 2000;
    // One to three requests at random moments, and now and then a signal to end.
    const int count = std::uniform_int_distribution<int>(1, 3)(random);
    bool ending = false;
    double ending_at = 0;
    for (int i = 0; i < count; ++i) {
      const double at = std::uniform_real_distribution<double>(0, end)(random);
      if (std::uniform_int_distribution<int>(0, 7)(random) == 0) {
        acts.push_back({at, Act::Kind::kEnding, {}});
        if (!ending || at < ending_at) ending_at = at;
        ending = true;
        continue;
      }
      const std::size_t which =
          std::uniform_int_distribution<std::size_t>(0, disruptions.size() - 1)(random);
      acts.push_back({at, Act::Kind::kEvent, disruptions[which]});
    }
    // Live, on a quick start, or in a replay of the dialog's answers.
    const int how = run % 3;
    std::optional<QuickStartSource> quick_start;
    std::optional<ReplaySource> replay;
    RunSource* source = nullptr;
    if (how == 1) source = &quick_start.emplace(StagePreset{"1", "4", "1"});
    if (how == 2) source = &replay.emplace(Script(kStageOneAnswers));
    FakePlatform platform(acts, 10 * 3600);
    platform.runs_ahead = run % 2 == 1;
    const Ran ran = Drive(platform, source);
    EXPECT_EQ(ran.status, 0);
    ASSERT_FALSE(ran.summaries.empty());
    for (const std::string& line : ran.summaries)
      EXPECT_TRUE(line.rfind("Stage ", 0) == 0 || line.rfind("No stage played: ", 0) == 0) << line;
    new_runs += static_cast<int>(ran.summaries.size()) - 1;
    if (ending) {
      ++endings;
      // A signal ends the program within a second, whatever the screen.
      EXPECT_LE(ran.ended_ms, ending_at + 1000);
    }
  }
  // The moments reached new runs and signals both.
  EXPECT_GT(new_runs, 20);
  EXPECT_GT(endings, 10);
}

// The first picture shown at or after `from`.
double ShownFrom(const FakePlatform& platform, double from) {
  for (const FakePlatform::Shown& shown : platform.shown)
    if (shown.ms >= from) return shown.ms;
  return -1;
}

TEST(RealTimeDriverTest, StepsThatRunAheadShowEachPictureAtItsTimeAndWakeOnceForIt) {
  // The introduction and the title's pause without a key (a Space typed in the pause waits for
  // the prompt), the dialog, the worked example's two rolls, then the flash until Return.
  std::vector<Act> acts;
  double at = 3700;
  Type(acts, at, 0, {Typed(" ")});
  at = 5000;
  Type(acts, at, 120,
       {Typed("4"), KeyEvent(KeyPlace::kReturn), Typed("Y"), Typed("1"),
        KeyEvent(KeyPlace::kReturn), Typed("Y"), Typed("2"), KeyEvent(KeyPlace::kReturn),
        Typed("1"), KeyEvent(KeyPlace::kReturn), Typed("Y")});
  at += 500;
  Type(acts, at, 300,
       {KeyEvent(KeyPlace::kKeypad6), KeyEvent(KeyPlace::kKeypad2), Typed(" "),
        KeyEvent(KeyPlace::kKeypad3), KeyEvent(KeyPlace::kKeypad2), Typed(" ")});
  const double solved = at;
  Type(acts, at, 0, {KeyEvent(KeyPlace::kKeypad9)});
  const double returned = solved + 4000;
  acts.push_back({returned, Act::Kind::kEvent, KeyEvent(KeyPlace::kReturn)});
  acts.push_back({returned + 1000, Act::Kind::kEvent, KeyEvent(KeyPlace::kReturn)});

  FakePlatform platform(acts, 10 * 3600);
  platform.runs_ahead = true;
  const Ran ran = Drive(platform, nullptr);
  EXPECT_EQ(ran.status, 0);
  // The title at the end of the introduction's 3 s, its prompt 1.5 s later, to the millisecond
  // (each wait of the fake platform takes a microsecond); nothing is shown between them.
  const double title = ShownFrom(platform, 100);
  EXPECT_NEAR(title, 3000, 1);
  const double prompt = ShownFrom(platform, title + 1);
  EXPECT_NEAR(prompt, 4500, 1);
  // The flash: a shade every 80 ms from the stage's completion, each at its time, the page
  // woken about once for each.
  std::vector<double> flash;
  int first_sleeps = -1, last_sleeps = 0;
  for (std::size_t i = 0; i < platform.shown.size(); ++i) {
    const double shown = platform.shown[i].ms;
    if (shown <= solved + 1 || shown >= returned) continue;
    flash.push_back(shown);
    if (first_sleeps < 0) first_sleeps = platform.shown[i].sleeps_before;
    last_sleeps = platform.shown[i].sleeps_before;
  }
  ASSERT_GT(flash.size(), 40u);
  for (std::size_t i = 0; i < flash.size(); ++i)
    EXPECT_NEAR(std::fmod(flash[i] - solved, 80.0), 0, 1) << "shade " << i << " at " << flash[i];
  EXPECT_LE(last_sleeps - first_sleeps, static_cast<int>(flash.size() * 5 / 4));
  // The farewell answers Return at once.
  EXPECT_NEAR(ShownFrom(platform, returned), returned, 1);
}

TEST(RealTimeDriverTest, AKeyThatEndsTheIntroductionIsAnsweredAtOnceAndTheTitleLastsItsTime) {
  // Space in the middle of the introduction, while its steps run ahead.
  std::vector<Act> acts;
  double at = 1234;
  Type(acts, at, 2500, {Typed(" "), Typed(" ")});
  acts.push_back({at + 200, Act::Kind::kEvent, KeyEvent(KeyPlace::kEscape)});
  FakePlatform platform(acts, 10 * 3600);
  platform.runs_ahead = true;
  Drive(platform, nullptr);
  const double title = ShownFrom(platform, 100);
  EXPECT_NEAR(title, 1234, 1);
  EXPECT_NEAR(ShownFrom(platform, title + 1), title + 1500, 1);
}

TEST(RealTimeDriverTest, FarewellKeysAndTheForcedQuitsScreenAnswerAtOnce) {
  struct Case {
    const char* name;
    std::vector<Act> acts;
    int runs;
  };
  std::vector<Act> solved = WholeRun(300);
  solved.pop_back();  // the farewell waits for its key
  const double farewell = solved.back().at + 1500;
  std::vector<Act> escape = solved, f2 = solved;
  escape.push_back({farewell, Act::Kind::kEvent, KeyEvent(KeyPlace::kEscape)});
  f2.push_back({farewell, Act::Kind::kEvent, KeyEvent(KeyPlace::kF2)});
  f2.push_back({farewell + 500, Act::Kind::kEvent, KeyEvent(KeyPlace::kPause)});
  f2.push_back({farewell + 1000, Act::Kind::kEvent, Typed(" ")});
  // STOP in the introduction, then F2 on the forced quit's screen: a new run, then STOP again.
  const std::vector<Act> stop_f2 = {{500, Act::Kind::kEvent, KeyEvent(KeyPlace::kPause)},
                                    {900, Act::Kind::kEvent, KeyEvent(KeyPlace::kF2)},
                                    {1500, Act::Kind::kEvent, KeyEvent(KeyPlace::kPause)},
                                    {1600, Act::Kind::kEvent, Typed(" ")}};
  const std::vector<Case> cases = {{"ESC on the farewell", escape, 1},
                                   {"F2 on the farewell", f2, 2},
                                   {"F2 after STOP", stop_f2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform(c.acts, 9 * 3600);
    const Ran ran = Drive(platform, nullptr);
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.summaries.size(), static_cast<std::size_t>(c.runs));
    // The last key ended the program at once: no hold after it.
    EXPECT_LT(ran.ended_ms, c.acts.back().at + 5);
  }
}

TEST(RealTimeDriverTest, ReplaysClockCarriesOnIntoPlay) {
  // The dialog's answers from a script whose clock reads 12:00, then a stage solved by keys on
  // a machine whose clock reads 16:30: START and the end are on one time line.
  std::vector<Act> acts;
  double at = 6000;
  Type(acts, at, 400,
       {KeyEvent(KeyPlace::kKeypad6), KeyEvent(KeyPlace::kKeypad2), Typed(" "),
        KeyEvent(KeyPlace::kKeypad3), KeyEvent(KeyPlace::kKeypad2), Typed(" "),
        KeyEvent(KeyPlace::kKeypad9)});
  at += 2000;
  Type(acts, at, 1500, {KeyEvent(KeyPlace::kReturn), KeyEvent(KeyPlace::kReturn)});
  ReplaySource replay(Script(kStageOneAnswers));
  FakePlatform platform(acts, 16.5 * 3600);
  const Ran ran = Drive(platform, &replay);
  EXPECT_EQ(ran.status, 0);
  ASSERT_EQ(ran.summaries.size(), 1u);
  EXPECT_EQ(
      ran.summaries[0].rfind("Stage 1ｰ4ｰ1: solved, 2 rolls (par 2), 0 undos, 0 hints, 0:00:0", 0),
      0u)
      << ran.summaries[0];
}

TEST(RealTimeDriverTest, IdleReadsOfAReplayCostWhatTheyCostHeadless) {
  // A hundred idle reads in play, then STOP: a tenth of a second of polls, not a hundred
  // seconds of the clock.
  ReplaySource replay(Script(std::string(kStageOneAnswers) + "idle 100\nstop\n"));
  FakePlatform platform({}, 12 * 3600);
  const Ran ran = Drive(platform, &replay);
  EXPECT_EQ(ran.status, 0);
  ASSERT_EQ(ran.summaries.size(), 1u);
  EXPECT_EQ(ran.summaries[0].rfind("Stage 1ｰ4ｰ1: stopped, 0 rolls", 0), 0u) << ran.summaries[0];
  // The introduction's and the title's counted pauses take their few seconds; play adds little.
  EXPECT_LT(ran.run_ended_ms, 8000) << "the replay took " << ran.run_ended_ms << " ms";
}

TEST(RealTimeDriverTest, AGiveUpRecordedReplaysAsLongAsItTookWithTheSameSummary) {
  // Two seconds between each Space of the give-up replay.
  std::vector<Act> acts;
  double at = 300;
  Type(acts, at, 3800, {Typed(" "), Typed(" ")});
  at += 1500;
  Type(acts, at, 120,
       {Typed("4"), KeyEvent(KeyPlace::kReturn), Typed("Y"), Typed("1"),
        KeyEvent(KeyPlace::kReturn), Typed("Y"), Typed("2"), KeyEvent(KeyPlace::kReturn),
        Typed("7"), KeyEvent(KeyPlace::kReturn), Typed("Y")});
  at += 1000;
  Type(acts, at, 2000, {KeyEvent(KeyPlace::kKeypad6), Typed("H")});
  Type(acts, at, 2000, std::vector<PlatformEvent>(12, Typed(" ")));
  Type(acts, at, 1500, {KeyEvent(KeyPlace::kReturn), KeyEvent(KeyPlace::kReturn)});
  StringOut out;
  FakePlatform live(acts, 14 * 3600 + 0.3);
  Recorder recorder(out, [&live] { return live.NowMs(); });
  const Ran recorded = Drive(live, nullptr, &recorder);
  ASSERT_EQ(recorded.summaries.size(), 1u);
  EXPECT_NE(recorded.summaries[0].find("given up"), std::string::npos) << recorded.summaries[0];

  // Replayed up to the farewell, which the player leaves at once.
  ReplaySource replay(Script(out.text));
  FakePlatform again({}, 8 * 3600);
  const Ran replayed = Drive(again, &replay);
  ASSERT_EQ(replayed.summaries.size(), 1u);
  EXPECT_EQ(replayed.summaries[0], recorded.summaries[0]) << out.text;
  // Within two seconds of the run's length.
  EXPECT_NEAR(replayed.run_ended_ms, recorded.run_ended_ms, 2000) << out.text;
}

// The last picture shown at or before `ms`.
const FakePlatform::Shown* ShownAt(const FakePlatform& platform, double ms) {
  const FakePlatform::Shown* last = nullptr;
  for (const FakePlatform::Shown& shown : platform.shown)
    if (shown.ms <= ms) last = &shown;
  return last;
}

// The first picture shown at or after `ms`.
const FakePlatform::Shown* ShownAfter(const FakePlatform& platform, double ms) {
  for (const FakePlatform::Shown& shown : platform.shown)
    if (shown.ms >= ms) return &shown;
  return nullptr;
}

// A pixel of the cursor lamp on square (x, y).
Rgb LampPixel(const FakePlatform::Shown& shown, int x, int y) {
  return shown.picture[static_cast<std::size_t>((143 + 30 * y) * kScreenWidth + 103 + 30 * x)];
}

// The modes the game's play report told of.
class ModesTold final : public RunObserver {
 public:
  void Reported(const PlayReport& report) override { modes.push_back(report.mode); }
  bool Told(PlayMode mode) const {
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
  }
  std::vector<PlayMode> modes;
};

TEST(RealTimeDriverTest, AKeysAnswerIsTheNextPictureAndTheClockLineShowsEverySecond) {
  // Play from a quick start, the shown second changing at each whole second of the platform's
  // clock. A key 8 ms before a change, then one 3 ms after it, while the clock line's change
  // waits for the next refresh; a hint whose second-long pause spans a change, and a key 0.6 s
  // after the hint has ended.
  const double start = 10 * 3600 + 0.5;
  const double before_tick = 2992, after_tick = 3003, hint = 4700, hint_end = hint + 1000;
  const double after_hint = hint_end + 600;
  const std::vector<Act> acts = {
      {before_tick, Act::Kind::kEvent, KeyEvent(KeyPlace::kKeypad6)},
      {after_tick, Act::Kind::kEvent, KeyEvent(KeyPlace::kKeypad4)},
      {hint, Act::Kind::kEvent, Typed("?")},
      {after_hint, Act::Kind::kEvent, KeyEvent(KeyPlace::kKeypad6)},
  };
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "steps run ahead" : "steps keep their time");
    FakePlatform platform(acts, FakePlatform::Settings{start, 2000, true, nullptr});
    platform.runs_ahead = ahead;
    QuickStartSource quick_start(StagePreset{"1", "4", "1"});
    ModesTold modes;
    Drive(platform, &quick_start, &modes);
    const auto clock_at = [start](double ms) { return FormatClock(start + ms / 1000); };

    // The key just after the change: its answer (the lamp back on (2, 2)) is the first picture
    // after it, at once, with the new second.
    const FakePlatform::Shown* first = ShownAt(platform, before_tick - 1);
    const FakePlatform::Shown* moved = ShownAfter(platform, before_tick);
    const FakePlatform::Shown* back = ShownAfter(platform, after_tick);
    ASSERT_TRUE(first && moved && back);
    EXPECT_NEAR(moved->ms, before_tick, 1);
    EXPECT_NE(LampPixel(*moved, 2, 2), LampPixel(*first, 2, 2));
    EXPECT_NEAR(back->ms, after_tick, 1);
    EXPECT_EQ(LampPixel(*back, 2, 2), LampPixel(*first, 2, 2));
    EXPECT_EQ(LampPixel(*back, 3, 2), LampPixel(*first, 3, 2));
    EXPECT_NE(back->text.find(clock_at(after_tick)), std::string::npos) << back->text;

    // The hint was shown at its key, and its pause spanned a change of the clock: once it has
    // ended, the clock line shows the second within two refreshes, and every second after it.
    EXPECT_TRUE(modes.Told(PlayMode::kHint));
    EXPECT_NEAR(ShownAfter(platform, hint)->ms, hint, 1);
    for (const double at : {hint_end + 34, hint_end + 290, after_hint - 10}) {
      const FakePlatform::Shown* shown = ShownAt(platform, at);
      ASSERT_NE(shown, nullptr);
      EXPECT_NE(shown->text.find(clock_at(at)), std::string::npos) << "at " << at << shown->text;
    }
    // The key after the hint is answered at once, with the right second.
    const FakePlatform::Shown* answer = ShownAfter(platform, after_hint);
    ASSERT_NE(answer, nullptr);
    EXPECT_NEAR(answer->ms, after_hint, 1);
    EXPECT_FALSE(answer->changed.Empty());
    EXPECT_NE(answer->text.find(clock_at(after_hint)), std::string::npos) << answer->text;
  }
}

TEST(RealTimeDriverTest, AKeyEndsASleepOfACountedPauseAtOnce) {
  // A key 300 ms into a hint's pause, the steps running ahead or not: its answer is shown at
  // once, and a hint's pause wakes the platform at most about once a refresh.
  const double hint = 2000, key = hint + 300;
  const std::vector<Act> acts = {{hint, Act::Kind::kEvent, Typed("?")},
                                 {key, Act::Kind::kEvent, KeyEvent(KeyPlace::kKeypad6)}};
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "steps run ahead" : "steps keep their time");
    FakePlatform platform(acts, FakePlatform::Settings{10 * 3600 + 0.25, 1000, true, nullptr});
    platform.runs_ahead = ahead;
    QuickStartSource quick_start(StagePreset{"1", "4", "1"});
    Drive(platform, &quick_start);
    const FakePlatform::Shown* shown_hint = ShownAfter(platform, hint);
    const FakePlatform::Shown* answer = ShownAfter(platform, key);
    ASSERT_TRUE(shown_hint && answer);
    EXPECT_NEAR(answer->ms, key, 1);
    const int wakes = answer->sleeps_before - shown_hint->sleeps_before;
    EXPECT_LE(wakes, ahead ? 5 : 300 / 8);
  }
}

TEST(RealTimeDriverTest, AReplaysWaitFollowsThePictureBeforeIt) {
  // The replay's Space ends the introduction at once, and the title's prompt comes 1.5 s later;
  // the replay then waits two seconds for the next Space, which starts the dialog. The prompt is
  // shown at its time, not once the wait is over, whether the steps run ahead or not.
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "steps run ahead" : "steps keep their time");
    ReplaySource replay(Script("key Space\nidle 2000\nkey Space\nstop\n"));
    FakePlatform platform({}, FakePlatform::Settings{12 * 3600, 10000, false, nullptr});
    platform.runs_ahead = ahead;
    Drive(platform, &replay);
    // (Within the half refresh that a schedule around the due time may run late.)
    const double prompt = ShownFrom(platform, 1000);
    EXPECT_NEAR(prompt, 1500, 10);
    EXPECT_NEAR(ShownFrom(platform, prompt + 1), 3500, 10);
  }
}

}  // namespace
}  // namespace morbane
