// The stage of the day: one stage a date, worth playing, of a par the solver proves; none for a
// text that is no date; the line of its result; and in the driver's runs, the status line naming
// it, C copying its result from its farewell and D starting it from any farewell.
#include "host/comforts/day_stage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "flow/stage_trial.h"
#include "flow/start.h"
#include "host/driver/real_time.h"
#include "host/driver/real_time_run.h"
#include "host/script/quick_start.h"
#include "puzzle/board.h"
#include "puzzle/stage.h"
#include "solver/solver.h"
#include "tests/fake_platform.h"

namespace morbane {
namespace {

// The ten dates the page's test asks for too (tests/web/day_stage.test.js).
const char* const kDates[] = {"2027-01-03", "2027-01-04", "2027-02-28", "2027-03-01", "2028-02-29",
                              "2026-12-31", "2027-07-14", "2030-10-10", "2000-01-01", "2099-12-31"};

// The shortest solution of a stage, proven by the solver with its whole tables and all the work
// it needs; none when it cannot prove it within a generous budget.
std::optional<int> ProvenShortest(float number, int size, float difficulty) {
  GameState saved = std::exchange(G, GameState{});
  BuildStage(number, size, difficulty);
  const solver::Stones start = solver::StonesOf(G.StartBoard, size);
  const solver::Stones goal = solver::StonesOf(G.Goal, size);
  G = std::move(saved);
  solver::Search search(size, start, goal);
  search.Step(20'000'000);
  if (!search.Proven()) return std::nullopt;
  return search.Best();
}

TEST(DayStageTest, EachDateHasOneStageWorthPlayingOfProvenPar) {
  std::set<std::string> stages;
  for (const char* date : kDates) {
    SCOPED_TRACE(date);
    const std::optional<DayStage> day = DayStageOf(date);
    ASSERT_TRUE(day);
    EXPECT_EQ(day->date, date);
    EXPECT_TRUE(WorthPlaying(MakeStageFor(day->number, day->size, day->difficulty)));
    EXPECT_EQ(ProvenShortest(day->number, day->size, day->difficulty), day->par);
    // The same stage every time it is asked for, typed as --stage takes it.
    const std::optional<DayStage> again = DayStageOf(date);
    ASSERT_TRUE(again);
    EXPECT_EQ(DayStageText(*again), DayStageText(*day));
    std::string why;
    const std::optional<StagePreset> typed = ParseStagePreset(DayStageText(*day), &why);
    ASSERT_TRUE(typed) << why;
    EXPECT_TRUE(IsDayStage(*day, day->number, day->size, day->difficulty));
    EXPECT_FALSE(IsDayStage(*day, day->number + 1, day->size, day->difficulty));
    stages.insert(DayStageText(*day));
  }
  // The dates do not share one stage.
  EXPECT_GE(stages.size(), 8u);
}

TEST(DayStageTest, ATextThatIsNoDateHasNoStage) {
  for (const char* text : {"", "2027-1-03", "2027-01-3", "2027/01/03", "2027-13-01", "2027-00-10",
                           "2027-02-29", "1900-02-29", "2027-04-31", "2027-01-00", " 2027-01-03",
                           "2027-01-03 ", "-027-01-03", "2027-01-0x"}) {
    EXPECT_FALSE(IsCalendarDate(text)) << "[" << text << "]";
    EXPECT_FALSE(DayStageOf(text)) << "[" << text << "]";
  }
  for (const char* date : {"2000-02-29", "2024-02-29", "0000-01-01", "9999-12-31"})
    EXPECT_TRUE(IsCalendarDate(date)) << date;
}

TEST(DayStageTest, TheResultReadsAsOneLine) {
  DayStage six;
  six.date = "2027-01-03";
  six.size = 6;
  six.par = 12;
  DayStage four = six;
  four.size = 4;
  four.par = 2;
  struct Case {
    const DayStage& stage;
    bool solved;
    int rolls, hints;
    const char* line;
  };
  const Case cases[] = {
      {six, true, 12, 0, "MORBANE 2027-01-03 · 6 x 6 · solved in 12 rolls (par 12) · 0 hints"},
      {six, true, 14, 1, "MORBANE 2027-01-03 · 6 x 6 · solved in 14 rolls (par 12) · 1 hint"},
      {six, false, 3, 2, "MORBANE 2027-01-03 · 6 x 6 · given up after 3 rolls (par 12) · 2 hints"},
      {four, true, 1, 0, "MORBANE 2027-01-03 · 4 x 4 · solved in 1 roll (par 2) · 0 hints"},
  };
  for (const Case& c : cases) EXPECT_EQ(DayResultLine(c.stage, c.solved, c.rolls, c.hints), c.line);
}

// ---- In the driver's runs ---------------------------------------------------------------------

// The test's platform with the clipboard of a window: what was copied is kept.
class ClipboardPlatform final : public RealTimePlatform {
 public:
  explicit ClipboardPlatform(fake::Platform& inner) : inner_(inner) {}
  double NowMs() override { return inner_.NowMs(); }
  double SecondsOfDay() override { return inner_.SecondsOfDay(); }
  void WaitForEvents(double timeout_ms, std::vector<PlatformEvent>& events) override {
    inner_.WaitForEvents(timeout_ms, events);
  }
  bool EndingAsked() override { return inner_.EndingAsked(); }
  void Show(const std::vector<Rgb>& picture, const std::vector<ScreenRect>& changed,
            bool again) override {
    inner_.Show(picture, changed, again);
  }
  void Bell() override {}
  void SetTitle(const std::string& title) override { inner_.SetTitle(title); }
  void SetStatusLine(const std::vector<std::string>& parts) override {
    inner_.SetStatusLine(parts);
  }
  double FrameMs() override { return inner_.FrameMs(); }
  void CopyText(const std::string& text) override { copied.push_back(text); }
  std::vector<std::string> copied;

