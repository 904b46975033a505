// The clear view: what the host learns of play from the screen and the keys, and its drawing.
#include "host/core/clear_view.h"

#include <algorithm>
#include <cmath>

#include "host/core/picture.h"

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

// The colour numbers of the board's scenery, and the shade of an unlit lamp.
constexpr int kFaceColour = 5, kRightEdgeColour = 8, kBottomEdgeColour = 9;
constexpr int kCursorLampColour = 4, kDirectionLampColour = 1;
constexpr int kStoneBrightColour = 7;  // the stone image's brightest disc, only there
constexpr std::uint16_t kUnlitShade = 0x111;

// The large lamp: a 10 x 10 light in a 1-pixel dark edge, from the square's corner.
constexpr int kLampSize = 12;
constexpr Rgb kEdge = 0x141414;
// The outline of the picked square and the mark of a stone that can roll nowhere.
constexpr Rgb kMarkRed = 0xB00000;  // 3 : 1 at least against the panel and the squares

bool PlayBoard(const ScreenModel& screen) {
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) {
      const int x1 = SquareLeft(x), y1 = SquareTop(y);
      if (screen.Pixel(x1 + 26, y1 + 5) != kRightEdgeColour ||
          screen.Pixel(x1 + 5, y1 + 26) != kBottomEdgeColour ||
          screen.Pixel(x1 + 23, y1 + 1) != kFaceColour)
        return false;
      // The lamp spot is of one colour where the square's image never covers it.
      const std::uint8_t spot = screen.Pixel(x1, y1);
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < (dy < 2 ? 4 : 2); ++dx)
          if (screen.Pixel(x1 + dx, y1 + dy) != spot) return false;
    }
  }
  return true;
}

int SpotColour(const ScreenModel& screen, int x, int y) {
  return screen.Pixel(SquareLeft(x), SquareTop(y));
}

bool Lit(const ScreenModel& screen, int x, int y) {
  return screen.PaletteEntry(SpotColour(screen, x, y)) != kUnlitShade;
}

// The one square whose spot shows the red cursor lamp; false when there is none or more.
bool FindCursorLamp(const ScreenModel& screen, int& cursor_x, int& cursor_y) {
  int found = 0;
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) {
      if (SpotColour(screen, x, y) != kCursorLampColour) continue;
      cursor_x = x;
      cursor_y = y;
      ++found;
    }
  }
  return found == 1;
}

// The lamps the picked stone on (x, y) has lit, as ClearView keeps them.
std::uint16_t DirectionLamps(const ScreenModel& screen, int x, int y) {
  std::uint16_t lamps = 0;
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      const int tx = x + 2 * dx, ty = y + 2 * dy;
      if (tx < 0 || tx > 7 || ty < 0 || ty > 7) continue;
      if (SpotColour(screen, tx, ty) == kDirectionLampColour)
        lamps |= 1u << ((dx + 1) * 3 + (dy + 1));
    }
  }
  return lamps;
}

// Whether the message area (rows 2 to 8 from column 33, which the key help covers too) is blank,
// as it is all through play.
bool MessageAreaBlank(const ScreenModel& screen) {
  for (int row = 2; row <= 8; ++row)
    for (int column = 33; column <= kTextColumns; ++column)
      if (screen.Cell(row, column).code != ' ') return false;
  return true;
}

int DigitOf(std::string_view character) {
  if (character.size() != 1 || character[0] < '0' || character[0] > '9') return -1;
  return character[0] - '0';
}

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

void ClearView::Observe(const ScreenModel& screen) {
  int x = 0, y = 0;
  if (!PlayBoard(screen) || !FindCursorLamp(screen, x, y)) {
    mode_ = Mode::kNotPlay;
    return;
  }
  for (int bx = 0; bx < 8; ++bx) {
    for (int by = 0; by < 8; ++by) {
      const int centre = screen.Pixel(SquareLeft(bx) + 11, SquareTop(by) + 11);
      board_[bx][by] = centre == kStoneBrightColour ? kStone
                       : centre == kFaceColour      ? kOutside
                                                    : kHole;
    }
  }
  const bool moved = x != cursor_x_ || y != cursor_y_;
  cursor_x_ = x;
  cursor_y_ = y;
  if (!MessageAreaBlank(screen)) {
    // The key help, as the keys said; a dialog, a stage's end or the give-up replay otherwise.
    if (mode_ != Mode::kHelp) mode_ = Mode::kNotPlay;
    return;
  }
  const std::uint16_t lamps = DirectionLamps(screen, x, y);
  if (lamps != 0) {
    mode_ = Mode::kPicked;
    targets_ = lamps;
  } else if (mode_ != Mode::kPicked || targets_ != 0 || moved) {
    // A pick whose lamps are not there has ended (or was never made).
    mode_ = Mode::kCursor;
  }
}

