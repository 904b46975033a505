// The clear view's marks and contrast: on stage 2024-4-1 every square off the goal carries a ring
// of its own colour and no other square does, as the board changes; the goal panel's discs are
// large and stand out at 4.5 : 1 at least from the panel; the panel of the comfort keys (F1)
// reads at 4.5 : 1 at least in the clear view, where its plain colours do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "flow/start.h"
#include "host/comforts/key_panel.h"
#include "host/driver/clear_view_switch.h"
#include "host/driver/keys.h"
#include "host/driver/real_time.h"
#include "host/driver/real_time_run.h"
#include "host/script/quick_start.h"
#include "tests/contrast.h"
#include "tests/e2e_harness.h"
#include "tests/fake_platform.h"

namespace morbane::e2e {
namespace {

constexpr Colour kRingColour = 0x8000B0;
constexpr Colour kMarkRed = 0xB00000;  // the picked square's outline and the stuck stone's mark

GameRun Play(const std::string& script, bool clear) {
  std::vector<std::string> args = {"--headless", "script.txt", "--stage", "2024-4-1"};
  if (clear) args.push_back("--clear-view");
  args.insert(args.end(), {"--screenshot", "final.png", "--text", "final.txt"});
  return RunGame(script, args);
}

bool OffTheGoal(const Screen& plain, int x, int y) {
  const char board = BoardOnScreen(plain)[y][x], goal = GoalOnScreen(plain)[y][x];
  return (board == 'o' || board == '.') && (board == 'o') != (goal == 'o');
}

struct Moment {
  const char* name;
  std::string script;
};

TEST(ClearMarks, EverySquareOffTheGoalAndNoOtherCarriesTheRing) {
  // Stage 2024-4-1: at the start, with the stone on (3, 2) picked, and after it rolls to (5, 2).
  const std::vector<Moment> moments = {
      {"the start", ""},
      {"a stone picked", "key KP6\nkey Space\n"},
      {"after a roll", "key KP6\nkey Space\nkey KP6\n"},
  };
  std::set<std::string> boards;
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    const GameRun plain = Play(m.script, false);
    const GameRun clear = Play(m.script, true);
    ASSERT_EQ(plain.status, 3) << plain.errors;
    ASSERT_EQ(clear.status, 3) << clear.errors;
    const Screen& p = plain.final;
    const Screen& c = clear.final;
    int off = 0;
    for (int x = 0; x < 8; ++x) {
      for (int y = 0; y < 8; ++y) {
        SCOPED_TRACE(::testing::Message() << "square (" << x << ", " << y << ")");
        // The ring goes round the square's middle: at least 80 pixels of its colour, above,
        // below, left and right of the image.
        const Box b = SquareBox(x, y);
        const int ring = CountIn(c, b, kRingColour);
        if (OffTheGoal(p, x, y)) {
          ++off;
          EXPECT_GE(ring, 80);
          EXPECT_EQ(c.Pixel(b.x1 + 13, b.y1), kRingColour);
          EXPECT_EQ(c.Pixel(b.x1 + 13, b.y2), kRingColour);
          EXPECT_EQ(c.Pixel(b.x2, b.y1 + 13), kRingColour);
        } else {
          EXPECT_EQ(ring, 0);
        }
        EXPECT_EQ(CountIn(p, b, kRingColour), 0);
      }
    }
    EXPECT_GT(off, 0);
    std::string board;
    for (const std::string& row : BoardOnScreen(p)) board += row;
    boards.insert(board);
  }
  // The roll changed the board, and the rings followed it.
  EXPECT_EQ(boards.size(), 2u);
  // A colour of its own: none of the lamps', the marks' or the flash's, and it stands out from
  // the squares' face.
  for (const Colour other : {kRed, kBlue, kMarkRed, FlashGreen(3), FlashGreen(4), kSquareFace})
    EXPECT_NE(kRingColour, other);
  EXPECT_GE(Contrast(kRingColour, kSquareFace), 3);
}

TEST(ClearMarks, TheGoalPanelsDiscsAreLargeAndStandOut) {
  const GameRun plain = Play("", false);
  const GameRun clear = Play("", true);
  ASSERT_EQ(plain.status, 3) << plain.errors;
  ASSERT_EQ(clear.status, 3) << clear.errors;
  const Grid goal = GoalOnScreen(plain.final);
  // Each disc's cell of 15 x 15 pixels: the disc's colour against everything else in it.
  const auto weakest = [](const Screen& s, int x, int y, Colour disc) {
    const Point centre = GoalDisc(x, y);
    double least = 100;
    for (int py = centre.y - 7; py <= centre.y + 7; ++py)
      for (int px = centre.x - 7; px <= centre.x + 7; ++px)
        if (s.Pixel(px, py) != disc) least = std::min(least, Contrast(disc, s.Pixel(px, py)));
    return least;
  };
  int stones = 0;
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) {
      SCOPED_TRACE(::testing::Message() << "disc (" << x << ", " << y << ")");
      const Point centre = GoalDisc(x, y);
      const Box cell{centre.x - 7, centre.y - 7, centre.x + 7, centre.y + 7};
      const Colour disc = clear.final.Pixel(centre);
      EXPECT_GE(weakest(clear.final, x, y, disc), 4.5) << std::hex << disc;
      if (goal[y][x] == 'o') {
        ++stones;
        // Large: 13 pixels across, where the plain disc is 5.
        EXPECT_GE(CountIn(clear.final, cell, disc), 120);
        EXPECT_EQ(clear.final.Pixel(centre.x - 6, centre.y), disc);
        EXPECT_EQ(clear.final.Pixel(centre.x + 6, centre.y), disc);
        EXPECT_LT(weakest(plain.final, x, y, plain.final.Pixel(centre)), 4.5);
      } else {
        EXPECT_LE(CountIn(clear.final, cell, disc), 25);
      }
    }
  }
  EXPECT_GT(stones, 0);
}

