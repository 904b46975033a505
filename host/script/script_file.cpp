// Reading a script file whole and parsing it.
#include "host/script/script_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "host/core/escape.h"
#include "host/platform.h"

namespace morbane {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool ReadAll(std::FILE* file, std::string& out) {
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, got);
  return !std::ferror(file);
}

}  // namespace

std::optional<std::vector<ScriptEvent>> ReadScriptFile(const std::string& path,
                                                       std::string* error) {
  const bool from_stdin = path == "-";
  const std::string name = from_stdin ? "<stdin>" : path;
  std::string text;
  errno = 0;
  File file(from_stdin ? nullptr : OpenFile(path, "rb"));
  std::FILE* source = from_stdin ? stdin : file.get();
  if (source == nullptr || !ReadAll(source, text)) {
    if (error != nullptr)
      *error = "cannot read script " + Escaped(name) + ": " + std::strerror(errno);
    return std::nullopt;
  }
  ParsedScript script = ParseScript(text);
  if (script.error) {
    if (error != nullptr) *error = FormatScriptError(name, *script.error);
    return std::nullopt;
  }
  return std::move(script.events);
}

}  // namespace morbane
