// The panel of the comfort keys: its lines from the key table, drawn as one of the game's panels.
#include "host/comforts/key_panel.h"

#include <algorithm>
#include <string_view>

#include "console/font.h"
#include "host/base/picture.h"

namespace morbane {
namespace {

// The play screen's panel colours (its face, the edge down the right, the edge along the bottom)
// and the text layer's blue, red and white.
const Rgb kFace = ShadeToRgb(0xBBD);
const Rgb kRightEdge = ShadeToRgb(0x999);
const Rgb kBottomEdge = ShadeToRgb(0x444);
const Rgb kBlue = TextColourRgb(1);
const Rgb kRed = TextColourRgb(4);
const Rgb kWhite = TextColourRgb(7);
// The clear view's inks, each at 4.5 : 1 at least on the face (white turns near black).
constexpr Rgb kStrongBlue = 0x0000A0;
constexpr Rgb kStrongRed = 0x900000;
constexpr Rgb kStrongWhite = 0x202020;

constexpr int kCell = 8;     // a half-width character's width
constexpr int kLine = 16;    // a text row's height
constexpr int kEdge = 3;     // the panel's edges, as the play screen's panels have them
constexpr int kMargin = 16;  // from the edge of the face to the text
constexpr int kKeyColumns = 21;
constexpr int kWhatColumns = 44;
constexpr int kWidth = 2 * kMargin + (kKeyColumns + kWhatColumns) * kCell + kEdge;

constexpr std::string_view kHeading = "Keys besides the game's own";
constexpr std::string_view kHelpLine = "ESC in play: the game's key help";
constexpr std::string_view kClosing = "Any key closes this panel.";
constexpr std::string_view kWindowNote = "* in the window only";

// Half-width text of the game's font with its top-left corner on (x, y), ink only.
void Print(std::vector<Rgb>& picture, int x, int y, std::string_view text, Rgb ink) {
  for (const char c : text) {
    const Glyph glyph = GlyphFor(static_cast<unsigned char>(c));
    for (int row = 0; row < kLine; ++row) {
      const std::uint8_t bits = glyph.rows[row];
      for (int bit = 0; bit < kCell; ++bit) {
        const int px = x + bit, py = y + row;
        if ((bits & (0x80 >> bit)) != 0 && px >= 0 && px < kScreenWidth && py >= 0 &&
            py < kScreenHeight)
          picture[py * kScreenWidth + px] = ink;
      }
    }
    x += kCell;
  }
}

// What a key does, within `columns`: a text too long ends before its last part that fits
// (before ", " or ": "), so that it never breaks in a word.
std::string_view Fitted(std::string_view what, int columns) {
  const auto room = static_cast<std::size_t>(columns);
  if (what.size() <= room) return what;
  for (std::size_t end = room; end > 0; --end) {
    if ((what[end] == ',' || what[end] == ':') && end + 1 < what.size() && what[end + 1] == ' ')
      return what.substr(0, end);
  }
  return what.substr(0, room);
}

}  // namespace

ScreenRect KeyPanelArea(const std::vector<KeyPanelLine>& lines) {
  // The heading, a gap, the lines, a gap, the two closing lines.
  const int rows = 1 + 1 + static_cast<int>(lines.size()) + 1 + 2;
  const int height = rows * kLine + 2 * kMargin + kEdge;
  return {(kScreenWidth - kWidth) / 2, (kScreenHeight - height) / 2, kWidth, height};
}

void DrawKeyPanel(const std::vector<KeyPanelLine>& lines, std::vector<Rgb>& picture, bool strong) {
  const Rgb blue = strong ? kStrongBlue : kBlue;
  const Rgb red = strong ? kStrongRed : kRed;
  const Rgb white = strong ? kStrongWhite : kWhite;
  if (picture.size() < static_cast<std::size_t>(kScreenWidth) * kScreenHeight) return;
  const ScreenRect area = KeyPanelArea(lines);
  const int x1 = area.x, y1 = area.y, x2 = area.x + area.w - 1, y2 = area.y + area.h - 1;
  // As the play screen draws its panels: the right edge, the bottom edge, then the face.
  FillPicture(picture, x1, y1, x2, y2, kRightEdge);
  FillPicture(picture, x1, y1, x2 - kEdge, y2, kBottomEdge);
  FillPicture(picture, x1, y1, x2 - kEdge, y2 - kEdge, kFace);

  const int left = x1 + kMargin;
  int y = y1 + kMargin;
  Print(picture, left, y, kHeading, red);
  y += 2 * kLine;
  for (const KeyPanelLine& line : lines) {
    const std::string keys = line.keys + (line.window_only ? " *" : "");
    Print(picture, left, y, keys.substr(0, kKeyColumns - 1), blue);
    Print(picture, left + kKeyColumns * kCell, y, Fitted(line.what, kWhatColumns), blue);
    y += kLine;
  }
  y += kLine;
  Print(picture, left, y, kHelpLine, white);
  Print(picture, x2 - kEdge - kMargin - static_cast<int>(kWindowNote.size()) * kCell, y,
        kWindowNote, white);
  y += kLine;
  Print(picture, left, y, kClosing, red);
}

}  // namespace morbane
