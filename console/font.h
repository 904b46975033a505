// The text layer's font: 8 x 16 glyphs for single-byte codes, 16 x 16 for full-width ones.
#pragma once

#include <cstdint>

namespace morbane {

// One glyph, 16 rows from the top. For a half-width glyph each row is one byte (bit 7 the
// leftmost pixel); for a full-width glyph each row is two bytes, left half first.
struct Glyph {
  const std::uint8_t* rows;
  bool full_width;
};

// The glyph of a Shift-JIS code: a single byte 0..255, or lead byte << 8 | trail byte.
// Codes without a glyph give a blank glyph of the right width.
Glyph GlyphFor(std::uint16_t code);

}  // namespace morbane
