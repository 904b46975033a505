// The screen in memory: drawing, the palette, the text layer and the composed picture.
#include "console/screen_model.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "console/font.h"
#include "console/sjis.h"

namespace morbane {

// Keeps a 640 x 400 plane of colour numbers, a palette of 16 shades and a grid of text cells, and
// turns the three into RGB pixels on demand. Drawing and text methods change these stores, widen a
// box of changed pixels through Changed and bump the revision; a palette change leaves the plane
// alone and marks the colour in a bit mask. Compose only reads the stores, laying text over
// graphics. TakeChanged reports the box and the marked colours as rectangles and empties both
// records, so a second call with no change between gives an empty result.
std::array<std::uint16_t, 16> DefaultPalette() {
  std::array<std::uint16_t, 16> palette{};
  for (int colour = 1; colour < 16; ++colour) {
    if (colour == 8) {
      palette[8] = 0x777;
      continue;
    }
    // The three low bits choose the channels and the fourth only the level: 6 gives 0xFF0, and 14,
    // with the same low bits, gives 0xAA0. Number 8 has no low bit set and would come out black,
    // hence its own case above.
    const std::uint16_t level = colour < 8 ? 15 : 10;
    std::uint16_t shade = 0;
    if (colour & 1) shade |= level;       // blue
    if (colour & 2) shade |= level << 4;  // green
    if (colour & 4) shade |= level << 8;  // red
    palette[colour] = shade;
  }
  return palette;
}

Rgb ShadeToRgb(std::uint16_t shade) {
  // A factor of 17 repeats the 4-bit level in both halves of the byte, so 7 becomes 0x77 and 15
  // reaches the full 0xFF.
  const Rgb r = ((shade >> 8) & 0xF) * 17;
  const Rgb g = ((shade >> 4) & 0xF) * 17;
  const Rgb b = (shade & 0xF) * 17;
  return r << 16 | g << 8 | b;
}

Rgb TextColourRgb(int colour) {
  Rgb rgb = 0;
  if (colour & 1) rgb |= 0x0000FF;
  if (colour & 2) rgb |= 0x00FF00;
  if (colour & 4) rgb |= 0xFF0000;
  return rgb;
}

ScreenRect BoundingBox(const std::vector<ScreenRect>& parts) {
  // The box starts inside out, so the first part on the screen sets all four edges; if none comes,
  // x1 stays above x2 and the result is empty.
  int x1 = kScreenWidth, y1 = kScreenHeight, x2 = 0, y2 = 0;
  for (const ScreenRect& part : parts) {
    if (part.Empty()) continue;
    x1 = std::min(x1, part.x);
    y1 = std::min(y1, part.y);
    x2 = std::max(x2, part.x + part.w);
    y2 = std::max(y2, part.y + part.h);
  }
  return x1 < x2 && y1 < y2 ? ScreenRect{x1, y1, x2 - x1, y2 - y1} : ScreenRect{};
}

ScreenModel::ScreenModel()
    : plane_(kScreenWidth * kScreenHeight, 0),
      palette_(DefaultPalette()),
      cells_(kTextColumns * kTextRows) {}

// Corners may come in either order and lie off the screen; a rectangle wholly outside leaves the
// record as it was. There is one box only, so two dots in opposite corners report the whole
// screen.
void ScreenModel::Changed(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  y2 = std::min(y2, kScreenHeight - 1);
  if (x1 > x2 || y1 > y2) return;
  // An empty record has x1 above x2 and stale y values, so the new box replaces it instead of
  // being merged.
  if (changed_x1_ > changed_x2_) {
    changed_x1_ = x1;
    changed_y1_ = y1;
    changed_x2_ = x2;
    changed_y2_ = y2;
    return;
  }
  changed_x1_ = std::min(changed_x1_, x1);
  changed_y1_ = std::min(changed_y1_, y1);
  changed_x2_ = std::max(changed_x2_, x2);
  changed_y2_ = std::max(changed_y2_, y2);
}

void ScreenModel::ChangedCells(int row, int first_column, int last_column) {
  // Cells count from 1 and pixels from 0: row 2, columns 3 to 4 cover x 16 to 31 and y 16 to 31.
  Changed((first_column - 1) * kCellWidth, (row - 1) * kCellHeight, last_column * kCellWidth - 1,
          row * kCellHeight - 1);
}

// A write to plane_ has to be reported here rather than to Changed alone, since this also drops
// the cached colour bands. With stale bands a later shade change would miss newly drawn pixels.
void ScreenModel::PlaneChanged(int x1, int y1, int x2, int y2) {
  Changed(x1, y1, x2, y2);
  colour_bands_valid_ = false;
}

// One pass over the plane finds the extent of each colour in each row, consecutive rows join into
// a band, and the nearest bands are then merged down to the limit. A band may cover pixels of
// other colours but leaves out none of its own.
void ScreenModel::FindColourBands() {
  for (std::vector<ColourBox>& bands : colour_bands_) bands.clear();
  for (int y = 0; y < kScreenHeight; ++y) {
    std::array<ColourBox, 16> row{};  // the pixels of each colour in this row, from x1 to x2
    const std::uint8_t* line = &plane_[y * kScreenWidth];
    for (int x = 0; x < kScreenWidth;) {
      const int colour = line[x] & 15;
      const int first = x;
      while (x < kScreenWidth && (line[x] & 15) == colour) ++x;
      row[colour].x1 = std::min(row[colour].x1, first);
      row[colour].x2 = std::max(row[colour].x2, x - 1);
    }
    for (int colour = 0; colour < 16; ++colour) {
      if (row[colour].x1 > row[colour].x2) continue;
      std::vector<ColourBox>& bands = colour_bands_[colour];
      // Rows come top to bottom, so only the last band can touch this one: a band ending on row 9
      // grows at row 10, while at row 12 a new one starts.
      if (bands.empty() || bands.back().y2 != y - 1) {
        bands.push_back({row[colour].x1, y, row[colour].x2, y});
        continue;
      }
      ColourBox& band = bands.back();
      band.x1 = std::min(band.x1, row[colour].x1);
      band.x2 = std::max(band.x2, row[colour].x2);
      band.y2 = y;
    }
  }
  for (std::vector<ColourBox>& bands : colour_bands_) {
    // The two bands with the fewest rows between them become one, until few enough are left.
    while (bands.size() > kMostBands) {
      // Bands at rows 0-5, 8-9 and 20-30 lie 3 and 11 apart, so the first two become rows 0-9. On
      // a tie the upper pair is merged.
      std::size_t closest = 0;
      for (std::size_t i = 1; i + 1 < bands.size(); ++i)
        if (bands[i + 1].y1 - bands[i].y2 < bands[closest + 1].y1 - bands[closest].y2) closest = i;
      ColourBox& band = bands[closest];
      const ColourBox& next = bands[closest + 1];
      // The merged box is built before the erase, because next refers to the element that goes.
      band = {std::min(band.x1, next.x1), band.y1, std::max(band.x2, next.x2), next.y2};
      bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(closest) + 1);
    }
  }
  colour_bands_valid_ = true;
}