 private:
  fake::Platform& inner_;
};

PlatformEvent Key(KeyPlace place) {
  return fake::KeyEvent(place);
}

TEST(DayStageDriverTest, CCopiesTheDaysResultAndDStartsTheDaysStage) {
  // The day's stage, here stage 1-4-1 (how it was chosen is no business of the driver's).
  DayStage day;
  day.date = "2027-01-03";
  day.number = 1;
  day.size = 4;
  day.difficulty = 1;
  day.par = 2;
  day.preset = {"1", "4", "1"};
  // Solved in two rolls: the cursor onto (3, 3), pick, roll down-right; (3, 4), pick, roll
  // up-right; Return. On the farewell C copies (and the farewell stays), D starts the day's stage
  // again, where C on the farewell of a stage that is not the day's would copy nothing.
  std::vector<fake::Act> acts;
  double at = 1000;
  for (const PlatformEvent& key :
       {Key(KeyPlace::kKeypad6), Key(KeyPlace::kKeypad2), fake::Typed(" "), Key(KeyPlace::kKeypad3),
        Key(KeyPlace::kKeypad2), fake::Typed(" "), Key(KeyPlace::kKeypad9)})
    acts.push_back({at += 300, fake::Act::Kind::kEvent, key});
  // Return after the completion's flash: the farewell.
  acts.push_back({at += 4000, fake::Act::Kind::kEvent, Key(KeyPlace::kReturn)});
  acts.push_back({at += 2000, fake::Act::Kind::kEvent, Key(KeyPlace::kC)});
  acts.push_back({at += 1, fake::Act::Kind::kEvent, fake::TextEvent("c")});
  acts.push_back({at += 500, fake::Act::Kind::kEvent, Key(KeyPlace::kD)});
  acts.push_back({at += 1, fake::Act::Kind::kEvent, fake::TextEvent("d")});
  ScreenModel screen;
  fake::Platform inner(acts, {10 * 3600, 5000, true, &screen});
  ClipboardPlatform platform(inner);
  RealTimeDriver driver(screen, platform);
  driver.SetDayStage([&day]() -> std::optional<DayStage> { return day; });
  QuickStartSource quick_start(day.preset);
  std::FILE* summary = std::tmpfile();
  RealTimeRuns runs;
  runs.first_source = &quick_start;
  runs.summary = summary;
  EXPECT_EQ(RunRealTime(screen, driver, RunGame, runs), 0);
  const std::vector<std::string> summaries = fake::Lines(summary);
  std::fclose(summary);
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_EQ(summaries[0].rfind("Stage 1ｰ4ｰ1: solved, 2 rolls", 0), 0u) << summaries[0];
  EXPECT_EQ(summaries[1].rfind("Stage 1ｰ4ｰ1: stopped", 0), 0u) << summaries[1];
  EXPECT_EQ(
      platform.copied,
      std::vector<std::string>{"MORBANE 2027-01-03 · 4 x 4 · solved in 2 rolls (par 2) · 0 hints"});
  bool named = false;
  for (const std::string& status : inner.statuses)
    named = named || status.find("today 2027-01-03") != std::string::npos ||
            status.find("今日 2027-01-03") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST(DayStageDriverTest, COnTheFarewellOfAnotherStageCopiesNothing) {
  DayStage day;
  day.date = "2027-01-03";
  day.number = 2;
  day.size = 4;
  day.difficulty = 1;
  day.par = 2;
  day.preset = {"2", "4", "1"};
  // Stage 1-4-1 given up (H, Spaces through its replay, Return), then C, then ESC.
  std::vector<fake::Act> acts = {{1000, fake::Act::Kind::kEvent, fake::Typed("H")},
                                 {1300, fake::Act::Kind::kEvent, fake::Typed(" ")},
                                 {1600, fake::Act::Kind::kEvent, fake::Typed(" ")},
                                 {1900, fake::Act::Kind::kEvent, Key(KeyPlace::kReturn)},
                                 {4000, fake::Act::Kind::kEvent, Key(KeyPlace::kC)},
                                 {4500, fake::Act::Kind::kEvent, Key(KeyPlace::kEscape)}};
  ScreenModel screen;
  fake::Platform inner(acts, {10 * 3600, 5000, true, &screen});
  ClipboardPlatform platform(inner);
  RealTimeDriver driver(screen, platform);
  driver.SetDayStage([&day]() -> std::optional<DayStage> { return day; });
  QuickStartSource quick_start(StagePreset{"1", "4", "1"});
  std::FILE* summary = std::tmpfile();
  RealTimeRuns runs;
  runs.first_source = &quick_start;
  runs.summary = summary;
  EXPECT_EQ(RunRealTime(screen, driver, RunGame, runs), 0);
  const std::vector<std::string> summaries = fake::Lines(summary);
  std::fclose(summary);
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_NE(summaries[0].find("given up"), std::string::npos) << summaries[0];
  EXPECT_TRUE(platform.copied.empty());
  for (const std::string& status : inner.statuses)
    EXPECT_EQ(status.find("2027-01-03"), std::string::npos) << status;
}

}  // namespace
}  // namespace morbane
