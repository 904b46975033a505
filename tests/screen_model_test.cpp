// The screen model: drawing semantics, the palette, the text layer and the composed picture.
#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "console/sjis.h"

namespace morbane {
namespace {

int CountColour(const ScreenModel& s, int colour, int x1 = 0, int y1 = 0, int x2 = 639,
                int y2 = 399) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += s.Pixel(x, y) == colour;
  return n;
}

TEST(GraphicsTest, FillBoxIncludesBothCornersInEitherOrderAndClips) {
  ScreenModel a, b;
  a.FillBox(10, 20, 12, 25, 3);
  b.FillBox(12, 25, 10, 20, 3);
  EXPECT_EQ(CountColour(a, 3), 3 * 6);
  EXPECT_EQ(CountColour(b, 3), 3 * 6);
  EXPECT_EQ(a.Pixel(10, 20), 3);
  EXPECT_EQ(a.Pixel(12, 25), 3);
  EXPECT_EQ(a.Pixel(13, 25), 0);

  ScreenModel line;
  line.FillBox(5, 5, 5, 9, 2);  // one pixel wide: a line
  EXPECT_EQ(CountColour(line, 2), 5);

  ScreenModel clipped;
  clipped.FillBox(-10, -10, 700, 500, 9);
  EXPECT_EQ(CountColour(clipped, 9), 640 * 400);
}

TEST(GraphicsTest, LineIncludesBothEndPoints) {
  ScreenModel s;
  s.DrawLine(360, 80, 420, 130, 6);
  EXPECT_EQ(s.Pixel(360, 80), 6);
  EXPECT_EQ(s.Pixel(420, 130), 6);
  s.DrawLine(0, 0, 0, 0, 4);
  EXPECT_EQ(s.Pixel(0, 0), 4);
  s.DrawLine(630, 10, 700, 10, 5);  // clipped at the edge, no crash
  EXPECT_EQ(s.Pixel(639, 10), 5);
}

TEST(GraphicsTest, FillInsideACircleFillsTheDiscAndStopsAtTheOutline) {
  ScreenModel s;
  s.FillBox(0, 0, 639, 399, 5);
  s.DrawCircle(100, 100, 7, 13);
  EXPECT_EQ(s.GraphicsX(), 100);
  EXPECT_EQ(s.GraphicsY(), 100);
  s.FillArea(s.GraphicsX(), s.GraphicsY(), 13, 13);
  // The disc is round and solid: every pixel within the radius is painted, none beyond it.
  for (int y = 90; y <= 110; ++y) {
    for (int x = 90; x <= 110; ++x) {
      const int d2 = (x - 100) * (x - 100) + (y - 100) * (y - 100);
      if (d2 <= 6 * 6) {
        EXPECT_EQ(s.Pixel(x, y), 13) << x << "," << y;
      }
      if (d2 > 8 * 8) {
        EXPECT_EQ(s.Pixel(x, y), 5) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(s.Pixel(107, 100), 13);
  EXPECT_EQ(s.Pixel(108, 100), 5);
  // The disc is symmetric across and down: square pixels, a round circle.
  EXPECT_EQ(CountColour(s, 13, 100, 90, 110, 110), CountColour(s, 13, 90, 90, 100, 110));
  EXPECT_EQ(CountColour(s, 13, 90, 100, 110, 110), CountColour(s, 13, 90, 90, 110, 100));
}

TEST(GraphicsTest, FillIsBoundedByTheBorderColourOnly) {
  ScreenModel s;
  s.FillBox(0, 0, 639, 399, 7);
  s.FillBox(240, 120, 400, 280, 0);  // a square under part of the triangle
  s.DrawLine(360, 80, 420, 130, 6);
  s.DrawLine(420, 130, 330, 180, 6);
  s.DrawLine(330, 180, 360, 80, 6);
  s.FillArea(400, 120, 6, 6);
  EXPECT_EQ(s.Pixel(380, 125), 6);  // inside, over the cream
  EXPECT_EQ(s.Pixel(395, 140), 6);  // inside, over the grey
  EXPECT_EQ(s.Pixel(300, 100), 7);  // outside the triangle
  EXPECT_EQ(s.Pixel(390, 200), 0);  // the square below the triangle

  // Fill and border of different colours over an area already in the fill colour ends.
  ScreenModel t;
  t.FillBox(0, 0, 639, 399, 2);
  t.FillArea(10, 10, 2, 5);
  EXPECT_EQ(CountColour(t, 2), 640 * 400);
  // Starting on the border, or off the screen, paints nothing.
  t.FillBox(0, 0, 639, 399, 5);
  t.FillArea(10, 10, 3, 5);
  t.FillArea(-1, 10, 3, 2);
  EXPECT_EQ(CountColour(t, 3), 0);
}

TEST(GraphicsTest, PutImageReplacesExactlyItsRectangle) {
  ScreenModel s;
  s.FillBox(0, 0, 19, 19, 5);
  s.FillBox(0, 0, 1, 1, 10);
  ImageRecord image;
  s.StoreImage(0, 0, 19, 19, image);
  EXPECT_EQ(image.width, 20);
  EXPECT_EQ(image.height, 20);
  ASSERT_EQ(image.pixels.size(), 400u);

  s.FillBox(100, 100, 140, 140, 12);
  s.PutImage(110, 110, image);
  s.PutImage(110, 110, image);  // twice is the same as once
  EXPECT_EQ(s.Pixel(110, 110), 10);
  EXPECT_EQ(s.Pixel(111, 111), 10);
  EXPECT_EQ(s.Pixel(112, 112), 5);
  EXPECT_EQ(s.Pixel(129, 129), 5);
  EXPECT_EQ(s.Pixel(130, 129), 12);
  EXPECT_EQ(s.Pixel(109, 110), 12);
  EXPECT_EQ(CountColour(s, 5, 100, 100, 140, 140), 400 - 4);
  s.PutImage(630, 390, image);  // clipped, no crash
  EXPECT_EQ(s.Pixel(639, 399), 5);
}

TEST(PaletteTest, DefaultTableAndWidening) {
  const auto palette = DefaultPalette();
  const std::uint16_t expected[16] = {0x000, 0x00F, 0x0F0, 0x0FF, 0xF00, 0xF0F, 0xFF0, 0xFFF,
                                      0x777, 0x00A, 0x0A0, 0x0AA, 0xA00, 0xA0A, 0xAA0, 0xAAA};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(palette[i], expected[i]) << i;
  EXPECT_EQ(ShadeToRgb(0x555), 0x555555u);
  EXPECT_EQ(ShadeToRgb(0xEEA), 0xEEEEAAu);
  EXPECT_EQ(ShadeToRgb(0x0A0), 0x00AA00u);
  EXPECT_EQ(ShadeToRgb(0xFFF), 0xFFFFFFu);
}

TEST(PaletteTest, ChangingAnEntryRecoloursDrawnPixels) {
  ScreenModel s;
  s.FillBox(0, 0, 9, 9, 10);
  s.FillBox(10, 0, 19, 9, 9);
  std::vector<Rgb> picture;
  s.Compose(picture);
  EXPECT_EQ(picture[0], 0x00AA00u);
  s.SetPaletteEntry(10, 16 * 7);  // green at level 7
  s.Compose(picture);
  EXPECT_EQ(picture[0], 0x007700u);
  EXPECT_EQ(picture[10], 0x0000AAu);  // another entry is untouched
  s.ResetPalette();
  s.Compose(picture);
  EXPECT_EQ(picture[0], 0x00AA00u);
}

TEST(TextLayerTest, FullWidthCharactersTakeTwoCells) {
  ScreenModel s;
  s.PlaceCursor(5, 33);
  s.SetTextColour(7);
  s.WriteText(Sjis("完成"));
  EXPECT_EQ(s.Cell(5, 33).half, TextCell::kLead);
  EXPECT_EQ(s.Cell(5, 34).half, TextCell::kTrail);
  EXPECT_EQ(s.Cell(5, 33).code, s.Cell(5, 34).code);
  EXPECT_EQ(s.CursorColumn(), 37);
  // Overwriting one half of a full-width character blanks the other half.
  s.PlaceCursor(5, 34);
  s.WriteText("x");
  EXPECT_EQ(s.Cell(5, 33).code, ' ');
  EXPECT_EQ(s.Cell(5, 33).half, TextCell::kSingle);
  const std::string text = s.TextAsUtf8();
  EXPECT_NE(text.find(" x成\n"), std::string::npos);
}

TEST(TextLayerTest, LinesWrapAndTheWindowScrolls) {
  ScreenModel s;
  s.PlaceCursor(1, 79);
  s.WriteText("ab");
  EXPECT_EQ(s.CursorColumn(), 81);  // resting past the last column
  s.WriteText("c");
  EXPECT_EQ(s.Cell(2, 1).code, 'c');
  s.PlaceCursor(1, 80);
  s.WriteText(Sjis("石"));  // a full-width character does not split over two rows
  EXPECT_EQ(s.Cell(1, 80).code, 'b');
  EXPECT_EQ(s.Cell(2, 1).half, TextCell::kLead);

  s.PlaceCursor(25, 1);
  s.WriteText("bottom");
  s.NewLine();
  EXPECT_EQ(s.CursorRow(), 25);
  EXPECT_EQ(s.Cell(24, 1).code, 'b');
  EXPECT_EQ(s.Cell(25, 1).code, ' ');
  EXPECT_EQ(s.Cell(1, 1).half, TextCell::kLead);  // row 2 moved up
}

TEST(TextLayerTest, ReprintingTheSameTextIsNoChange) {
  ScreenModel s;
  s.PlaceCursor(23, 53);
  s.WriteText("NOW 12:00:00  ");
  const auto revision = s.Revision();
  s.PlaceCursor(23, 53);
  s.WriteText("NOW 12:00:00  ");
  EXPECT_EQ(s.Revision(), revision);
  s.PlaceCursor(23, 53);
  s.WriteText("NOW 12:00:01  ");
  EXPECT_NE(s.Revision(), revision);
}

TEST(TextLayerTest, TextFileHasTwentyFiveLinesWithoutTrailingSpaces) {
  ScreenModel s;
  s.PlaceCursor(1, 1);
  s.WriteText(Sjis("強制終了しました　　<< MORBANE ver.1.00 >>   "));
  const std::string text = s.TextAsUtf8();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  EXPECT_EQ(text.substr(0, text.find('\n')), "強制終了しました　　<< MORBANE ver.1.00 >>");
}

TEST(TextLayerTest, EraseBackRemovesOneCharacterOfEitherWidth) {
  ScreenModel s;
  s.PlaceCursor(3, 10);
  s.WriteText("4");
  s.WriteText(Sjis("４"));
  s.EraseBack();
  EXPECT_EQ(s.CursorColumn(), 11);
  EXPECT_EQ(s.Cell(3, 11).code, ' ');
  EXPECT_EQ(s.Cell(3, 12).code, ' ');
  s.EraseBack();
  EXPECT_EQ(s.CursorColumn(), 10);
  EXPECT_EQ(s.Cell(3, 10).code, ' ');
}

TEST(CompositionTest, StrokesShowTheTextColourAndEverythingElseTheGraphics) {
  ScreenModel s;
  s.SetPaletteEntry(0, 0x555);
  s.FillBox(0, 0, 639, 399, 3);  // cyan in the default palette: 0x00FFFF
  s.PlaceCursor(1, 1);
  s.SetTextColour(4);
  s.WriteText("A");
  s.PlaceCursor(2, 1);
  s.SetTextColour(0);
  s.WriteText("A");
  std::vector<Rgb> picture;
  s.Compose(picture);
  std::set<Rgb> first_cell, second_cell;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      first_cell.insert(picture[y * 640 + x]);
      second_cell.insert(picture[(16 + y) * 640 + x]);
    }
  EXPECT_EQ(first_cell, (std::set<Rgb>{0x00FFFF, 0xFF0000}));
  EXPECT_EQ(second_cell, (std::set<Rgb>{0x00FFFF, 0x000000}));  // black strokes for colour 0
  // A space shows only the graphics.
  EXPECT_EQ(picture[16 * 640 * 5], 0x00FFFFu);
  // The text colours do not follow the palette.
  s.SetPaletteEntry(4, 0x00F);
  std::vector<Rgb> again;
  s.Compose(again);
  EXPECT_EQ(again, picture);
}

}  // namespace
}  // namespace morbane