ScreenRect ScreenModel::TakeChanged() {
  std::vector<ScreenRect> parts;
  return TakeChanged(parts);
}

// The drawn box comes first, then the bands of each colour whose shade changed; a colour with no
// pixel on the plane adds nothing. The first call reports the whole screen, as the box starts out
// covering it.
ScreenRect ScreenModel::TakeChanged(std::vector<ScreenRect>& parts) {
  parts.clear();
  if (changed_x1_ <= changed_x2_)
    parts.push_back(
        {changed_x1_, changed_y1_, changed_x2_ - changed_x1_ + 1, changed_y2_ - changed_y1_ + 1});
  changed_x1_ = 1;
  changed_x2_ = 0;
  // A changed shade changes every pixel of its colour, wherever they are: the bands of rows that
  // hold them, found once for as long as the graphics stay as they are (the completion flash
  // changes only shades).
  if (changed_shades_ != 0) {
    if (!colour_bands_valid_) FindColourBands();
    for (int colour = 0; colour < 16; ++colour) {
      if ((changed_shades_ >> colour & 1) == 0) continue;
      for (const ColourBox& band : colour_bands_[colour])
        parts.push_back({band.x1, band.y1, band.x2 - band.x1 + 1, band.y2 - band.y1 + 1});
    }
    changed_shades_ = 0;
  }
  const ScreenRect box = BoundingBox(parts);
  // Parts that come to most of their box cost more than the box alone.
  long long pixels = 0;
  // Overlaps count twice, which only makes the single box more likely. The limit is three
  // quarters: two bands of 640 x 100 at the top and bottom of the screen come to 128000 of 256000
  // pixels and stay apart.
  for (const ScreenRect& part : parts) pixels += static_cast<long long>(part.w) * part.h;
  if (parts.size() > 1 && pixels * 4 >= static_cast<long long>(box.w) * box.h * 3)
    parts.assign(1, box);
  return box;
}

void ScreenModel::ClearGraphics() {
  std::fill(plane_.begin(), plane_.end(), 0);
  PlaneChanged(0, 0, kScreenWidth - 1, kScreenHeight - 1);
  ++revision_;
}