// ---- The panel of the comfort keys, in the driver ---------------------------------------------

// The panel's face and the colours of its text, from the first picture shown after F1.
struct PanelInks {
  Colour face = 0;
  std::set<Colour> inks;
};

PanelInks PanelAfterF1(bool clear_view) {
  ScreenModel screen;
  const std::vector<fake::Act> acts = {
      {1000, fake::Act::Kind::kEvent, fake::KeyEvent(KeyPlace::kF1)}};
  fake::Platform platform(acts, {9 * 3600, 3000, true, nullptr});
  RealTimeDriver driver(screen, platform);
  ClearViewSwitch view(driver, screen, clear_view);
  QuickStartSource quick_start(StagePreset{"2024", "4", "1"});
  std::FILE* summary = std::tmpfile();
  RealTimeRuns runs;
  runs.first_source = &quick_start;
  runs.observers.push_back(&view);
  runs.summary = summary;
  EXPECT_EQ(RunRealTime(screen, driver, morbane::RunGame, runs), 0);
  std::fclose(summary);
  PanelInks found;
  const auto shown = std::find_if(platform.shown.begin(), platform.shown.end(),
                                  [](const fake::Platform::Shown& s) { return s.ms >= 1000; });
  if (shown == platform.shown.end()) {
    ADD_FAILURE() << "no picture after F1";
    return found;
  }
  // Inside the panel's edges: the face is its commonest colour, the rest its text.
  const ScreenRect area = KeyPanelArea(KeyPanelLines());
  std::map<Colour, int> counts;
  for (int y = area.y; y < area.y + area.h - 3; ++y)
    for (int x = area.x; x < area.x + area.w - 3; ++x) ++counts[shown->picture[y * kWidth + x]];
  found.face = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                 return a.second < b.second;
               })->first;
  for (const auto& [colour, count] : counts)
    if (colour != found.face) found.inks.insert(colour);
  return found;
}

TEST(ClearMarks, TheKeyPanelsTextReadsAtFourAndAHalfToOneInTheClearView) {
  const PanelInks clear = PanelAfterF1(true);
  ASSERT_FALSE(clear.inks.empty());
  for (const Colour ink : clear.inks)
    EXPECT_GE(Contrast(ink, clear.face), 4.5) << std::hex << ink << " on " << clear.face;
  // The plain panel is the game's panel colours, whose white lines do not.
  const PanelInks plain = PanelAfterF1(false);
  EXPECT_EQ(plain.face, clear.face);
  double least = 100;
  for (const Colour ink : plain.inks) least = std::min(least, Contrast(ink, plain.face));
  EXPECT_LT(least, 4.5);
}

}  // namespace
}  // namespace morbane::e2e
