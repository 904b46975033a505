// Draws the desktop icon from the game's stone picture: morbane_icon OUTDIR SIZE... writes
// OUTDIR/SIZExSIZE/apps/morbane.png for each size.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/png_writer.h"
#include "console/screen_model.h"

namespace {

using morbane::Rgb;
using morbane::ScreenModel;

constexpr int kPicture = 20;  // the stone picture is 20 x 20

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
  screen.FillBox(0, 0, kPicture - 1, kPicture - 1, kSquare);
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
  for (int y = 0; y < kPicture; ++y)
    for (int x = 0; x < kPicture; ++x) picture.push_back(whole[y * morbane::kScreenWidth + x]);
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: morbane_icon OUTDIR SIZE...\n", stderr);
    return 2;
  }
  const std::vector<Rgb> picture = StonePicture();
  const Rgb border = picture[0];  // the square's face
  for (int i = 2; i < argc; ++i) {
    const int icon = std::atoi(argv[i]);
    if (icon < kPicture || icon > 1024) {
      std::fprintf(stderr, "morbane_icon: no icon of size %s\n", argv[i]);
      return 2;
    }
    // Enlarged by the largest whole factor that fits, so that its pixels stay square; the rest
    // is a border of the square's face colour.
    const int factor = icon / kPicture;
    const int margin = (icon - kPicture * factor) / 2;
    std::vector<Rgb> pixels(static_cast<std::size_t>(icon) * icon, border);
    for (int y = 0; y < kPicture * factor; ++y)
      for (int x = 0; x < kPicture * factor; ++x)
        pixels[(y + margin) * icon + x + margin] = picture[(y / factor) * kPicture + x / factor];
    const std::string size = std::to_string(icon);
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / (size + "x" + size) / "apps";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    std::string error;
    if (!morbane::WritePng((dir / "morbane.png").string(), pixels, icon, icon, &error)) {
      std::fprintf(stderr, "morbane_icon: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