void ScreenModel::DrawLine(int x1, int y1, int x2, int y2, int colour) {
  // Bresenham, both end points included.
  const int start_x = x1, start_y = y1;
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  // With dy negative, err combines the error of both axes, and both tests can pass for a diagonal
  // step. From (0, 0) to (3, 1) it starts at 2 and the line passes (1, 0) and (2, 1).
  int err = dx + dy;
  for (;;) {
    Plot(x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
  // The loop has walked x1 and y1 to the end point, so the saved start is needed to cover the
  // whole line.
  PlaneChanged(start_x, start_y, x2, y2);
  point_x_ = x2;
  point_y_ = y2;
  ++revision_;
}

void ScreenModel::FillBox(int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  y2 = std::min(y2, kScreenHeight - 1);
  for (int y = y1; y <= y2; ++y)
    std::fill(plane_.begin() + y * kScreenWidth + x1, plane_.begin() + y * kScreenWidth + x2 + 1,
              static_cast<std::uint8_t>(colour));
  PlaneChanged(x1, y1, x2, y2);
  point_x_ = x2;
  point_y_ = y2;
  ++revision_;
}

void ScreenModel::DrawCircle(int cx, int cy, float radius, int colour) {
  // Midpoint circle: a closed outline that a four-way flood fill from the centre cannot leave.
  const int r = static_cast<int>(std::lround(radius));
  // Only the eighth from (r, 0) to the diagonal is computed; the other seven are mirrored. While
  // err is below zero x stays, otherwise it moves in by one: radius 3 gives (3, 0), (3, 1), (2,
  // 2).
  int x = r, y = 0, err = 1 - r;
  while (x >= y) {
    Plot(cx + x, cy + y, colour);
    Plot(cx + y, cy + x, colour);
    Plot(cx - y, cy + x, colour);
    Plot(cx - x, cy + y, colour);
    Plot(cx - x, cy - y, colour);
    Plot(cx - y, cy - x, colour);
    Plot(cx + y, cy - x, colour);
    Plot(cx + x, cy - y, colour);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
  PlaneChanged(cx - r, cy - r, cx + r, cy + r);
  point_x_ = cx;
  point_y_ = cy;
  ++revision_;
}

// A popped pixel is widened left and right into a run, the run is painted, and the open stretches
// above and below it are pushed. The current point moves even when the start is off the screen; a
// start on the border colour paints nothing.
void ScreenModel::FillArea(int x, int y, int fill, int border) {
  point_x_ = x;
  point_y_ = y;
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  // Scanline fill over four-way neighbours; `seen` keeps it finite when the fill colour is not
  // the border colour and the area already holds the fill colour.
  std::vector<bool> seen(plane_.size(), false);
  auto open = [&](int px, int py) {
    const int i = py * kScreenWidth + px;
    return !seen[i] && plane_[i] != border;
  };
  std::vector<std::pair<int, int>> stack{{x, y}};
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    // A stretch can be pushed from several runs before it is painted, so the test is repeated
    // here.
    if (!open(sx, sy)) continue;
    int left = sx, right = sx;
    while (left > 0 && open(left - 1, sy)) --left;
    while (right < kScreenWidth - 1 && open(right + 1, sy)) ++right;
    for (int px = left; px <= right; ++px) {
      seen[sy * kScreenWidth + px] = true;
      plane_[sy * kScreenWidth + px] = static_cast<std::uint8_t>(fill);
    }
    PlaneChanged(left, sy, right, sy);
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= kScreenHeight) continue;
      bool in_run = false;
      // Only the leftmost pixel of each open stretch is pushed; the widening after the pop finds
      // the rest, even beyond left and right.
      for (int px = left; px <= right; ++px) {
        const bool o = open(px, ny);
        if (o && !in_run) stack.emplace_back(px, ny);
        in_run = o;
      }
    }
  }
  ++revision_;
}

// The record keeps the full size asked for. Pixels beyond the screen are stored as colour 0, so
// the others keep their offsets from the top-left corner.
void ScreenModel::StoreImage(int x1, int y1, int x2, int y2, ImageRecord& image) const {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  image.width = x2 - x1 + 1;
  image.height = y2 - y1 + 1;
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
        image.pixels[(y - y1) * image.width + (x - x1)] = plane_[y * kScreenWidth + x];
}

void ScreenModel::PutImage(int x, int y, const ImageRecord& image) {
  for (int iy = 0; iy < image.height; ++iy)
    for (int ix = 0; ix < image.width; ++ix)
      Plot(x + ix, y + iy, image.pixels[iy * image.width + ix]);
  PlaneChanged(x, y, x + image.width - 1, y + image.height - 1);
  point_x_ = x;
  point_y_ = y;
  ++revision_;
}

