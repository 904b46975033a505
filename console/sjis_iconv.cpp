// The platform's conversion of single characters between Shift-JIS and Unicode: glibc's iconv,
// with one descriptor a direction and table, opened on first use and kept for the run.
#include <iconv.h>

#include <cstddef>

#include "console/sjis.h"

namespace morbane {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in` as one whole; false when it has no mapping or is not whole.
  bool Convert(std::string_view in, std::string& out) {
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
    out.assign(out_buf, sizeof out_buf - out_left);
    return true;
  }

 private:
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  iconv_t cd_;
};

const char* NameOf(SjisTable table) {
  return table == SjisTable::kStandard ? "SHIFT_JIS" : "CP932";
}

}  // namespace

std::optional<char32_t> UnicodeOfSjis(std::string_view character, SjisTable table) {
  static Converter standard("UTF-32LE", NameOf(SjisTable::kStandard));
  static Converter makers("UTF-32LE", NameOf(SjisTable::kMakers));
  std::string out;
  if (!(table == SjisTable::kStandard ? standard : makers).Convert(character, out) ||
      out.size() != 4)
    return std::nullopt;
  const auto b = [&](int i) { return static_cast<char32_t>(static_cast<unsigned char>(out[i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

std::string SjisOfUnicode(char32_t code, SjisTable table) {
  static Converter standard(NameOf(SjisTable::kStandard), "UTF-32LE");
  static Converter makers(NameOf(SjisTable::kMakers), "UTF-32LE");
  const char in[4] = {static_cast<char>(code), static_cast<char>(code >> 8),
                      static_cast<char>(code >> 16), static_cast<char>(code >> 24)};
  std::string out;
  if (!(table == SjisTable::kStandard ? standard : makers).Convert({in, 4}, out)) return {};
  return out;
}

}  // namespace morbane
