// Opening a script file, checking it in full where it can be read twice, and reading it on.
#include "host/script/script_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "host/base/escape.h"
#include "host/base/platform.h"

namespace morbane {
namespace {

// The script file and its reader; standard input is not closed.
class FileScript final : public ScriptSource {
 public:
  FileScript(std::FILE* file, bool owned, const std::string& name)
      : file_(file), owned_(owned), reader_(file, name) {}
  ~FileScript() override {
    if (owned_) std::fclose(file_);
  }
  FileScript(const FileScript&) = delete;
  FileScript& operator=(const FileScript&) = delete;

  bool Next(ScriptEvent& event) override { return reader_.Next(event); }
  std::string Problem() const override { return reader_.Problem(); }

 private:
  std::FILE* file_;
  bool owned_;
  ScriptReader reader_;
};

}  // namespace

std::unique_ptr<ScriptSource> OpenScriptFile(const std::string& path, std::string* error) {
  const bool from_stdin = path == "-";
  const std::string name = from_stdin ? "<stdin>" : path;
  const auto fail = [&](std::string why) -> std::unique_ptr<ScriptSource> {
    if (error != nullptr) *error = std::move(why);
    return nullptr;
  };
  errno = 0;
  std::FILE* file = from_stdin ? stdin : OpenFile(path, "rb");
  if (file == nullptr)
    return fail("cannot read script " + Escaped(name) + ": " + std::strerror(errno));
  auto script = std::make_unique<FileScript>(file, !from_stdin, name);

  // Where the script can be read again from here, it is checked to its end first.
  const long start = std::ftell(file);
  if (start >= 0) {
    ScriptReader check(file, name);
    for (ScriptEvent event; check.Next(event);) {
    }
    if (std::string problem = check.Problem(); !problem.empty()) return fail(std::move(problem));
    std::clearerr(file);
    if (std::fseek(file, start, SEEK_SET) != 0)
      return fail("cannot read script " + Escaped(name) + ": " + std::strerror(errno));
  }
  return script;
}

}  // namespace morbane
