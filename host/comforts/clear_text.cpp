// The clear view's text: every character drawn in a colour that stands out against what lies
// under it in its cell.
#include "host/comforts/clear_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "console/font.h"

namespace morbane {
namespace {

// Text colours: each of the eight moves, when it must, along a line towards a dark shade of its
// own hue, or towards white.
constexpr std::array<Rgb, 8> kDarkShades = {
    0x000000,  // black
    0x000048,  // blue: navy
    0x002400,  // green: forest
    0x002828,  // cyan: teal
    0x480000,  // red: maroon
    0x380038,  // magenta: plum
    0x3C2000,  // yellow: dark gold
    0x101018,  // white: near black
};

// An 8-bit sRGB channel as linear light, worked out once for all 256 levels.
double Linear(unsigned channel) {
  static const std::array<double, 256> kTable = [] {
    std::array<double, 256> table{};
    for (int level = 0; level < 256; ++level) {
      const double c = level / 255.0;
      table[level] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return table;
  }();
  return kTable[channel & 0xFF];
}

Rgb Mix(Rgb from, Rgb to, double t) {
  Rgb mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
    mixed |= static_cast<Rgb>(std::lround(a + (b - a) * t)) << shift;
  }
  return mixed;
}

// A little above the floor, so that no rounding anywhere takes a colour under it. A colour that
// has to move at all moves on to a stronger contrast where it can: a little for a hue, which
// shows only while the shade is not too dark, and on to 7 : 1 for black and white, which have
// none to lose.
constexpr double kInkFloor = kClearTextContrast + 0.05;
constexpr double kInkMovedHue = 5.0;
constexpr double kInkMovedGrey = 7.0;

double WorstContrast(Rgb ink, const std::vector<Rgb>& backs) {
  double worst = 21.0;
  for (const Rgb back : backs) worst = std::min(worst, ContrastRatio(ink, back));
  return worst;
}

// The first colour on the way from `own` towards its dark shade or towards white that reaches
// `target` against every one of `backs`.
bool MoveInk(Rgb own, Rgb dark, const std::vector<Rgb>& backs, double target, Rgb& ink) {
  constexpr int kSteps = 64;
  for (int step = 1; step <= kSteps; ++step) {
    const double t = static_cast<double>(step) / kSteps;
    for (const Rgb towards : {dark, Rgb{0xFFFFFF}}) {
      const Rgb mixed = Mix(own, towards, t);
      if (WorstContrast(mixed, backs) >= target) {
        ink = mixed;
        return true;
      }
    }
  }
  return false;
}

// The colour nearest text colour `colour` that stands out against every one of `backs`; false
// when none does.
bool ChooseInk(int colour, const std::vector<Rgb>& backs, Rgb& ink) {
  const Rgb own = TextColourRgb(colour);
  if (WorstContrast(own, backs) >= kInkFloor) {
    ink = own;
    return true;
  }
  const Rgb dark = kDarkShades[colour & 7];
  const double moved = (colour & 7) == 0 || (colour & 7) == 7 ? kInkMovedGrey : kInkMovedHue;
  if (MoveInk(own, dark, backs, moved, ink) || MoveInk(own, dark, backs, kInkFloor, ink))
    return true;
  for (const Rgb extreme : {Rgb{0x000000}, Rgb{0xFFFFFF}}) {
    if (WorstContrast(extreme, backs) >= kInkFloor) {
      ink = extreme;
      return true;
    }
  }
  return false;
}

// The glyph row bits of a cell: bit 7 the leftmost pixel.
std::uint8_t GlyphBits(const TextCell& cell, const Glyph& glyph, int row) {
  if (!glyph.full_width) return glyph.rows[row];
  return glyph.rows[row * 2 + (cell.half == TextCell::kTrail ? 1 : 0)];
}

// The colours under a character in one cell, with how many of its pixels show each, sorted.
struct Ground {
  std::array<Rgb, kCellWidth * kCellHeight> colours;
  std::array<int, kCellWidth * kCellHeight> counts;
  int size = 0;

