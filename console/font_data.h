// The glyph tables that fontconv generates at build time from the unifont hex file.
#pragma once

#include <cstdint>

namespace morbane::font_data {

// JIS X 0208 has 94 rows of 94 cells; a full-width glyph sits at (row - 1) * 94 + (cell - 1).
inline constexpr int kFullWidthCount = 94 * 94;

// 8 x 16 glyphs of the single-byte codes, one byte a pixel row, bit 7 the leftmost pixel.
extern const std::uint8_t kHalfWidth[256][16];

// 16 x 16 glyphs of the JIS X 0208 codes, two bytes a pixel row, left half first.
extern const std::uint8_t kFullWidth[kFullWidthCount][32];

}  // namespace morbane::font_data
