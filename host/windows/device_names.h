// The names Windows keeps for its devices, which are never files: refused as outputs, as Linux
// refuses /dev/null. Plain text work, so that it is tested on every system.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace morbane {

// Whether `path` names a device rather than a file on Windows: a last part of CON, PRN, AUX,
// NUL, COM0 to COM9, LPT0 to LPT9 (with the superscript digits 1, 2 and 3 too), CONIN$, CONOUT$
// or CLOCK$, in any case, with or without an extension, spaces or dots after it; or a name in
// the system's device space (\\.\NAME), or one of its own forms (\\?\) that names no drive or
// share. Folders count as written with either slash.
inline bool IsWindowsDeviceName(std::string_view path) {
  const auto slash = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 4 && slash(path[0]) && slash(path[1]) && (path[2] == '.' || path[2] == '?') &&
      slash(path[3])) {
    if (path[2] == '.') return true;
    const std::string_view rest = path.substr(4);
    const bool drive = rest.size() >= 2 && rest[1] == ':' &&
                       ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'));
    const bool share = rest.size() >= 4 && (rest[0] == 'U' || rest[0] == 'u') &&
                       (rest[1] == 'N' || rest[1] == 'n') && (rest[2] == 'C' || rest[2] == 'c') &&
                       slash(rest[3]);
    if (!drive && !share) return true;
  }
  // The last part, after the folders and a drive's colon.
  const std::size_t cut = path.find_last_of("\\/:");
  std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  static constexpr std::array<std::string_view, 7> kWords = {"CON",    "PRN",     "AUX",   "NUL",
                                                             "CONIN$", "CONOUT$", "CLOCK$"};
  for (const std::string_view word : kWords)
    if (upper == word) return true;
  if (upper.size() < 4 || (upper.substr(0, 3) != "COM" && upper.substr(0, 3) != "LPT"))
    return false;
  const std::string_view digit = std::string_view(upper).substr(3);
  return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" ||
         digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

}  // namespace morbane