  void Add(Rgb colour) {
    for (int i = 0; i < size; ++i) {
      if (colours[i] == colour) {
        ++counts[i];
        return;
      }
    }
    colours[size] = colour;
    counts[size++] = 1;
  }
  std::vector<Rgb> Sorted() const {
    std::vector<Rgb> sorted(colours.begin(), colours.begin() + size);
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }
  Rgb Most() const {
    return colours[static_cast<std::size_t>(
        std::max_element(counts.begin(), counts.begin() + size) - counts.begin())];
  }
};

// The inks chosen for one picture, by text colour and ground: a screen has only a few of each,
// and the cells of a line of text mostly share both.
class InkChoices {
 public:
  bool Choose(int colour, const Ground& ground, Rgb& ink) {
    for (const Choice& known : known_) {
      if (known.colour == colour && Same(known.backs, ground)) {
        ink = known.ink;
        return known.found;
      }
    }
    const std::vector<Rgb> backs = ground.Sorted();
    Choice choice{colour, backs, 0, false};
    choice.found = ChooseInk(colour, backs, choice.ink);
    known_.push_back(std::move(choice));
    ink = known_.back().ink;
    return known_.back().found;
  }

 private:
  struct Choice {
    int colour;
    std::vector<Rgb> backs;
    Rgb ink;
    bool found;
  };
  static bool Same(const std::vector<Rgb>& sorted, const Ground& ground) {
    if (sorted.size() != static_cast<std::size_t>(ground.size)) return false;
    for (int i = 0; i < ground.size; ++i)
      if (!std::binary_search(sorted.begin(), sorted.end(), ground.colours[i])) return false;
    return true;
  }

  std::vector<Choice> known_;
};

void RecolourCell(const ScreenModel& screen, int row, int column, InkChoices& inks,
                  std::vector<Rgb>& picture) {
  const TextCell& cell = screen.Cell(row, column);
  const Glyph glyph = GlyphFor(cell.code);
  Rgb* const corner =
      &picture[((row - 1) * kCellHeight) * kScreenWidth + (column - 1) * kCellWidth];
  std::array<std::uint8_t, kCellHeight> bits;
  bool any_ink = false;
  Ground ground;
  for (int gy = 0; gy < kCellHeight; ++gy) {
    bits[gy] = GlyphBits(cell, glyph, gy);
    any_ink = any_ink || bits[gy] != 0;
    for (int gx = 0; gx < kCellWidth; ++gx)
      if (!(bits[gy] & (0x80 >> gx))) ground.Add(corner[gy * kScreenWidth + gx]);
  }
  if (!any_ink) return;
  Rgb ink = 0;
  if (!inks.Choose(cell.colour, ground, ink)) {
    // No colour stands out against all of a mixed ground: the cell takes the colour most of it
    // has, under the whole character.
    const Rgb most = ground.Most();
    for (int gy = 0; gy < kCellHeight; ++gy)
      for (int gx = 0; gx < kCellWidth; ++gx)
        if (!(bits[gy] & (0x80 >> gx))) corner[gy * kScreenWidth + gx] = most;
    ground = Ground{};
    ground.Add(most);
    inks.Choose(cell.colour, ground, ink);
  }
  for (int gy = 0; gy < kCellHeight; ++gy)
    for (int gx = 0; gx < kCellWidth; ++gx)
      if (bits[gy] & (0x80 >> gx)) corner[gy * kScreenWidth + gx] = ink;
}

}  // namespace

double RelativeLuminance(Rgb colour) {
  return 0.2126 * Linear((colour >> 16) & 0xFF) + 0.7152 * Linear((colour >> 8) & 0xFF) +
         0.0722 * Linear(colour & 0xFF);
}

double ContrastRatio(Rgb a, Rgb b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void DrawClearText(const ScreenModel& screen, std::vector<Rgb>& picture) {
  InkChoices inks;
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      const TextCell& cell = screen.Cell(row, column);
      if (cell.code == ' ' && cell.half == TextCell::kSingle) continue;
      RecolourCell(screen, row, column, inks, picture);
    }
  }
}

}  // namespace morbane
