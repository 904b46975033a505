// Build-time tool: turns the unifont hex file into the text layer's Shift-JIS glyph tables.
//
// Usage: fontconv <unifont_jp.hex> <out.cpp>
//
// The output defines the two tables declared in console/font_data.h:
// - kHalfWidth[256][16]: one 8 x 16 glyph per single-byte code. 0x20..0x7E are read as ASCII
//   (0x5C is the backslash and 0x7E the tilde, as the game prints them, not the yen sign and
//   overline of JIS X 0201), 0xA1..0xDF are the half-width katakana; every other byte is blank.
// - kFullWidth[94 * 94][32]: one 16 x 16 glyph per JIS X 0208 code, indexed by
//   (row - 1) * 94 + (cell - 1), two bytes a pixel row, left half first.
// Each code is mapped to Unicode by the console's own conversion (the standard table, then the
// makers' table for the codes the standard one lacks or gives a narrow glyph for); codes without
// a character or a glyph stay blank.
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>

#include "console/sjis.h"

namespace {

constexpr int kCells = 94;

// One unifont glyph: 16 rows of 8 or 16 pixels, bit 15 (or bit 7) the leftmost.
struct HexGlyph {
  std::array<std::uint16_t, 16> rows{};
  bool wide = false;
};

using Font = std::unordered_map<std::uint32_t, HexGlyph>;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Parses "XXXX:HEX" (32 or 64 hex digits); false for a malformed line.
bool ParseLine(const std::string& line, std::uint32_t& code, HexGlyph& glyph) {
  const auto colon = line.find(':');
  if (colon == std::string::npos || colon == 0 || colon > 6) return false;
  code = 0;
  for (std::size_t i = 0; i < colon; ++i) {
    const int d = HexDigit(line[i]);
    if (d < 0) return false;
    code = code << 4 | static_cast<std::uint32_t>(d);
  }
  std::string hex = line.substr(colon + 1);
  while (!hex.empty() && (hex.back() == '\r' || hex.back() == ' ')) hex.pop_back();
  if (hex.size() != 32 && hex.size() != 64) return false;
  glyph.wide = hex.size() == 64;
  const std::size_t digits_per_row = glyph.wide ? 4 : 2;
  for (std::size_t row = 0; row < 16; ++row) {
    std::uint16_t bits = 0;
    for (std::size_t i = 0; i < digits_per_row; ++i) {
      const int d = HexDigit(hex[row * digits_per_row + i]);
      if (d < 0) return false;
      bits = static_cast<std::uint16_t>(bits << 4 | d);
    }
    glyph.rows[row] = bits;
  }
  return true;
}

std::optional<Font> ReadFont(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "fontconv: cannot read " << path << ": " << std::strerror(errno) << "\n";
    return std::nullopt;
  }
  Font font;
  std::string line;
  long malformed = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::uint32_t code = 0;
    HexGlyph glyph;
    if (ParseLine(line, code, glyph)) {
      font[code] = glyph;
    } else {
      ++malformed;
    }
  }
  if (in.bad()) {
    std::cerr << "fontconv: error while reading " << path << "\n";
    return std::nullopt;
  }
  if (font.count('A') == 0) {
    std::cerr << "fontconv: " << path << " holds no unifont glyphs (" << malformed
              << " malformed lines)\n";
    return std::nullopt;
  }
  return font;
}

using HalfRows = std::array<std::uint8_t, 16>;
using FullRows = std::array<std::uint8_t, 32>;

HalfRows HalfWidthRows(const HexGlyph& g) {
  HalfRows rows{};
  for (std::size_t r = 0; r < 16; ++r) {
    if (!g.wide) {
      rows[r] = static_cast<std::uint8_t>(g.rows[r]);
      continue;
    }
    // A wide glyph squeezed into one cell: each pixel pair becomes one pixel.
    std::uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
      if (g.rows[r] >> (14 - 2 * x) & 3) bits |= static_cast<std::uint8_t>(0x80 >> x);
    }
    rows[r] = bits;
  }
  return rows;
}

FullRows FullWidthRows(const HexGlyph& g) {
  FullRows rows{};
  for (std::size_t r = 0; r < 16; ++r) {
    // A narrow glyph (the black square, Greek, Cyrillic) stands centred in the two cells.
    const std::uint16_t bits = g.wide ? g.rows[r] : static_cast<std::uint16_t>(g.rows[r] << 4);
    rows[2 * r] = static_cast<std::uint8_t>(bits >> 8);
    rows[2 * r + 1] = static_cast<std::uint8_t>(bits);
  }
  return rows;
}

