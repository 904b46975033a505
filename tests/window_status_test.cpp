// The status line in the window under Xvfb: under the screen at 1x and 2x, in the border full
// screen leaves on 1920 x 1080, inside the visible window, telling the rolls right after each
// roll (the finishing one too) and the result on the farewell; F4 hides it and the screen takes
// the room back; Print Screen saves the game's picture alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/sjis.h"
#include "host/comforts/status_line.h"
#include "host/sdl/window_geometry.h"
#include "tests/child_process.h"
#include "tests/desktop.h"
#include "tests/e2e_harness.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;
using child::CanOpenDesktop;
using child::Capture;
using child::Desktop;
using child::FreshDir;
using child::Game;

// The status line of stage 1-4-1 in English, but for its time.
StatusFacts Facts(int rolls, PlayEnding ending, bool farewell) {
  StatusFacts facts;
  facts.started = true;
  facts.stage = "1ｰ4ｰ1";
  facts.rolls = rolls;
  facts.par = ParOfStage{2, true};
  facts.ending = ending;
  facts.farewell = farewell;
  facts.next_stage = farewell;
  facts.language = Language::kEnglish;
  return facts;
}

// The parts of the line before its time, which goes on with the window's own clock.
std::vector<std::string> PartsBeforeTheTime(const StatusFacts& facts) {
  std::vector<std::string> parts;
  for (const std::string& part : StatusParts(facts)) {
    if (part.find(':') != std::string::npos && part.size() <= 8) break;
    parts.push_back(part);
  }
  return parts;
}

// How many pixels of the line's picture at the scale of one come before its time part: across
// a row, or down a column.
int WidthBeforeTheTime(const StatusFacts& facts) {
  int cells = 1;
  for (const std::string& part : PartsBeforeTheTime(facts))
    cells += static_cast<int>(Sjis(part).size()) + 2;
  return cells * kStatusCellWidth;
}
int RowsBeforeTheTime(const StatusFacts& facts, int width) {
  return static_cast<int>(
      StackedRows(PartsBeforeTheTime(facts), width / kStatusCellWidth - 2).size());
}

// Whether the window shows the status line of `facts` (up to its time) at `layout`'s place.
::testing::AssertionResult ShowsStatus(const Capture& shot, const ScreenLayout& layout,
                                       const StatusFacts& facts) {
  const PictureRect& place = layout.status;
  if (place.w <= 0 || place.h <= 0) return ::testing::AssertionFailure() << "no status line";
  if (!shot.Taken() || place.x + place.w > shot.w || place.y + place.h > shot.h)
    return ::testing::AssertionFailure()
           << "the line at " << place.x << "," << place.y << " " << place.w << "x" << place.h
           << " is not inside the window's " << shot.w << "x" << shot.h;
  const int scale = std::max(1, layout.status_scale);
  const int w = std::max(1, place.w / scale), h = std::max(1, place.h / scale);
  std::vector<Rgb> want;
  DrawStatusLine(StatusParts(facts), layout.stacked, w, h, want);
  const int until = layout.stacked ? w : std::min(w, WidthBeforeTheTime(facts));
  const int rows = layout.stacked ? RowsBeforeTheTime(facts, w) * kStatusLineHeight : h;
  for (int y = 0; y < std::min(h, rows); ++y) {
    for (int x = 0; x < until; ++x) {
      const int sx = place.x + (2 * x + 1) * place.w / (2 * w);
      const int sy = place.y + (2 * y + 1) * place.h / (2 * h);
      const e2e::Colour got = shot.At(sx, sy);
      if (got != want[static_cast<std::size_t>(y) * w + x])
        return ::testing::AssertionFailure()
               << "(" << x << ", " << y << ") of the line shows " << std::hex << got << ", not "
               << want[static_cast<std::size_t>(y) * w + x] << " (\"" << StatusText(facts) << "\")";
    }
  }
  return ::testing::AssertionSuccess();
}

struct Case {
  const char* name;
  int desktop_w, desktop_h;
  std::vector<std::string> args;
  bool full_screen;
};

class WindowStatusTest : public ::testing::TestWithParam<Case> {};

