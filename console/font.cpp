// The text layer's font: looks up the glyph tables built from unifont by fontconv.
#include "console/font.h"

#include <optional>

#include "console/font_data.h"
#include "console/sjis.h"

namespace morbane {

namespace {

constexpr std::uint8_t kBlankFullWidth[32] = {};

// The table index of a two-byte code, or -1 when it is no JIS X 0208 code.
int FullWidthIndex(std::uint16_t code) {
  const std::optional<JisCode> jis = JisOfSjis(code);
  return jis ? (jis->row - 1) * 94 + (jis->cell - 1) : -1;
}

}  // namespace

Glyph GlyphFor(std::uint16_t code) {
  if (code < 0x100) return {font_data::kHalfWidth[code], false};
  const int index = FullWidthIndex(code);
  if (index < 0) return {kBlankFullWidth, true};
  return {font_data::kFullWidth[index], true};
}

}  // namespace morbane
