// The next stage on the farewell and the panel of the comfort keys: the next stage's number
// against the game's own generation at every second of the day, N on the farewell in the driver
// (a run straight into play on that stage), F1's panel over the picture, closed by any key that
// then does nothing else, and never in a picture of the screen.
#include "flow/next_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "flow/setup.h"
#include "flow/start.h"
#include "flow/texts.h"
#include "host/comforts/key_panel.h"
#include "host/driver/keys.h"
#include "host/driver/real_time.h"
#include "host/driver/real_time_run.h"
#include "host/script/quick_start.h"
#include "puzzle/board.h"
#include "puzzle/stage.h"
#include "tests/fake_platform.h"

namespace morbane {
namespace {

// The stage as the setup dialog makes it, straight on the game's state, told as the next stage
// judges it.
StageMade StageOnTheBoard(float number, int size, float difficulty) {
  G = GameState{};
  BuildStage(number, size, difficulty);
  StageMade made;
  made.scrambled = G.RollCount == 2 * difficulty * difficulty;
  made.starts_at_goal = true;
  for (int x = 0; x <= 7; ++x)
    for (int y = 0; y <= 7; ++y)
      if (G.Board[x][y] != G.Goal[x][y] && G.Board[x][y] != kOutside) made.starts_at_goal = false;
  G = GameState{};
  return made;
}

TEST(NextStageTest, TheClocksNumberIsTheRandomStagesOfTheDialog) {
  EXPECT_EQ(StageNumberOfClock("12:34:56"), 22848);
  EXPECT_EQ(StageNumberOfClock("15:45:50"), 983);
  EXPECT_EQ(StageNumberOfClock("23:59:59"), 14529);
  EXPECT_EQ(StageNumberOfClock("00:17:33"), 0);
  EXPECT_EQ(StageNumberOfClock("11:00:09"), 0);
}

// The stage made on a scratch state is the game's, and the game's state stays as it was.
TEST(NextStageTest, TheStageIsMadeAsTheDialogMakesItAndTheGamesStateStays) {
  int at_goal = 0, unscrambled = 0;
  for (const int size : {4, 6, 8}) {
    for (const float difficulty : {1.0f, 2.5f, 5.0f}) {
      for (int number = 0; number < 400; ++number) {
        const StageMade expected = StageOnTheBoard(static_cast<float>(number), size, difficulty);
        G.BoardSize = 6;
        G.StageNumber = 983;
        G.Board[3][3] = kStone;
        G.KeyText = "x";
        const StageMade made = MakeStageFor(static_cast<float>(number), size, difficulty);
        EXPECT_EQ(made.starts_at_goal, expected.starts_at_goal) << number << "-" << size;
        EXPECT_EQ(made.scrambled, expected.scrambled) << number << "-" << size;
        EXPECT_EQ(G.BoardSize, 6);
        EXPECT_EQ(G.StageNumber, 983);
        EXPECT_EQ(G.Board[3][3], kStone);
        EXPECT_EQ(G.KeyText, "x");
        at_goal += made.starts_at_goal;
        unscrambled += !made.scrambled;
        G = GameState{};
      }
    }
  }
  // Some stages of difficulty 1 start on their goal.
  EXPECT_GT(at_goal, 0);
  EXPECT_GE(unscrambled, 0);
}

// At every second of the day, the next 4 x 4 stage of difficulty 1 is the clock's number or the
// first after it that the game's generation scrambles away from its goal, and never the stage
// just played; so it never starts equal to its goal.
TEST(NextStageTest, EverySecondOfTheDayGivesAStageThatDoesNotStartOnItsGoal) {
  std::set<float> passed_over;
  for (int second = 0; second < 86400; ++second) {
    const double t = second + 0.3;
    const float last = 22848;
    const float number = NextStageNumber(4, 1, t, last);
    ASSERT_NE(number, last) << FormatClock(t);
    const StageMade made = StageOnTheBoard(number, 4, 1);
    ASSERT_FALSE(made.starts_at_goal) << FormatClock(t) << ": " << number;
    ASSERT_TRUE(made.scrambled) << FormatClock(t) << ": " << number;
    // Every number between the clock's and the one given was not worth playing.
    float skipped = StageNumberOfClock(FormatClock(t));
    for (; skipped != number; skipped = skipped >= 32767 ? 0 : skipped + 1) {
      const StageMade between = StageOnTheBoard(skipped, 4, 1);
      ASSERT_TRUE(skipped == last || between.starts_at_goal || !between.scrambled)
          << FormatClock(t) << ": " << skipped << " was passed over for " << number;
      passed_over.insert(skipped);
    }
  }
  // The clock hit stages that start on their goal, and they were passed over.
  EXPECT_GT(passed_over.size(), 10u);
}

// A stage whose goal leaves no stone a roll cannot be scrambled; it is passed over too.
TEST(NextStageTest, AStageThatCannotBeScrambledIsPassedOver) {
  std::vector<float> stuck;
  for (int number = 0; number <= 32767; ++number)
    if (!MakeStageFor(static_cast<float>(number), 4, 5).scrambled)
      stuck.push_back(static_cast<float>(number));
  ASSERT_FALSE(stuck.empty());
  for (const float number : stuck) {
    // A clock whose number is that one: hh:mm:ss with h x m x s = number, where there is one.
    for (int h = 1; h < 24; ++h)
      for (int m = 1; m < 60; ++m)
        for (int s = 1; s < 60; ++s) {
          const double t = h * 3600 + m * 60 + s;
          if (StageNumberOfClock(FormatClock(t)) != number) continue;
          const float next = NextStageNumber(4, 5, t);
          EXPECT_NE(next, number);
          EXPECT_TRUE(MakeStageFor(next, 4, 5).scrambled) << next;
        }
  }
}

TEST(NextStageTest, OnlyTheFarewellOfAStageOffersOneOfTheSameSizeAndDifficulty) {
  RunOutcome outcome;
  outcome.Played = true;
  outcome.StageNumber = 983;
  outcome.BoardSize = 6;
  outcome.Difficulty = 2.5f;
  for (const auto ending : {RunRecord::Ending::kSolved, RunRecord::Ending::kGivenUp}) {
    outcome.StageEnding = ending;
    const std::optional<StagePreset> next = NextStageAfter(outcome, 15 * 3600 + 45 * 60 + 50.2);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->size, "6");
    EXPECT_EQ(next->difficulty, "2.5");
    // 15:45:50 draws 983, the stage just played: the next one is another.
    EXPECT_NE(next->number, "983");
    EXPECT_EQ(next->number, std::to_string(static_cast<int>(NextStageNumber(6, 2.5f, 56750, 983))));
    std::string why;
    const std::optional<StagePreset> parsed =
        ParseStagePreset(next->number + "-" + next->size + "-" + next->difficulty, &why);
    EXPECT_TRUE(parsed) << why;
  }
  outcome.StageEnding = RunRecord::Ending::kStopped;
  EXPECT_FALSE(NextStageAfter(outcome, 1000));
  RunOutcome before_play;  // stopped in the dialog: no stage yet
  before_play.StageEnding = RunRecord::Ending::kStopped;
  EXPECT_FALSE(NextStageAfter(before_play, 1000));
}

// ---- The driver -------------------------------------------------------------------------------

using fake::TextEvent;
using fake::Typed;
using Platform = fake::Platform;
using fake::Lines;
PlatformEvent Key(KeyPlace place, std::string text = "") {
  return fake::KeyEvent(place, std::move(text));
}

// The platform of the driver's tests, keeping each picture with the screen's text; the player
// leaves five seconds after the last act.
Platform PlatformFor(std::vector<fake::Act> acts, double start_seconds_of_day,
                     const ScreenModel& screen) {
  return Platform(std::move(acts), {start_seconds_of_day, 5000, true, &screen});
}

// The runs on `platform`, starting on `stage`: their summary lines.
std::vector<std::string> Drive(ScreenModel& screen, Platform& platform, const StagePreset& stage) {
  RealTimeDriver driver(screen, platform);
  QuickStartSource quick_start(stage);
  std::FILE* summary = std::tmpfile();
  RealTimeRuns runs;
  runs.first_source = &quick_start;
  runs.summary = summary;
  int status = -1;
  EXPECT_NO_THROW(status = RunRealTime(screen, driver, RunGame, runs));
  EXPECT_EQ(status, 0);
  std::vector<std::string> lines = Lines(summary);
  std::fclose(summary);
  return lines;
}

// Stage 1-4-1 is solved by two rolls: from (3, 3) up-left... as its give-up shows; giving it up
// (H, Space, Space, Return) reaches the farewell as surely.
std::vector<fake::Act> GiveUpAt(double at) {
  return {{at, fake::Act::Kind::kEvent, Typed("H")},
          {at + 300, fake::Act::Kind::kEvent, Typed(" ")},
          {at + 600, fake::Act::Kind::kEvent, Typed(" ")},
          {at + 900, fake::Act::Kind::kEvent, Key(KeyPlace::kReturn)}};
}

std::string StageLine(const std::string& text) {
  // Row 11 of the text: the stage line's numbers.
  std::size_t at = 0;
  for (int row = 1; row < 11 && at != std::string::npos; ++row) at = text.find('\n', at) + 1;
  return text.substr(at, text.find('\n', at) - at);
}

TEST(NextStageDriverTest, NOnTheFarewellStartsTheNextStageStraightInPlay) {
  ScreenModel screen;
  const double start = 10 * 3600 + 20 * 60 + 30;  // 10:20:30
  std::vector<fake::Act> acts = GiveUpAt(1000);
  const double n_at = 4200;  // 10:20:34.2
  acts.push_back({n_at, fake::Act::Kind::kEvent, Key(KeyPlace::kN)});
  acts.push_back({n_at + 1, fake::Act::Kind::kEvent, TextEvent("n")});
  Platform platform = PlatformFor(acts, start, screen);
  const std::vector<std::string> summaries = Drive(screen, platform, {"1", "4", "1"});
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_EQ(summaries[0].rfind("Stage 1ｰ4ｰ1: given up", 0), 0u) << summaries[0];
  const int next = static_cast<int>(NextStageNumber(4, 1, start + n_at / 1000, 1));
  char line[64];
  std::snprintf(line, sizeof line, "%5d", next);
  EXPECT_EQ(summaries[1].rfind("Stage " + std::to_string(next) + "ｰ4ｰ1: stopped", 0), 0u)
      << summaries[1] << " (the next stage is " << next << ")";
  // The farewell's title offers N; the first picture after N is the play screen of that stage.
  EXPECT_NE(std::find(platform.titles.begin(), platform.titles.end(),
                      "MORBANE - F2: a new run; N: the next stage; ESC or close: quit"),
            platform.titles.end());
  // The first picture after N is the play screen of that stage: neither the introduction, the
  // title, the dialog nor a blank screen between the runs is shown, and no time is spent on them.
  const auto first = std::find_if(platform.shown.begin(), platform.shown.end(),
                                  [&](const Platform::Shown& s) { return s.ms > n_at; });
  ASSERT_NE(first, platform.shown.end());
  EXPECT_NE(first->text.find("START"), std::string::npos) << first->text;
  EXPECT_EQ(StageLine(first->text).find(std::string(line) + "ｰ4ｰ1"), 52u) << first->text;
  EXPECT_LT(first->ms - n_at, 100);
}

// A fractional difficulty is typed into the next stage's dialog as it was given, not rounded to
// six digits: 2.1213204 scrambles a stage with 9 rolls (2 x 2.1213204^2 is just over 9), where
// 2.12132 would give 8.
TEST(NextStageDriverTest, NKeepsAFractionalDifficultyExactly) {
  ScreenModel screen;
  // Given up (H, a Space for each of the nine rolls and some to spare, Return), then N.
  std::vector<fake::Act> acts = {{1000, fake::Act::Kind::kEvent, Typed("H")}};
  for (int i = 0; i < 12; ++i)
    acts.push_back({1300.0 + 300 * i, fake::Act::Kind::kEvent, Typed(" ")});
  acts.push_back({5500, fake::Act::Kind::kEvent, Key(KeyPlace::kReturn)});
  acts.push_back({7000, fake::Act::Kind::kEvent, Key(KeyPlace::kN)});
  acts.push_back({7001, fake::Act::Kind::kEvent, TextEvent("n")});
  Platform platform = PlatformFor(acts, 9 * 3600 + 30, screen);
  const std::vector<std::string> summaries = Drive(screen, platform, {"5", "4", "2.1213204"});
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_EQ(summaries[0].rfind("Stage 5ｰ4ｰ", 0), 0u) << summaries[0];
  EXPECT_NE(summaries[0].find(": given up"), std::string::npos) << summaries[0];
  EXPECT_NE(summaries[1].find(": stopped"), std::string::npos) << summaries[1];
  // The next stage, still on the board: the very difficulty, and nine scrambling rolls made.
  EXPECT_EQ(G.Difficulty, 2.1213204f);
  EXPECT_NE(G.StageNumber, 5);
  int rolls = 0;
  for (int k = 1; k < kRollRecordSize; ++k) rolls += G.RollDX[k] != 0 || G.RollDY[k] != 0;
  EXPECT_EQ(rolls, 9);
  EXPECT_EQ(std::floor(G.RollCount), 9.0f);
}

TEST(NextStageDriverTest, NQuitsWhereNoStageWasPlayedAndEndsAsEver) {
  ScreenModel screen;
  // STOP in play: the forced quit's screen, where N is any other key.
  const std::vector<fake::Act> acts = {{1000, fake::Act::Kind::kEvent, Key(KeyPlace::kPause)},
                                       {1500, fake::Act::Kind::kEvent, Key(KeyPlace::kN)}};
  Platform platform = PlatformFor(acts, 9 * 3600, screen);
  const std::vector<std::string> summaries = Drive(screen, platform, {"1", "4", "1"});
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0].rfind("Stage 1ｰ4ｰ1: stopped", 0), 0u) << summaries[0];
  EXPECT_EQ(std::find(platform.titles.begin(), platform.titles.end(),
                      "MORBANE - F2: a new run; N: the next stage; ESC or close: quit"),
            platform.titles.end());
}

