// The record of what changed on the screen, which the window uses to send only that part, and
// the picture composed for one part alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/screen_model.h"
#include "console/sjis.h"

namespace morbane {
namespace {

bool Inside(const ScreenRect& r, int x, int y) {
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

struct Step {
  const char* what;
  std::function<void(ScreenModel&)> draw;
};

// Every step of a game-like sequence: each pixel that looks different afterwards lies in the
// rectangle the model reports, and composing that rectangle alone over the old picture gives
// the new picture exactly.
TEST(ScreenChangesTest, TheChangedRectangleHoldsEveryChangedPixel) {
  ImageRecord stone;
  const std::vector<Step> steps = {
      {"a box", [](ScreenModel& s) { s.FillBox(100, 140, 105, 145, 4); }},
      {"a box off the screen's edge", [](ScreenModel& s) { s.FillBox(630, 390, 700, 450, 2); }},
      {"a line", [](ScreenModel& s) { s.DrawLine(360, 80, 420, 130, 6); }},
      {"a line drawn backwards", [](ScreenModel& s) { s.DrawLine(420, 130, 330, 180, 6); }},
      {"a circle", [](ScreenModel& s) { s.DrawCircle(200, 200, 30, 5); }},
      {"a fill inside it", [](ScreenModel& s) { s.FillArea(200, 200, 3, 5); }},
      {"a stored image put back elsewhere",
       [&stone](ScreenModel& s) {
         s.StoreImage(170, 170, 230, 230, stone);
         s.PutImage(400, 250, stone);
       }},
      {"a shade of a colour in use", [](ScreenModel& s) { s.SetPaletteEntry(3, 0x0F0); }},
      {"a shade of a colour not in use", [](ScreenModel& s) { s.SetPaletteEntry(9, 0x123); }},
      {"the palette reset", [](ScreenModel& s) { s.ResetPalette(); }},
      {"the clock line",
       [](ScreenModel& s) {
         s.PlaceCursor(23, 53);
         s.WriteText("NOW 12:34:56  ");
       }},
      {"a full-width character over half of another",
       [](ScreenModel& s) {
         s.PlaceCursor(5, 33);
         s.WriteText(Sjis("完成"));
         s.PlaceCursor(5, 34);
         s.WriteText("x");
       }},
      {"a scroll of the text window",
       [](ScreenModel& s) {
         s.SetTextWindow(2, 8);
         s.PlaceCursor(8, 1);
         s.WriteText("last");
         s.NewLine();
       }},
      {"a character erased", [](ScreenModel& s) { s.EraseBack(); }},
      {"the text cleared", [](ScreenModel& s) { s.ClearText(); }},
      {"the graphics cleared", [](ScreenModel& s) { s.ClearGraphics(); }},
  };
  ScreenModel screen;
  screen.TakeChanged();
  std::vector<Rgb> before, after, patched;
  screen.Compose(before);
  patched = before;
  for (const Step& step : steps) {
    step.draw(screen);
    const ScreenRect changed = screen.TakeChanged();
    screen.Compose(after);
    int outside = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (before[y * kScreenWidth + x] != after[y * kScreenWidth + x] && !Inside(changed, x, y))
          ++outside;
    EXPECT_EQ(outside, 0) << step.what;
    screen.Compose(patched, changed);
    EXPECT_TRUE(patched == after) << step.what;
    EXPECT_TRUE(screen.TakeChanged().Empty()) << step.what << ": the record starts again";
    before = after;
  }
}

// The point of the record: small changes are small.
TEST(ScreenChangesTest, SmallChangesGiveSmallRectangles) {
  ScreenModel screen;
  // A fresh model has never been shown: all of it is new.
  EXPECT_EQ(screen.TakeChanged(), kWholeScreen);
  EXPECT_TRUE(screen.TakeChanged().Empty());
  screen.FillBox(102, 142, 105, 145, 4);
  EXPECT_EQ(screen.TakeChanged(), (ScreenRect{102, 142, 4, 4}));
  // The clock's seconds: the two cells that changed and their neighbours.
  screen.PlaceCursor(23, 57);
  screen.WriteText("12:34:56");
  screen.TakeChanged();
  screen.PlaceCursor(23, 57);
  screen.WriteText("12:34:57");
  EXPECT_EQ(screen.TakeChanged(), (ScreenRect{(63 - 1) * 8, 22 * 16, 3 * 8, 16}));
  // Text printed again unchanged, and a shade set to what it is: nothing.
  screen.PlaceCursor(23, 57);
  screen.WriteText("12:34:57");
  screen.SetPaletteEntry(4, screen.PaletteEntry(4));
  EXPECT_TRUE(screen.TakeChanged().Empty());
  // A new shade: the pixels of that colour, here two boxes.
  screen.FillBox(300, 300, 309, 309, 10);
  screen.FillBox(320, 350, 329, 359, 10);
  screen.TakeChanged();
  screen.SetPaletteEntry(10, 0x0F0);
  EXPECT_EQ(screen.TakeChanged(), (ScreenRect{300, 300, 30, 60}));
}

}  // namespace
}  // namespace morbane
