// The game's icon, drawn from its stone.
#include "host/base/icon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace morbane {
namespace {

enum Colour { kGround = 0, kStoneShine = 7, kRim = 8, kStone = 13, kStoneLight = 14 };

// The stone as the game draws it has radius 7, its lit discs one pixel apart.
constexpr int kGameStoneRadius = 7;
// The smallest stone that still shows its lit discs (only a maskable icon of the least sizes).
constexpr int kLeastRadius = 2;

// A stone of `radius` with its rim is this many pixels square.
constexpr int PictureSide(int radius) {
  return 2 * radius + 3;
}

struct Picture {
  int side = 0;
  std::vector<Argb> pixels;  // row by row, 0 where the ground shows
};

Argb Opaque(std::uint16_t shade) {
  return 0xFF000000u | ShadeToRgb(shade);
}

// The stone as the game draws it: discs stepping up to the upper left, each a circle filled from
// its centre, here on a disc of the rim's colour one pixel wider. A stone larger than the game's
// steps its discs in proportion, so that it keeps the game's shading.
Picture StonePicture(int radius) {
  ScreenModel screen;
  screen.SetPaletteEntry(kRim, kIconRimShade);
  screen.SetPaletteEntry(kStone, 0xEEA);
  screen.SetPaletteEntry(kStoneLight, 0xFFC);
  screen.SetPaletteEntry(kStoneShine, 0xFFC);
  const int step = std::max(1, (radius + kGameStoneRadius / 2) / kGameStoneRadius);
  const int c = radius + 1;
  struct Disc {
    int x, y, radius, colour;
  };
  for (const Disc& d : {Disc{c, c, radius + 1, kRim}, Disc{c, c, radius, kStone},
                        Disc{c - step, c - step, radius - step, kStoneLight},
                        Disc{c - 2 * step, c - 2 * step, radius - 2 * step, kStoneShine}}) {
    screen.DrawCircle(d.x, d.y, static_cast<float>(d.radius), d.colour);
    screen.FillArea(d.x, d.y, d.colour, d.colour);
  }
  // The lit discs reach past the stone's edge at the upper left, as in the game, and there cover
  // the rim's circle: the rim goes round them too, so that no pale pixel meets the ground, not
  // even at a corner.
  const int side = PictureSide(radius);
  auto stone = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= side || y >= side) return false;
    const int colour = screen.Pixel(x, y);
    return colour != kGround && colour != kRim;
  };
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      if (screen.Pixel(x, y) != kGround) continue;
      bool edge = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) edge = edge || stone(x + dx, y + dy);
      if (edge) screen.FillBox(x, y, x, y, kRim);
    }
  }
  Picture picture{side, {}};
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int colour = screen.Pixel(x, y);
      picture.pixels.push_back(colour == kGround ? 0 : Opaque(screen.PaletteEntry(colour)));
    }
  }
  return picture;
}

// A stone picture and the whole factor it is enlarged by.
struct Fit {
  int radius;
  int factor;
};

// The stone for a square of `room` pixels: the factor that enlarges the game's own stone as far
// as it fits, then the largest stone that this factor fits in the room: the game's own at 128
// pixels and at every size from 153 on, a larger one where the game's would leave a wide margin.
Fit FitInto(int room) {
  const int factor = std::max(1, room / PictureSide(kGameStoneRadius));
  return {std::max(kLeastRadius, (room / factor - 3) / 2), factor};
}

// The icon of `size` pixels square with the stone of `fit` in the middle of `ground`.
std::vector<Argb> Placed(const Fit& fit, int size, Argb ground) {
  const Picture picture = StonePicture(fit.radius);
  const int extent = picture.side * fit.factor;
  const int margin = (size - extent) / 2;
  std::vector<Argb> pixels(static_cast<std::size_t>(size) * size, ground);
  for (int y = 0; y < extent; ++y) {
    for (int x = 0; x < extent; ++x) {
      const Argb pixel = picture.pixels[(y / fit.factor) * picture.side + x / fit.factor];
      if (pixel != 0) pixels[(y + margin) * size + x + margin] = pixel;
    }
  }
  return pixels;
}

// Whether every pixel of `pixels` that is not `ground` lies wholly inside the safe circle.
bool InsideSafeCircle(const std::vector<Argb>& pixels, int size, Argb ground) {
  const double centre = size / 2.0;
  const double radius = kSafeCircle * size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (pixels[y * size + x] == ground) continue;
      const double dx = std::max(std::abs(x - centre), std::abs(x + 1 - centre));
      const double dy = std::max(std::abs(y - centre), std::abs(y + 1 - centre));
      if (dx * dx + dy * dy > radius * radius) return false;
    }
  }
  return true;
}

}  // namespace

std::vector<Argb> IconPixels(int size) {
  if (size < kSmallestIcon || size > kLargestIcon) return {};
  return Placed(FitInto(size), size, 0);
}

std::vector<Argb> MaskableIconPixels(int size) {
  if (size < kSmallestIcon || size > kLargestIcon) return {};
  const Argb ground = Opaque(kIconGroundShade);
  // The square that the safe circle holds is the first try; a stone's rounded edge reaches a
  // little beyond its square's inscribed circle, so the room shrinks until it is inside.
  for (int room = static_cast<int>(2 * kSafeCircle * size); room >= PictureSide(kLeastRadius);
       --room) {
    std::vector<Argb> pixels = Placed(FitInto(room), size, ground);
    if (InsideSafeCircle(pixels, size, ground)) return pixels;
  }
  return {};
}

std::string IconSvg() {
  const Picture picture = StonePicture(kGameStoneRadius);
  const std::string side = std::to_string(picture.side);
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 " +
      side + " " + side + "\" shape-rendering=\"crispEdges\">\n<title>MORBANE</title>\n";
  // One path for each colour, in the order they first show, of one rectangle for each run of it
  // along a row.
  std::vector<Argb> colours;
  for (Argb pixel : picture.pixels)
    if (pixel != 0 && std::find(colours.begin(), colours.end(), pixel) == colours.end())
      colours.push_back(pixel);
  for (Argb colour : colours) {
    char fill[8];
    std::snprintf(fill, sizeof fill, "#%06x", static_cast<unsigned>(colour & 0xFFFFFF));
    svg += "<path fill=\"" + std::string(fill) + "\" d=\"";
    for (int y = 0; y < picture.side; ++y) {
      for (int x = 0; x < picture.side;) {
        if (picture.pixels[y * picture.side + x] != colour) {
          ++x;
          continue;
        }
        int end = x;
        while (end < picture.side && picture.pixels[y * picture.side + end] == colour) ++end;
        svg += "M" + std::to_string(x) + " " + std::to_string(y) + "h" + std::to_string(end - x) +
               "v1h-" + std::to_string(end - x) + "z";
        x = end;
      }
    }
    svg += "\"/>\n";
  }
  return svg + "</svg>\n";
}

}  // namespace morbane