void WriteRows(std::ostream& out, const std::uint8_t* rows, std::size_t count) {
  static const char kHex[] = "0123456789ABCDEF";
  bool blank = true;
  for (std::size_t i = 0; i < count; ++i) blank = blank && rows[i] == 0;
  if (blank) {
    out << "{}";
    return;
  }
  out << '{';
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out << ',';
    out << "0x" << kHex[rows[i] >> 4] << kHex[rows[i] & 15];
  }
  out << '}';
}

std::string CodeComment(unsigned sjis, std::optional<std::uint32_t> unicode) {
  char text[40];
  if (unicode) {
    std::snprintf(text, sizeof text, "  // %X U+%04X", sjis, *unicode);
  } else {
    std::snprintf(text, sizeof text, "  // %X", sjis);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fontconv <unifont_jp.hex> <out.cpp>\n";
    return 2;
  }
  const std::optional<Font> font = ReadFont(argv[1]);
  if (!font) return 1;

  using morbane::SjisTable;
  const auto unicode_of = [](const std::string& bytes, SjisTable table) {
    const std::optional<char32_t> code = morbane::UnicodeOfSjis(bytes, table);
    return code ? std::optional<std::uint32_t>(*code) : std::nullopt;
  };
  if (!unicode_of("\x82\xa0", SjisTable::kStandard) ||
      !unicode_of("\x87\x40", SjisTable::kMakers)) {
    std::cerr << "fontconv: the platform cannot convert Shift-JIS (SHIFT_JIS and CP932)\n";
    return 1;
  }
  const auto glyph_of = [&](std::optional<std::uint32_t> cp) -> const HexGlyph* {
    if (!cp) return nullptr;
    const auto it = font->find(*cp);
    return it == font->end() ? nullptr : &it->second;
  };

  std::ostringstream out;
  out << "// Generated by fontconv from " << argv[1] << "; do not edit.\n"
      << "#include \"console/font_data.h\"\n\n"
      << "namespace morbane::font_data {\n\n"
      << "const std::uint8_t kHalfWidth[256][16] = {\n";
  for (unsigned code = 0; code < 256; ++code) {
    std::optional<std::uint32_t> cp;
    if (code >= 0x20 && code <= 0x7E) {
      cp = code;
    } else if (code >= 0xA1 && code <= 0xDF) {
      cp = unicode_of(std::string(1, static_cast<char>(code)), SjisTable::kStandard);
    }
    const HexGlyph* g = glyph_of(cp);
    const HalfRows rows = g ? HalfWidthRows(*g) : HalfRows{};
    out << "    ";
    WriteRows(out, rows.data(), rows.size());
    out << ',' << CodeComment(code, g ? cp : std::nullopt) << '\n';
  }
  out << "};\n\n"
      << "const std::uint8_t kFullWidth[kFullWidthCount][32] = {\n";
  int drawn = 0;
  for (int row = 1; row <= kCells; ++row) {
    for (int cell = 1; cell <= kCells; ++cell) {
      const unsigned code = morbane::SjisOfJis({row, cell});
      const std::string bytes{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
      std::optional<std::uint32_t> cp = unicode_of(bytes, SjisTable::kStandard);
      const HexGlyph* g = glyph_of(cp);
      if (!g || !g->wide) {
        const std::optional<std::uint32_t> alt = unicode_of(bytes, SjisTable::kMakers);
        const HexGlyph* alt_g = glyph_of(alt);
        if (alt_g && (!g || alt_g->wide)) {
          cp = alt;
          g = alt_g;
        }
      }
      const FullRows rows = g ? FullWidthRows(*g) : FullRows{};
      if (g) ++drawn;
      out << "    ";
      WriteRows(out, rows.data(), rows.size());
      out << ',' << CodeComment(code, g ? cp : std::nullopt) << '\n';
    }
  }
  out << "};\n\n}  // namespace morbane::font_data\n";
  if (drawn == 0) {
    std::cerr << "fontconv: no full-width glyph could be mapped\n";
    return 1;
  }

  // Written under a temporary name first, so a failed run leaves no half table behind.
  const std::string path = argv[2];
  const std::string temp = path + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file) {
      std::cerr << "fontconv: cannot write " << temp << "\n";
      std::remove(temp.c_str());
      return 1;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::cerr << "fontconv: cannot rename " << temp << " to " << path << ": "
              << std::strerror(errno) << "\n";
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
