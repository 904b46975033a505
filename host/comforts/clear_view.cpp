// The clear view: drawn from the play report and the screen model.
#include "host/comforts/clear_view.h"

#include <algorithm>
#include <cmath>

#include "host/base/picture.h"

namespace morbane {
namespace {

// The play board's geometry: square (x, y) from its top-left corner, 27 x 27 at a pitch of 30,
// its lamp spot the 4 x 4 pixels at that corner, its 20 x 20 image 2 pixels in.
constexpr int SquareLeft(int x) {
  return 102 + 30 * x;
}
constexpr int SquareTop(int y) {
  return 142 + 30 * y;
}
constexpr int kSquareSize = 27;

// The shade of an unlit lamp.
constexpr std::uint16_t kUnlitShade = 0x111;

// The large lamp: a 10 x 10 light in a 1-pixel dark edge, from the square's corner.
constexpr int kLampSize = 12;
constexpr Rgb kEdge = 0x141414;
// The outline of the picked square and the mark of a stone that can roll nowhere.
constexpr Rgb kMarkRed = 0xB00000;  // 3 : 1 at least against the panel and the squares

void DrawLamp(std::vector<Rgb>& picture, int x, int y, Rgb colour) {
  const int x1 = SquareLeft(x), y1 = SquareTop(y);
  const int x2 = x1 + kLampSize - 1, y2 = y1 + kLampSize - 1;
  // The edge's corners are left out, so that the lamp reads as a light rather than a tile.
  FillPicture(picture, x1 + 1, y1, x2 - 1, y2, kEdge);
  FillPicture(picture, x1, y1 + 1, x2, y2 - 1, kEdge);
  FillPicture(picture, x1 + 1, y1 + 1, x2 - 1, y2 - 1, colour);
}

// Two pixels of red in the gap around the square, with a dark line outside them.
void DrawOutline(std::vector<Rgb>& picture, int x, int y) {
  const int x1 = SquareLeft(x), y1 = SquareTop(y);
  const int x2 = x1 + kSquareSize - 1, y2 = y1 + kSquareSize - 1;
  FillPicture(picture, x1 - 3, y1 - 3, x2 + 3, y1 - 1, kEdge);
  FillPicture(picture, x1 - 3, y2 + 1, x2 + 3, y2 + 3, kEdge);
  FillPicture(picture, x1 - 3, y1 - 3, x1 - 1, y2 + 3, kEdge);
  FillPicture(picture, x2 + 1, y1 - 3, x2 + 3, y2 + 3, kEdge);
  FillPicture(picture, x1 - 2, y1 - 2, x2 + 2, y1 - 1, kMarkRed);
  FillPicture(picture, x1 - 2, y2 + 1, x2 + 2, y2 + 2, kMarkRed);
  FillPicture(picture, x1 - 2, y1 - 2, x1 - 1, y2 + 2, kMarkRed);
  FillPicture(picture, x2 + 1, y1 - 2, x2 + 2, y2 + 2, kMarkRed);
}

// A ring with a bar across it over the stone's image: this stone goes nowhere.
void DrawStuckMark(std::vector<Rgb>& picture, int x, int y) {
  const double cx = SquareLeft(x) + 11.5, cy = SquareTop(y) + 11.5;
  constexpr double kOuter = 10.5, kInner = 7.0, kBar = 1.6, kRim = 1.3;
  // How far a pixel lies inside the mark's shape (negative outside it).
  auto inside = [&](double px, double py) {
    const double dx = px - cx, dy = py - cy;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double ring = std::min(kOuter - r, r - kInner);
    // The bar runs from the lower left to the upper right, within the ring.
    const double bar = std::min(kBar - std::abs(dx + dy) / std::sqrt(2.0), kOuter - r);
    return std::max(ring, bar);
  };
  for (int py = SquareTop(y) - 1; py <= SquareTop(y) + 24; ++py) {
    for (int px = SquareLeft(x) - 1; px <= SquareLeft(x) + 24; ++px) {
      const double depth = inside(px + 0.5, py + 0.5);
      if (depth >= 0)
        picture[py * kScreenWidth + px] = kMarkRed;
      else if (depth >= -kRim)
        picture[py * kScreenWidth + px] = kEdge;
    }
  }
}

}  // namespace

int StuckSquare(const PlayReport& report) {
  if (report.mode != PlayMode::kPicked || !report.picked_rolls.empty()) return -1;
  return report.cursor_x * 8 + report.cursor_y;
}

void DrawClearView(const PlayReport& report, const ScreenModel& screen, std::vector<Rgb>& picture) {
  if (picture.size() < static_cast<std::size_t>(kScreenWidth) * kScreenHeight) return;
  if (report.BoardShown()) {
    // Only a real pick is outlined: the hint shows its lamps with nothing picked.
    if (report.mode == PlayMode::kPicked) DrawOutline(picture, report.cursor_x, report.cursor_y);
    if (StuckSquare(report) >= 0) DrawStuckMark(picture, report.cursor_x, report.cursor_y);
    for (int x = 0; x < 8; ++x) {
      for (int y = 0; y < 8; ++y) {
        const std::uint16_t shade = screen.PaletteEntry(report.lamps[x][y]);
        if (shade != kUnlitShade) DrawLamp(picture, x, y, ShadeToRgb(shade));
      }
    }
  }
  DrawClearText(screen, picture);
}

}  // namespace morbane
