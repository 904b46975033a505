// Shift-JIS to and from UTF-8, through cached iconv descriptors.
//
// Both directions walk the text one character at a time: ASCII is copied as it is (so 0x5C is
// the backslash and 0x7E the tilde, as the font draws them), half-width katakana are computed,
// and only the other characters go through iconv, SHIFT_JIS first and CP932 for the characters
// SHIFT_JIS lacks (the full-width tilde, the NEC extra symbols such as ①). A character that cannot
// be converted becomes one "?" or one U+FFFD and the walk goes on, so bad input cannot stall it.
#include "console/sjis.h"

#include <iconv.h>

#include <algorithm>
#include <cstddef>

namespace morbane {

namespace {

// One iconv descriptor, opened on first use and kept for the rest of the run.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts one whole character and appends it to out; false (out unchanged) when it has no
  // mapping.
  bool Append(std::string_view in, std::string& out) {
    if (!ok() || in.size() > 8) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char in_buf[8];
    in.copy(in_buf, in.size());
    char* in_ptr = in_buf;
    std::size_t in_left = in.size();
    char out_buf[16];
    char* out_ptr = out_buf;
    std::size_t out_left = sizeof out_buf;
    if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) ||
        in_left != 0 || out_left == sizeof out_buf) {
      return false;
    }
    out.append(out_buf, sizeof out_buf - out_left);
    return true;
  }

 private:
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  iconv_t cd_;
};

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The UTF-8 sequence starting at pos: its length and whether it is one valid character. An
// invalid sequence covers the lead byte and the continuation bytes that fit it, so a truncated
// character counts once.
struct Utf8Char {
  std::size_t length;
  bool valid;
  char32_t code;
};

Utf8Char DecodeUtf8(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t extra;
  unsigned char low = 0x80;  // allowed range of the first continuation byte
  unsigned char high = 0xBF;
  char32_t code;
  if (lead < 0x80) return {1, true, lead};
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {1, false, 0};
  }
  for (std::size_t i = 1; i <= extra; ++i) {
    if (pos + i >= text.size()) return {i, false, 0};
    const unsigned char c = byte(pos + i);
    if (c < low || c > high) return {i, false, 0};
    code = code << 6 | (c & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {extra + 1, true, code};
}

// Only the characters below U+10000 that this file produces.
void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
  } else {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
  }
  out += static_cast<char>(0x80 | (code & 0x3F));
}

bool IsTrailByte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

constexpr char32_t kFirstHalfWidthKana = 0xFF61;  // Shift-JIS 0xA1
constexpr char32_t kLastHalfWidthKana = 0xFF9F;   // Shift-JIS 0xDF
constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

bool IsSjisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::string Sjis(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  static Converter to_sjis("SHIFT_JIS", "UTF-8");
  static Converter to_cp932("CP932", "UTF-8");
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const Utf8Char c = DecodeUtf8(utf8, pos);
    const std::string_view bytes = utf8.substr(pos, c.length);
    pos += c.length;
    if (!c.valid) {
      out += '?';
    } else if (c.code < 0x80) {
      out += static_cast<char>(c.code);
    } else if (c.code >= kFirstHalfWidthKana && c.code <= kLastHalfWidthKana) {
      out += static_cast<char>(0xA1 + (c.code - kFirstHalfWidthKana));
    } else if (!to_sjis.Append(bytes, out) && !to_cp932.Append(bytes, out)) {
      out += '?';
    }
  }
  return out;
}

std::string Utf8FromSjis(std::string_view sjis) {
  if (IsAscii(sjis)) return std::string(sjis);
  static Converter from_sjis("UTF-8", "SHIFT_JIS");
  static Converter from_cp932("UTF-8", "CP932");
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  std::size_t pos = 0;
  while (pos < sjis.size()) {
    const unsigned char byte = static_cast<unsigned char>(sjis[pos]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++pos;
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      AppendUtf8(kFirstHalfWidthKana + (byte - 0xA1), out);
      ++pos;
    } else if (IsSjisLeadByte(byte) && pos + 1 < sjis.size() &&
               IsTrailByte(static_cast<unsigned char>(sjis[pos + 1]))) {
      const std::string_view pair = sjis.substr(pos, 2);
      if (!from_sjis.Append(pair, out) && !from_cp932.Append(pair, out)) {
        AppendUtf8(kReplacement, out);
      }
      pos += 2;
    } else {
      // A byte that starts no character, or a lead byte without its trail byte: the next byte
      // is read afresh.
      AppendUtf8(kReplacement, out);
      ++pos;
    }
  }
  return out;
}

std::vector<std::string> KeysFromText(std::string_view utf8) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::string_view one = utf8.substr(i, std::min(length, utf8.size() - i));
    i += one.size();
    if (lead < 0x80) {
      // ASCII is the half-width part of Shift-JIS and goes through as it is.
      if (lead >= 0x20 && lead != 0x7F) keys.emplace_back(one);
      continue;
    }
    const std::string sjis = Sjis(one);
    for (std::size_t j = 0; j < sjis.size();) {
      const std::size_t n =
          IsSjisLeadByte(static_cast<unsigned char>(sjis[j])) && j + 1 < sjis.size() ? 2 : 1;
      keys.push_back(sjis.substr(j, n));
      j += n;
    }
  }
  return keys;
}

}  // namespace morbane
