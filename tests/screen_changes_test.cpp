// The record of what changed on the screen, which the window and the page use to send only those
// parts, and the picture composed for one part alone.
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

bool InsideAny(const std::vector<ScreenRect>& parts, int x, int y) {
  for (const ScreenRect& part : parts)
    if (Inside(part, x, y)) return true;
  return false;
}

// Every step of a game-like sequence: each pixel that looks different afterwards lies in the
// parts the model reports, which lie in the rectangle it reports, and composing those parts
// alone over the old picture gives the new picture exactly.
TEST(ScreenChangesTest, TheChangedPartsHoldEveryChangedPixel) {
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
      {"lamps in rows apart",
       [](ScreenModel& s) {
         for (int row = 0; row < 5; ++row)
           for (int lamp = 0; lamp < 6; ++lamp)
             s.FillBox(100 + 30 * lamp, 50 + 40 * row, 103 + 30 * lamp, 53 + 40 * row, 11);
       }},
      {"their shade, and a line over them",
       [](ScreenModel& s) {
         s.SetPaletteEntry(11, 0x0C0);
         s.DrawLine(90, 60, 300, 60, 2);
       }},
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
  std::vector<ScreenRect> parts;
  for (const Step& step : steps) {
    step.draw(screen);
    const ScreenRect changed = screen.TakeChanged(parts);
    EXPECT_EQ(changed, BoundingBox(parts)) << step.what;
    screen.Compose(after);
    int outside = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (before[y * kScreenWidth + x] != after[y * kScreenWidth + x] && !InsideAny(parts, x, y))
          ++outside;
    EXPECT_EQ(outside, 0) << step.what;
    for (const ScreenRect& part : parts) screen.Compose(patched, part);
    EXPECT_TRUE(patched == after) << step.what;
    EXPECT_TRUE(screen.TakeChanged(parts).Empty()) << step.what << ": the record starts again";
    EXPECT_TRUE(parts.empty()) << step.what;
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

int Pixels(const std::vector<ScreenRect>& parts) {
  int pixels = 0;
  for (const ScreenRect& part : parts) pixels += part.w * part.h;
  return pixels;
}

// A new shade of lamps that lie in rows apart (the completion flash): the bands of rows that
// hold them, not the box around them all.
TEST(ScreenChangesTest, AShadeChangesTheBandsOfItsColour) {
  ScreenModel screen;
  for (int row = 0; row < 8; ++row)
    for (int lamp = 0; lamp < 8; ++lamp)
      screen.FillBox(102 + 28 * lamp, 142 + 28 * row, 105 + 28 * lamp, 145 + 28 * row, 12);
  std::vector<ScreenRect> parts;
  screen.TakeChanged(parts);
  screen.SetPaletteEntry(12, 0x0A0);
  EXPECT_EQ(screen.TakeChanged(parts), (ScreenRect{102, 142, 200, 200}));
  ASSERT_EQ(parts.size(), 8u);
  EXPECT_EQ(Pixels(parts), 8 * 200 * 4);
  EXPECT_EQ(parts[0], (ScreenRect{102, 142, 200, 4}));
  EXPECT_EQ(parts[7], (ScreenRect{102, 338, 200, 4}));

  // Lamps changed again after the graphics changed: the bands are found again.
  screen.FillBox(102, 146, 105, 150, 12);
  screen.TakeChanged(parts);
  screen.SetPaletteEntry(12, 0x0F0);
  screen.TakeChanged(parts);
  EXPECT_EQ(parts[0], (ScreenRect{102, 142, 200, 9}));

  // A colour in many bands: the closest merge, and every pixel is still in one.
  ScreenModel stripes;
  for (int y = 0; y < 60; ++y) stripes.FillBox(0, 6 * y + (y % 3), 9, 6 * y + (y % 3), 5);
  stripes.TakeChanged(parts);
  stripes.SetPaletteEntry(5, 0x111);
  stripes.TakeChanged(parts);
  EXPECT_LE(parts.size(), 12u);
  int missed = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (stripes.Pixel(x, y) == 5 && !InsideAny(parts, x, y)) ++missed;
  EXPECT_EQ(missed, 0);

  // Bands that come to most of their box: the box alone.
  ScreenModel halves;
  halves.FillBox(0, 0, 99, 49, 6);
  halves.FillBox(0, 52, 99, 99, 6);
  halves.TakeChanged(parts);
  halves.SetPaletteEntry(6, 0x222);
  halves.TakeChanged(parts);
  EXPECT_EQ(parts, (std::vector<ScreenRect>{{0, 0, 100, 100}}));
}

}  // namespace
}  // namespace morbane
