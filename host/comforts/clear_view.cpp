// The clear view: drawn from the play report and the screen model.
#include "host/comforts/clear_view.h"

#include <algorithm>
#include <cmath>

#include "host/base/picture.h"
#include "puzzle/board.h"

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

// The ring of a square that differs from the goal: a colour no lamp or mark has, at 3 : 1 at
// least against the squares and the panel.
constexpr Rgb kRingPurple = 0x8000B0;

// A ring of two pixels round the square's middle, inside the square, through the margins its
// image leaves and over the image's corners.
void DrawRing(std::vector<Rgb>& picture, int x, int y) {
  const double cx = SquareLeft(x) + 13.0, cy = SquareTop(y) + 13.0;
  constexpr double kOuter = 14.0, kInner = 11.8;
  for (int py = SquareTop(y); py < SquareTop(y) + kSquareSize; ++py) {
    for (int px = SquareLeft(x); px < SquareLeft(x) + kSquareSize; ++px) {
      const double dx = px + 0.5 - cx, dy = py + 0.5 - cy;
      const double r = std::sqrt(dx * dx + dy * dy);
      if (r >= kInner && r <= kOuter) picture[py * kScreenWidth + px] = kRingPurple;
    }
  }
}

// The goal panel: disc (x, y) centred on (402 + 15 x, 190 + 15 y), 5 pixels across on the
// lavender face. In the clear view a stone's disc is 13 across in a dark red, and every other
// a small disc of dark grey, each at 4.5 : 1 at least against the face.
constexpr Rgb kGoalFace = 0xBBBBDD;
constexpr Rgb kGoalStone = 0x800000;
constexpr Rgb kGoalNone = 0x3A3A3A;

void DrawDisc(std::vector<Rgb>& picture, int cx, int cy, double radius, Rgb colour) {
  const int reach = static_cast<int>(std::ceil(radius));
  for (int py = cy - reach; py <= cy + reach; ++py)
    for (int px = cx - reach; px <= cx + reach; ++px)
      if (std::hypot(px - cx, py - cy) <= radius) picture[py * kScreenWidth + px] = colour;
}

void DrawGoalPanel(const PlayReport& report, std::vector<Rgb>& picture) {
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) {
      const int cx = 402 + 15 * x, cy = 190 + 15 * y;
      FillPicture(picture, cx - 6, cy - 6, cx + 6, cy + 6, kGoalFace);
      if (report.goal[x][y] == kStone)
        DrawDisc(picture, cx, cy, 6.2, kGoalStone);
      else
        DrawDisc(picture, cx, cy, 2.2, kGoalNone);
    }
  }
}

}  // namespace

std::vector<int> SquaresOffTheGoal(const PlayReport& report) {
  std::vector<int> off;
  if (report.board_size == 0) return off;
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y)
      if (report.board[x][y] != kOutside &&
          (report.board[x][y] == kStone) != (report.goal[x][y] == kStone))
        off.push_back(x * 8 + y);
  return off;
}

int StuckSquare(const PlayReport& report) {
  if (report.mode != PlayMode::kPicked || !report.picked_rolls.empty()) return -1;
  return report.cursor_x * 8 + report.cursor_y;
}

void DrawClearView(const PlayReport& report, const ScreenModel& screen, std::vector<Rgb>& picture) {
  if (picture.size() < static_cast<std::size_t>(kScreenWidth) * kScreenHeight) return;
  if (report.BoardShown()) {
    DrawGoalPanel(report, picture);
    for (const int square : SquaresOffTheGoal(report)) DrawRing(picture, square / 8, square % 8);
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
