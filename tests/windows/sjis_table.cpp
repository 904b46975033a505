// Prints both Shift-JIS tables in full, each way, one line a character that a table has:
// tools/test-windows compares what the Windows build prints under Wine with what the Linux
// build prints, line for line.
#include <cstdio>
#include <optional>
#include <string>

#include "console/sjis.h"
#include "console/utf8.h"

int main() {
  using morbane::SjisTable;
  const SjisTable tables[] = {SjisTable::kStandard, SjisTable::kMakers};
  for (const SjisTable table : tables) {
    const char name = table == SjisTable::kStandard ? 'S' : 'M';
    for (int code = 0x00; code <= 0xFFFF; ++code) {
      std::string bytes;
      if (code > 0xFF) bytes += static_cast<char>(code >> 8);
      bytes += static_cast<char>(code);
      if (code > 0xFF && !morbane::IsSjisLeadByte(static_cast<unsigned char>(code >> 8))) continue;
      if (const std::optional<char32_t> unicode = morbane::UnicodeOfSjis(bytes, table))
        std::printf("%c %04X -> U+%04X\n", name, code, static_cast<unsigned>(*unicode));
    }
    for (char32_t unicode = 0x80; unicode <= 0x10FFFF; ++unicode) {
      if (unicode >= 0xD800 && unicode <= 0xDFFF) continue;
      const std::string bytes = morbane::SjisOfUnicode(unicode, table);
      if (bytes.empty()) continue;
      std::printf("%c U+%04X ->", name, static_cast<unsigned>(unicode));
      for (const char b : bytes) std::printf(" %02X", static_cast<unsigned char>(b));
      std::printf("\n");
    }
  }
  // What the game makes of every two-byte code and of every character, as UTF-8 bytes.
  for (int code = 0x8100; code <= 0xFCFF; ++code) {
    const std::string pair{static_cast<char>(code >> 8), static_cast<char>(code)};
    std::printf("T %04X ->", code);
    for (const char b : morbane::Utf8FromSjis(pair))
      std::printf(" %02X", static_cast<unsigned char>(b));
    std::printf("\n");
  }
  for (char32_t unicode = 0x80; unicode <= 0xFFFF; ++unicode) {
    if (unicode >= 0xD800 && unicode <= 0xDFFF) continue;
    std::string utf8;
    morbane::AppendUtf8(unicode, utf8);
    std::printf("U U+%04X ->", static_cast<unsigned>(unicode));
    for (const char b : morbane::Sjis(utf8)) std::printf(" %02X", static_cast<unsigned char>(b));
    std::printf("\n");
  }
  return 0;
}