TEST(LanguageKeyTest, F9StartsANewRunInTheOtherLanguage) {
  ScreenModel screen;
  // F9 in play on stage 1-4-1 (in Japanese): a new run from the introduction, in English; Space
  // through the introduction and the title, then the dialog's first question, then STOP.
  const std::vector<fake::Act> acts = {{1000, fake::Act::Kind::kEvent, Key(KeyPlace::kF9)},
                                       {2000, fake::Act::Kind::kEvent, Typed(" ")},
                                       {6000, fake::Act::Kind::kEvent, Typed(" ")},
                                       {9000, fake::Act::Kind::kEvent, Key(KeyPlace::kPause)},
                                       {9500, fake::Act::Kind::kEvent, Key(KeyPlace::kReturn)}};
  SetLanguage(Language::kJapanese);
  Platform platform = PlatformFor(acts, 9 * 3600, screen);
  const std::vector<std::string> summaries = Drive(screen, platform, {"1", "4", "1"});
  const Language after = GameLanguage();
  SetLanguage(Language::kJapanese);
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_EQ(summaries[0].rfind("Stage 1ｰ4ｰ1: left for a new run", 0), 0u) << summaries[0];
  EXPECT_EQ(after, Language::kEnglish);
  const std::string asked(TextIn(Language::kEnglish, kBoardSizeHeading));
  EXPECT_TRUE(std::any_of(platform.shown.begin(), platform.shown.end(),
                          [&](const Platform::Shown& s) {
                            return s.ms > 1000 && s.text.find(asked) != std::string::npos;
                          }))
      << "the dialog never asked \"" << asked << "\"";
}

