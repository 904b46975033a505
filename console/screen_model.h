// The screen in memory: the graphics plane, the palette and the text layer over them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morbane {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 400;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

// A stored rectangle of graphics pixels: its size and the colour number of each pixel, row by
// row. The caller owns it; the game keeps two (the stone and the hole).
struct ImageRecord {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// One character cell of the text layer. A full-width character takes two cells: the left one
// holds its two-byte code with half kLead, the right one the same code with half kTrail.
struct TextCell {
  enum Half : std::uint8_t { kSingle, kLead, kTrail };
  std::uint16_t code = ' ';  // single byte, or lead byte << 8 | trail byte
  std::uint8_t colour = 7;   // text colour 0..7
  Half half = kSingle;
};

// A rectangle of screen pixels: its top-left corner and its size; empty when either is 0.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  bool operator==(const ScreenRect&) const = default;
};

inline constexpr ScreenRect kWholeScreen{0, 0, kScreenWidth, kScreenHeight};

// The smallest rectangle that holds all of `parts` (empty when they all are).
ScreenRect BoundingBox(const std::vector<ScreenRect>& parts);

// 24-bit colour as shown on the monitor: 0xRRGGBB.
using Rgb = std::uint32_t;

// The default palette: colours 1..7 at level 15, 9..15 at level 10, 8 grey, 0 black.
std::array<std::uint16_t, 16> DefaultPalette();

// A 12-bit shade (&Hrgb) widened to 8 bits a channel, each 4-bit level becoming level x 17.
Rgb ShadeToRgb(std::uint16_t shade);

// The fixed text colours 0..7 (black, blue, green, cyan, red, magenta, yellow, white).
Rgb TextColourRgb(int colour);

// All drawing happens here; the backends only show the result. Arguments are expected in range:
// the console checks them before it calls in. Every visible change bumps Revision().
class ScreenModel {
 public:
  ScreenModel();

  // Graphics plane. Coordinates outside 640 x 400 are clipped.
  std::uint8_t Pixel(int x, int y) const { return plane_[y * kScreenWidth + x]; }
  void ClearGraphics();  // every pixel to colour 0
  void DrawLine(int x1, int y1, int x2, int y2, int colour);
  void FillBox(int x1, int y1, int x2, int y2, int colour);  // both corners included
  // The outline of a circle; the centre becomes the current graphics point.
  void DrawCircle(int cx, int cy, float radius, int colour);
  // Flood fill from (x, y) over every pixel reachable without crossing the border colour.
  void FillArea(int x, int y, int fill, int border);
  int GraphicsX() const { return point_x_; }
  int GraphicsY() const { return point_y_; }
  void StoreImage(int x1, int y1, int x2, int y2, ImageRecord& image) const;
  void PutImage(int x, int y, const ImageRecord& image);  // replaces the pixels beneath

  // Palette: 16 entries of 12-bit shades.
  std::uint16_t PaletteEntry(int colour) const { return palette_[colour]; }
  void SetPaletteEntry(int colour, std::uint16_t shade);
  void ResetPalette();

  // Text layer.
  const TextCell& Cell(int row, int column) const;  // row 1..25, column 1..80
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  int WindowTop() const { return window_top_; }
  int WindowBottom() const { return window_bottom_; }
  void SetTextColour(int colour) { text_colour_ = colour; }
  void PlaceCursor(int row, int column);
  void SetTextWindow(int top, int bottom);  // the cursor goes to (top, 1)
  void ClearText();                         // every cell a space, cursor to (window top, 1)
  // Writes Shift-JIS text at the cursor in the current colour and moves the cursor past it.
  // Past column 80 the text goes on at column 1 of the next row.
  void WriteText(std::string_view sjis);
  // Column 1 of the next row; on the bottom row of the window the window scrolls up one row.
  void NewLine();
  // Removes the character just before the cursor (line editing): the cursor steps back over it
  // and its cells become spaces.
  void EraseBack();

  // The screen as the player sees it: text strokes in their colour over the graphics shown
  // through the palette. `out` receives 640 x 400 pixels, row by row.
  void Compose(std::vector<Rgb>& out) const;
  // The same for the pixels of `area` alone; the rest of `out`, which holds 640 x 400 pixels,
  // is left as it is.
  void Compose(std::vector<Rgb>& out, const ScreenRect& area) const;
  // The text layer as 25 lines of UTF-8, trailing spaces removed, a full-width character once.
  std::string TextAsUtf8() const;

  std::uint64_t Revision() const { return revision_; }

  // The part of the screen that may look different since the last call (a rectangle that holds
  // every changed pixel, empty when none changed), for a backend that shows only what changed.
  // The record starts again empty.
  ScreenRect TakeChanged();
  // The same, and in `parts` rectangles inside it that together hold every changed pixel (none
  // when none changed). Where a shade changed they are the bands of rows that hold pixels of its
  // colour, far fewer pixels than the box when those lie in rows apart (the lamps of the
  // completion flash); otherwise, or when the parts would come to nearly the box, the box alone.
  ScreenRect TakeChanged(std::vector<ScreenRect>& parts);

 private:
  void Changed(int x1, int y1, int x2, int y2);       // both corners included; clipped
  void PlaneChanged(int x1, int y1, int x2, int y2);  // the graphics plane
  void ChangedCells(int row, int first_column, int last_column);
  void Plot(int x, int y, int colour) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
      plane_[y * kScreenWidth + x] = static_cast<std::uint8_t>(colour);
  }
  TextCell& MutableCell(int row, int column);
  void PutCell(std::uint16_t code, TextCell::Half half);
  void ScrollWindow();

  std::vector<std::uint8_t> plane_;
  std::array<std::uint16_t, 16> palette_;
  std::vector<TextCell> cells_;
  int point_x_ = 0, point_y_ = 0;
  int cursor_row_ = 1, cursor_column_ = 1;
  int text_colour_ = 7;
  int window_top_ = 1, window_bottom_ = kTextRows;
  std::uint64_t revision_ = 0;
  // What changed since TakeChanged: a box of pixels (empty while x1 > x2) and the colours
  // whose shade changed.
  int changed_x1_ = 0, changed_y1_ = 0, changed_x2_ = kScreenWidth - 1,
      changed_y2_ = kScreenHeight - 1;
  std::uint16_t changed_shades_ = 0;
  // Where the pixels of each colour lie, while the plane is as it was when they were found: bands
  // of rows that hold pixels of the colour, each the box around its pixels there (both corners
  // included), top to bottom; bands close together are merged so that a colour has at most
  // kMostBands.
  struct ColourBox {
    int x1 = kScreenWidth, y1 = kScreenHeight, x2 = -1, y2 = -1;
  };
  static constexpr std::size_t kMostBands = 12;
  void FindColourBands();
  std::array<std::vector<ColourBox>, 16> colour_bands_{};
  bool colour_bands_valid_ = false;
};

}  // namespace morbane
