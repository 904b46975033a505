// Fuzzing the desktop's list of the user's folders (user-dirs.dirs), which names the folder that
// pictures of the screen go to. Any text: the folder found, if any, is absolute, under the home
// folder when the line says $HOME, and made only of the line's own characters.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/message_checks.h"
#include "host/base/screenshot_path.h"

namespace {

using morbane::fuzz::Fail;

constexpr const char* kTarget = "dirs";

void Check(std::string_view text, const std::string& home) {
  const std::optional<std::string> found = morbane::PicturesDirIn(text, home);
  if (!found) return;
  if (found->empty() || (*found)[0] != '/') Fail(kTarget, "a folder that is not absolute", *found);
  if (found->size() > text.size() + home.size()) Fail(kTarget, "a folder longer than it", *found);
  // The folder comes from an XDG_PICTURES_DIR line, the last one that names a folder.
  if (text.find("XDG_PICTURES_DIR") == std::string_view::npos)
    Fail(kTarget, "a folder from no line of it", *found);
  if (found->find('\n') != std::string::npos) Fail(kTarget, "a folder across lines", *found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Check(text, "/home/player");
  Check(text, "");
  // The folder that a $HOME line names is the same for any home, but for the home in front.
  const std::optional<std::string> one = morbane::PicturesDirIn(text, "/h");
  const std::optional<std::string> two = morbane::PicturesDirIn(text, "/home/other");
  if (one.has_value() != two.has_value()) Fail(kTarget, "the home changes whether", text);
  if (one && one->rfind("/h/", 0) == 0 && two->rfind("/home/other/", 0) == 0 &&
      one->substr(3) != two->substr(12))
    Fail(kTarget, "the home changes the name", *one);
  return 0;
}
