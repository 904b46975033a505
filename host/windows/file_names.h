// File names on Windows: the program's own are UTF-8 (the command line, the scripts, the
// messages), the system's are UTF-16. The one conversion between them, used for every file the
// program opens or writes and for the pictures folder.
#pragma once

#include <windows.h>

#include <climits>
#include <optional>
#include <string>
#include <string_view>

namespace morbane {

// The system's name for the UTF-8 name `utf8`, or nothing when it is not UTF-8 or holds a NUL
// (a name cut short there would be another file).
inline std::optional<std::wstring> WideName(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  if (utf8.size() > INT_MAX || utf8.find('\0') != std::string_view::npos) return std::nullopt;
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), n);
  return wide;
}

// The program's UTF-8 name for the system's name `wide` (a name the system gives, such as the
// pictures folder; an unpaired surrogate becomes U+FFFD).
inline std::string Utf8Name(std::wstring_view wide) {
  if (wide.empty() || wide.size() > INT_MAX) return "";
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return "";
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

}  // namespace morbane
