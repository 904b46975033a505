// The text layer's font: looks up the glyph tables built from unifont by fontconv.
#include "console/font.h"

#include "console/font_data.h"

namespace morbane {

namespace {

constexpr std::uint8_t kBlankFullWidth[32] = {};

// The table index of a two-byte code, or -1 when it is no JIS X 0208 code.
int FullWidthIndex(std::uint16_t code) {
  const int lead = code >> 8;
  const int trail = code & 0xFF;
  int row_pair;  // two JIS rows share one lead byte
  if (lead >= 0x81 && lead <= 0x9F) {
    row_pair = lead - 0x81;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    row_pair = lead - 0xC1;
  } else {
    return -1;
  }
  int row;
  int cell;
  if (trail >= 0x40 && trail <= 0x9E && trail != 0x7F) {
    row = 2 * row_pair + 1;
    cell = trail - 0x3F - (trail > 0x7F ? 1 : 0);
  } else if (trail >= 0x9F && trail <= 0xFC) {
    row = 2 * row_pair + 2;
    cell = trail - 0x9E;
  } else {
    return -1;
  }
  return (row - 1) * 94 + (cell - 1);
}

}  // namespace

Glyph GlyphFor(std::uint16_t code) {
  if (code < 0x100) return {font_data::kHalfWidth[code], false};
  const int index = FullWidthIndex(code);
  if (index < 0) return {kBlankFullWidth, true};
  return {font_data::kFullWidth[index], true};
}

}  // namespace morbane