void ScreenModel::SetPaletteEntry(int colour, std::uint16_t shade) {
  // Setting the shade a colour already has leaves the revision alone and so causes no redraw. The
  // upper four bits of shade are ignored.
  if (palette_[colour] == (shade & 0xFFF)) return;
  palette_[colour] = shade & 0xFFF;
  changed_shades_ |= static_cast<std::uint16_t>(1 << colour);
  ++revision_;
}

void ScreenModel::ResetPalette() {
  const std::array<std::uint16_t, 16> palette = DefaultPalette();
  // The comparison must come before palette_ is overwritten, or no colour would be marked.
  for (int colour = 0; colour < 16; ++colour)
    if (palette_[colour] != palette[colour])
      changed_shades_ |= static_cast<std::uint16_t>(1 << colour);
  palette_ = palette;
  ++revision_;
}

const TextCell& ScreenModel::Cell(int row, int column) const {
  // There is no range check here. (2, 1) is index 80, right after (1, 80).
  return cells_[(row - 1) * kTextColumns + (column - 1)];
}

TextCell& ScreenModel::MutableCell(int row, int column) {
  return cells_[(row - 1) * kTextColumns + (column - 1)];
}

// The revision stays, since Compose draws no cursor.
void ScreenModel::PlaceCursor(int row, int column) {
  cursor_row_ = row;
  cursor_column_ = column;
}

void ScreenModel::SetTextWindow(int top, int bottom) {
  window_top_ = top;
  window_bottom_ = bottom;
  PlaceCursor(top, 1);
}

void ScreenModel::ClearText() {
  // All rows are cleared, not just those of the window, and to colour 7 whatever the current text
  // colour.
  std::fill(cells_.begin(), cells_.end(), TextCell{});
  PlaceCursor(window_top_, 1);
  Changed(0, 0, kScreenWidth - 1, kScreenHeight - 1);
  ++revision_;
}

// Does no wrapping: the cursor must be in columns 1 to 80 on entry, which WriteText sees to, and
// is left at 81 after column 80.
void ScreenModel::PutCell(std::uint16_t code, TextCell::Half half) {
  // Writing over one half of a full-width character blanks its other half.
  TextCell& cell = MutableCell(cursor_row_, cursor_column_);
  // With a full-width character in columns 5 and 6, a single one written at 5 blanks 6, and one
  // written at 6 blanks 5. A lead over a lead blanks nothing, as the trail that follows replaces
  // the other cell.
  if (cell.half == TextCell::kLead && half != TextCell::kLead && cursor_column_ < kTextColumns)
    MutableCell(cursor_row_, cursor_column_ + 1) = TextCell{' ', cell.colour, TextCell::kSingle};
  if (cell.half == TextCell::kTrail && half != TextCell::kTrail && cursor_column_ > 1)
    MutableCell(cursor_row_, cursor_column_ - 1) = TextCell{' ', cell.colour, TextCell::kSingle};
  const TextCell written{code, static_cast<std::uint8_t>(text_colour_), half};
  // The clock line is printed on every poll of play; only a real change counts as one, so an
  // idle game does not redraw the window.
  if (cell.code != written.code || cell.colour != written.colour || cell.half != written.half) {
    cell = written;
    // With the other half of a full-width character it may have blanked.
    ChangedCells(cursor_row_, std::max(cursor_column_ - 1, 1),
                 std::min(cursor_column_ + 1, kTextColumns));
    ++revision_;
  }
  ++cursor_column_;
}

void ScreenModel::WriteText(std::string_view sjis) {
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    const auto byte = static_cast<unsigned char>(sjis[i]);
    // A lead byte with nothing after it is written as a single cell. A full-width character is not
    // split between rows: at column 80 it moves to the next row.
    const bool two = IsSjisLeadByte(byte) && i + 1 < sjis.size();
    // The cursor rests past column 80 until the next character sends it to the next row.
    if (cursor_column_ > kTextColumns || (two && cursor_column_ == kTextColumns)) NewLine();
    if (two) {
      const auto code =
          static_cast<std::uint16_t>(byte << 8 | static_cast<unsigned char>(sjis[++i]));
      PutCell(code, TextCell::kLead);
      PutCell(code, TextCell::kTrail);
    } else {
      PutCell(byte, TextCell::kSingle);
    }
  }
}