void ClearView::Pick() {
  targets_ = 0;
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      const int tx = cursor_x_ + 2 * dx, ty = cursor_y_ + 2 * dy;
      if (Active(tx, ty) && board_[tx][ty] == kHole) targets_ |= 1u << ((dx + 1) * 3 + (dy + 1));
    }
  }
  mode_ = Mode::kPicked;
}

void ClearView::Roll(int dx, int dy) {
  Square& middle = board_[cursor_x_ + dx][cursor_y_ + dy];
  middle = middle == kStone ? kHole : kStone;
  board_[cursor_x_ + 2 * dx][cursor_y_ + 2 * dy] = kStone;
  board_[cursor_x_][cursor_y_] = kHole;
  mode_ = Mode::kCursor;
}

void ClearView::StepCursor(int digit) {
  if (digit == 4) --cursor_x_;
  if (digit == 6) ++cursor_x_;
  if (digit == 8) --cursor_y_;
  if (digit == 2) ++cursor_y_;
  // A step off the active square lands on (2, 2).
  if (!Active(cursor_x_, cursor_y_)) {
    cursor_x_ = 2;
    cursor_y_ = 2;
  }
}

void ClearView::KeyHandedOver(std::string_view character) {
  const int digit = DigitOf(character);
  switch (mode_) {
    case Mode::kNotPlay:
      return;
    case Mode::kHelp:
      // The key that closes the help is then read as a cursor key, but for H, Space and ESC.
      mode_ = Mode::kCursor;
      if (digit == 2 || digit == 4 || digit == 6 || digit == 8) StepCursor(digit);
      return;
    case Mode::kCursor:
      if (character == " ") {
        if (board_[cursor_x_][cursor_y_] == kStone) Pick();
      } else if (character == "\x1b") {
        mode_ = Mode::kHelp;
      } else if (character == "H" || character == "u" || character == "\x1a" || character == "r" ||
                 character == "\x19" || character == "R") {
        // Giving up, undo, redo and restart change the board: the next look tells how.
        mode_ = Mode::kNotPlay;
      } else if (digit == 2 || digit == 4 || digit == 6 || digit == 8) {
        StepCursor(digit);
      }
      return;
    case Mode::kPicked:
      if (character == " ") {
        mode_ = Mode::kCursor;
      } else if (digit >= 1 && digit <= 9) {
        const int dx = (digit - 1) % 3 - 1, dy = 1 - (digit - 1) / 3;
        if (targets_ & (1u << ((dx + 1) * 3 + (dy + 1)))) Roll(dx, dy);
      }
      return;
  }
}

void ClearView::PressHandedOver(int px, int py) {
  // The square under the press: each square's box with the half of the gap towards it.
  const int x = (px - 100) / 30, y = (py - 140) / 30;
  const bool on_square = px >= 100 && py >= 140 && Active(x, y);
  switch (mode_) {
    case Mode::kNotPlay:
      return;
    case Mode::kHelp:
      mode_ = Mode::kCursor;
      return;
    case Mode::kCursor:
      if (!on_square) return;
      cursor_x_ = x;
      cursor_y_ = y;
      if (board_[x][y] == kStone) Pick();
      return;
    case Mode::kPicked: {
      if (!on_square) return;
      if (x == cursor_x_ && y == cursor_y_) {
        mode_ = Mode::kCursor;
        return;
      }
      const int dx = x - cursor_x_, dy = y - cursor_y_;
      if (dx % 2 != 0 || dy % 2 != 0 || std::abs(dx) > 2 || std::abs(dy) > 2) return;
      if (targets_ & (1u << ((dx / 2 + 1) * 3 + (dy / 2 + 1)))) Roll(dx / 2, dy / 2);
      return;
    }
  }
}

void ClearView::Draw(const ScreenModel& screen, std::vector<Rgb>& picture) const {
  if (picture.size() < static_cast<std::size_t>(kScreenWidth) * kScreenHeight) return;
  if (PlayBoard(screen)) {
    int x = 0, y = 0;
    if (FindCursorLamp(screen, x, y)) {
      if (DirectionLamps(screen, x, y) != 0) {
        DrawOutline(picture, x, y);
      } else if (StuckPick() && x == cursor_x_ && y == cursor_y_) {
        DrawOutline(picture, x, y);
        DrawStuckMark(picture, x, y);
      }
    }
    for (int lx = 0; lx < 8; ++lx)
      for (int ly = 0; ly < 8; ++ly)
        if (Lit(screen, lx, ly))
          DrawLamp(picture, lx, ly, ShadeToRgb(screen.PaletteEntry(SpotColour(screen, lx, ly))));
  }
  DrawClearText(screen, picture);
}

}  // namespace morbane