// Whether the picture differs from the screen model's within the panel's area, and matches it
// everywhere else.
bool PanelOver(const std::vector<Rgb>& shown, const std::vector<Rgb>& screen) {
  const ScreenRect area = KeyPanelArea(KeyPanelLines());
  bool differs = false;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inside = x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
      const std::size_t i = static_cast<std::size_t>(y) * kScreenWidth + x;
      if (!inside && shown[i] != screen[i]) return false;
      differs = differs || (inside && shown[i] != screen[i]);
    }
  return differs;
}

// Whether two pictures are the same but for the clock's box, whose NOW time goes on.
bool SameButTheClock(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (x >= 400 && x <= 527 && y >= 336 && y <= 367) continue;
      const std::size_t i = static_cast<std::size_t>(y) * kScreenWidth + x;
      if (a[i] != b[i]) return false;
    }
  return true;
}

TEST(KeyPanelTest, F1LaysThePanelOverThePictureAndAnyKeyClosesItDoingNothingElse) {
  struct Case {
    const char* name;
    std::vector<PlatformEvent> closing;  // the key that closes the panel, as the platform sends it
  };
  const std::vector<Case> cases = {
      {"a keypad key", {Key(KeyPlace::kKeypad6)}},
      {"a key whose text follows it (the window)", {Key(KeyPlace::kOther), TextEvent("6")}},
      {"a key with its text (the page)", {Typed("6")}},
      {"F1 again", {Key(KeyPlace::kF1)}},
      {"Escape, which would open the key help", {Key(KeyPlace::kEscape)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel screen;
    std::vector<fake::Act> acts = {{1000, fake::Act::Kind::kEvent, Key(KeyPlace::kF1)},
                                   {1500, fake::Act::Kind::kEvent, Key(KeyPlace::kF12)}};
    double at = 2000;
    for (const PlatformEvent& event : c.closing)
      acts.push_back({at++, fake::Act::Kind::kEvent, event});
    acts.push_back({2500, fake::Act::Kind::kEvent, Key(KeyPlace::kF12)});
    Platform platform = PlatformFor(acts, 9 * 3600, screen);
    const std::vector<std::string> summaries = Drive(screen, platform, {"1", "4", "1"});
    ASSERT_EQ(summaries.size(), 1u);
    // The panel was shown over the play screen, and the screen itself never changed for it.
    std::vector<Rgb> play;
    const auto before = std::find_if(platform.shown.begin(), platform.shown.end(),
                                     [](const Platform::Shown& s) { return s.ms > 900; });
    ASSERT_NE(before, platform.shown.begin());
    play = std::prev(before)->picture;
    ASSERT_NE(before, platform.shown.end());
    EXPECT_LT(before->ms - 1000, 20);
    EXPECT_TRUE(PanelOver(before->picture, play));
    // F12 saved the game's picture, not the panel; after the closing key, the same again.
    ASSERT_EQ(platform.saved.size(), 2u);
    EXPECT_TRUE(SameButTheClock(platform.saved[0], play));
    EXPECT_TRUE(SameButTheClock(platform.saved[1], play)) << "the closing key reached the game";
    const Platform::Shown& last = platform.shown.back();
    EXPECT_TRUE(SameButTheClock(last.picture, play));
    // The game's own line of the run: nothing of the key that closed the panel.
    EXPECT_EQ(summaries[0].rfind("Stage 1ｰ4ｰ1: stopped, 0 rolls", 0), 0u) << summaries[0];
  }
}

TEST(KeyPanelTest, ThePanelListsTheComfortKeysOfTheTableOncePerDeed) {
  const std::vector<KeyPanelLine> lines = KeyPanelLines();
  auto line_of = [&lines](const std::string& keys) {
    return std::find_if(lines.begin(), lines.end(),
                        [&keys](const KeyPanelLine& line) { return line.keys == keys; });
  };
  ASSERT_NE(line_of("u, Ctrl+Z"), lines.end());
  ASSERT_NE(line_of("r, Ctrl+Y"), lines.end());
  ASSERT_NE(line_of("R"), lines.end());
  ASSERT_NE(line_of("F11, Alt+Return"), lines.end());
  ASSERT_NE(line_of("Print Screen, F12"), lines.end());
  ASSERT_NE(line_of("N"), lines.end());
  // Where a key works comes from the table of host actions: F2 on the page too, F11 and F4 in
  // the window alone.
  EXPECT_FALSE(line_of("F2")->window_only);
  EXPECT_TRUE(line_of("F11, Alt+Return")->window_only);
  ASSERT_NE(line_of("F4"), lines.end());
  EXPECT_TRUE(line_of("F4")->window_only);
  EXPECT_FALSE(line_of("u, Ctrl+Z")->window_only);
  // The game's own keys stay with its key help.
  for (const char* own : {"Space", "ESC", "keypad", "Pause/Break", "Backspace"})
    EXPECT_EQ(line_of(own), lines.end()) << own;
  // The panel fits the screen.
  const ScreenRect area = KeyPanelArea(KeyPanelLines());
  EXPECT_GE(area.x, 0);
  EXPECT_GE(area.y, 0);
  EXPECT_LE(area.x + area.w, kScreenWidth);
  EXPECT_LE(area.y + area.h, kScreenHeight);
}

}  // namespace
}  // namespace morbane