void ScreenModel::ScrollWindow() {
  // Copying from the top down reads each row before it is overwritten; the reverse order would
  // repeat the bottom row through the window.
  for (int row = window_top_; row < window_bottom_; ++row)
    for (int column = 1; column <= kTextColumns; ++column)
      MutableCell(row, column) = Cell(row + 1, column);
  for (int column = 1; column <= kTextColumns; ++column)
    MutableCell(window_bottom_, column) = TextCell{};
  Changed(0, (window_top_ - 1) * kCellHeight, kScreenWidth - 1, window_bottom_ * kCellHeight - 1);
  ++revision_;
}

void ScreenModel::NewLine() {
  cursor_column_ = 1;
  if (cursor_row_ >= window_bottom_)
    ScrollWindow();
  else
    ++cursor_row_;
}

// Stays within one row. With the cursor at 5 and a trail half in column 4, columns 3 and 4 are
// blanked and the cursor goes to 3.
void ScreenModel::EraseBack() {
  if (cursor_column_ <= 1) return;
  const int column = std::min(cursor_column_ - 1, kTextColumns);
  const bool full = Cell(cursor_row_, column).half == TextCell::kTrail && column > 1;
  const int first = full ? column - 1 : column;
  for (int c = first; c <= column; ++c)
    MutableCell(cursor_row_, c) = TextCell{' ', static_cast<std::uint8_t>(text_colour_)};
  ChangedCells(cursor_row_, first, column);
  cursor_column_ = first;
  ++revision_;
}

void ScreenModel::Compose(std::vector<Rgb>& out) const {
  out.resize(plane_.size());
  Compose(out, kWholeScreen);
}

// The graphics are repainted before the text is laid on top, which also removes the strokes of
// text that has gone. Nothing happens when the clipped area is empty or `out` is too small.
void ScreenModel::Compose(std::vector<Rgb>& out, const ScreenRect& area) const {
  const int x1 = std::max(area.x, 0), y1 = std::max(area.y, 0);
  const int x2 = std::min(area.x + area.w, kScreenWidth),
            y2 = std::min(area.y + area.h, kScreenHeight);
  if (x1 >= x2 || y1 >= y2 || out.size() < plane_.size()) return;
  std::array<Rgb, 16> shades;
  for (int i = 0; i < 16; ++i) shades[i] = ShadeToRgb(palette_[i]);
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x)
      out[y * kScreenWidth + x] = shades[plane_[y * kScreenWidth + x] & 15];

  // Cells only partly inside the area count too, and x2 and y2 are exclusive, hence the - 1: x
  // from 10 up to 20 touches columns 2 and 3.
  const int first_row = y1 / kCellHeight + 1, last_row = (y2 - 1) / kCellHeight + 1;
  const int first_column = x1 / kCellWidth + 1, last_column = (x2 - 1) / kCellWidth + 1;
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = first_column; column <= last_column; ++column) {
      const TextCell& cell = Cell(row, column);
      if (cell.code == ' ' && cell.half == TextCell::kSingle) continue;
      const Glyph glyph = GlyphFor(cell.code);
      const Rgb ink = TextColourRgb(cell.colour);
      const int x0 = (column - 1) * kCellWidth, y0 = (row - 1) * kCellHeight;
      // The limits cut the glyph to the area: column 2 starts at x 8, so an area from x 10 begins
      // at gx 2.
      for (int gy = std::max(0, y1 - y0); gy < std::min(kCellHeight, y2 - y0); ++gy) {
        std::uint8_t bits;
        // A full-width glyph has two bytes a row, left half first, so the trail cell takes the
        // second.
        if (!glyph.full_width)
          bits = glyph.rows[gy];
        else
          bits = glyph.rows[gy * 2 + (cell.half == TextCell::kTrail ? 1 : 0)];
        if (!bits) continue;
        Rgb* line = &out[(y0 + gy) * kScreenWidth + x0];
        for (int gx = std::max(0, x1 - x0); gx < std::min(kCellWidth, x2 - x0); ++gx)
          if (bits & (0x80 >> gx)) line[gx] = ink;
      }
    }
  }
}

std::string ScreenModel::TextAsUtf8() const {
  std::string text;
  for (int row = 1; row <= kTextRows; ++row) {
    std::string sjis;
    for (int column = 1; column <= kTextColumns; ++column) {
      const TextCell& cell = Cell(row, column);
      // The lead cell supplies both bytes, so taking the trail cell too would double the
      // character.
      if (cell.half == TextCell::kTrail) continue;
      if (cell.half == TextCell::kLead) sjis.push_back(static_cast<char>(cell.code >> 8));
      sjis.push_back(static_cast<char>(cell.code & 0xFF));
    }
    // A blank row still adds its newline, so line n of the result is row n of the screen.
    std::string line = Utf8FromSjis(sjis);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace morbane
