// The game's icon, drawn from its stone.
#include "host/base/icon.h"

namespace morbane {
namespace {

// The stone as the game draws it: three discs stepping up to the upper left, each a circle
// filled from its centre, on the face of a board square. The lamp corner of the game's picture
// is left out, as it belongs to the board rather than the stone.
std::vector<Rgb> StonePicture() {
  enum Colour { kStoneShine = 7, kSquare = 5, kStone = 13, kStoneLight = 14 };
  ScreenModel screen;
  screen.SetPaletteEntry(kSquare, 0xCED);
  screen.SetPaletteEntry(kStone, 0xEEA);
  screen.SetPaletteEntry(kStoneLight, 0xFFC);
  screen.SetPaletteEntry(kStoneShine, 0xFFC);
  screen.FillBox(0, 0, kStonePicture - 1, kStonePicture - 1, kSquare);
  struct Disc {
    int x, y, radius, colour;
  };
  for (const Disc& d :
       {Disc{9, 9, 7, kStone}, Disc{8, 8, 6, kStoneLight}, Disc{7, 7, 5, kStoneShine}}) {
    screen.DrawCircle(d.x, d.y, static_cast<float>(d.radius), d.colour);
    screen.FillArea(d.x, d.y, d.colour, d.colour);
  }
  std::vector<Rgb> whole;
  screen.Compose(whole);
  std::vector<Rgb> picture;
  for (int y = 0; y < kStonePicture; ++y)
    for (int x = 0; x < kStonePicture; ++x) picture.push_back(whole[y * kScreenWidth + x]);
  return picture;
}

}  // namespace

std::vector<Rgb> IconPixels(int size) {
  if (size < kSmallestIcon || size > kLargestIcon) return {};
  const std::vector<Rgb> picture = StonePicture();
  const Rgb border = picture[0];  // the square's face
  const int factor = size / kStonePicture;
  const int margin = (size - kStonePicture * factor) / 2;
  std::vector<Rgb> pixels(static_cast<std::size_t>(size) * size, border);
  for (int y = 0; y < kStonePicture * factor; ++y)
    for (int x = 0; x < kStonePicture * factor; ++x)
      pixels[(y + margin) * size + x + margin] = picture[(y / factor) * kStonePicture + x / factor];
  return pixels;
}

}  // namespace morbane