TEST_P(WindowStatusTest, TheLineTellsEachRollAndTheResultBesideTheScreen) {
  if (!CanOpenDesktop()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
  const Case& c = GetParam();
  // Stage 1-4-1: the cursor onto (3, 3), pick, roll down-right; (3, 4), pick, roll up-right.
  const e2e::GameRun headless =
      e2e::RunGame("key KP6 KP2\nkey Space\nkey KP3\nshot one.png\nkey KP2\nkey Space\nkey KP9\n",
                   {"--headless", "script.txt", "--language", "en", "--stage", "1-4-1",
                    "--screenshot", "flash.png"});
  const e2e::Screen one = e2e::ReadScreen(headless.Dir() / "one.png", "");
  Desktop desktop(c.desktop_w, c.desktop_h);
  ASSERT_TRUE(desktop.Up()) << "Xvfb did not start";
  const fs::path dir = FreshDir(std::string("window_status_") + c.name);
  const fs::path home = dir / "home";
  fs::create_directories(home / "Pictures");
  std::vector<std::string> args = {"--status-line", "--language", "en", "--stage", "1-4-1"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  Game game(desktop, args, {{"HOME", home.string()}, {"XDG_CONFIG_HOME", ""}}, dir);
  ASSERT_FALSE(game.Window().empty()) << "no window: " << game.Run().Errors();
  // A window that starts in full screen is shown first at its own size.
  const std::string size =
      c.full_screen ? desktop.SizeBecomes(game.Window(), std::to_string(c.desktop_w) + "x" +
                                                             std::to_string(c.desktop_h))
                    : desktop.Size(game.Window());
  const int w = std::stoi(size.substr(0, size.find('x')));
  const int h = std::stoi(size.substr(size.find('x') + 1));
  const ScreenLayout layout = LayOutScreen(w, h, false, true, c.full_screen);
  const child::Area area{layout.screen.place.x, layout.screen.place.y, layout.screen.place.w,
                         layout.screen.place.h};
  if (!c.full_screen) {
    // The window's first size holds the screen at a whole scale and the line's row under it.
    const int scale = w / e2e::kWidth;
    EXPECT_EQ(w, e2e::kWidth * scale);
    EXPECT_EQ(h, (e2e::kHeight + kStatusLineHeight) * scale);
  }
  auto shows = [&](const StatusFacts& facts) {
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "no picture";
    child::WaitUntil(
        [&] { return static_cast<bool>(result = ShowsStatus(game.Take(), layout, facts)); });
    return result;
  };
  EXPECT_TRUE(shows(Facts(0, PlayEnding::kNone, false)));
  game.Type("Right Down space KP_3");
  EXPECT_TRUE(game.Shows(one, {child::kClockTimes}, area));
  EXPECT_TRUE(shows(Facts(1, PlayEnding::kNone, false)));
  // The finishing roll counts at once, while the flash goes on.
  game.Type("KP_2 space KP_9");
  EXPECT_TRUE(shows(Facts(2, PlayEnding::kSolved, false)));
  // Print Screen saves the game's picture alone, the headless driver's, with no line.
  game.Type("Print");
  const std::vector<fs::path> saved = child::FilesOnceThere(home / "Pictures", 1);
  ASSERT_EQ(saved.size(), 1u);
  // The file is whole once its name is there, but a slow machine may still be renaming it.
  child::WaitUntil([&] { return child::ReadPicture(saved[0]).ok; });
  const e2e::Screen picture = e2e::ReadScreen(saved[0], "");
  ASSERT_TRUE(picture.HasPicture());
  EXPECT_EQ(picture.pixels.size(), static_cast<std::size_t>(e2e::kWidth) * e2e::kHeight);
  // The farewell: the result, the best of the records (this very run, kept as it ended) and
  // the farewell's keys.
  game.Type("Return");
  StatusFacts farewell = Facts(2, PlayEnding::kSolved, true);
  farewell.best = 2;
  EXPECT_TRUE(shows(farewell));
  game.Type("Escape");
  const std::optional<int> status = game.End();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0) << game.Run().Errors();
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowStatusTest,
                         ::testing::Values(Case{"1x", 1280, 1024, {"--scale", "1"}, false},
                                           Case{"2x", 1920, 1200, {"--scale", "2"}, false},
                                           Case{"full", 1920, 1080, {"--fullscreen"}, true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name) == "full"
                                      ? "FullScreen1920x1080"
                                      : std::string("Window") + info.param.name;
                         });

TEST(WindowStatusTest, F4HidesTheLineAndTheScreenTakesItsRoomBack) {
  if (!CanOpenDesktop()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
  const e2e::GameRun headless =
      e2e::RunGame("", {"--headless", "script.txt", "--stage", "1-4-1", "--screenshot", "final.png",
                        "--text", "final.txt"});
  Desktop desktop(1280, 1024);
  ASSERT_TRUE(desktop.Up()) << "Xvfb did not start";
  const fs::path dir = FreshDir("window_status_f4");
  Game game(desktop, {"--status-line", "--scale", "1", "--stage", "1-4-1"}, {}, dir);
  ASSERT_FALSE(game.Window().empty()) << "no window: " << game.Run().Errors();
  ASSERT_EQ(desktop.SizeBecomes(game.Window(), "640x420"), "640x420");
  EXPECT_TRUE(game.Shows(headless.final, {child::kClockTimes}, {0, 0, 640, 400}));
  game.Type("F4");
  // The window keeps its size; the screen fills it as far as its shape allows, centred.
  const FitPlacement fit = PlaceScreen(640, 420, false);
  EXPECT_TRUE(game.Shows(headless.final, {child::kClockTimes},
                         {fit.place.x, fit.place.y, fit.place.w, fit.place.h}));
  // STOP: the forced quit's screen, which ends the program.
  game.Type("Pause");
  EXPECT_TRUE(game.End());
}

}  // namespace
}  // namespace morbane
