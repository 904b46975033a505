// The key maps follow the key table: every key of DocumentedKeys() (the game's keys and the
// host's actions) is named by the README, the
// manual page, the Windows README.txt and --help, and each key of the page by the page's key list.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/driver/keys.h"
#include "host/cli/options.h"
#include "tests/child_process.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;

fs::path SourceDir() {
  return fs::path(MORBANE_FIXTURES).parent_path().parent_path();
}

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether `text` holds `name` with no letter or digit on either side.
bool Names(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find(name); at != std::string_view::npos;
       at = text.find(name, at + 1)) {
    const bool starts = at == 0 || !IsWordCharacter(text[at - 1]);
    const std::size_t end = at + name.size();
    const bool ends = end == text.size() || !IsWordCharacter(text[end]);
    if (starts && ends) return true;
  }
  return false;
}

// Whether `text` holds one of the spellings "A|B|..." of a key.
bool NamesKey(std::string_view text, std::string_view spellings) {
  while (true) {
    const std::size_t bar = spellings.find('|');
    if (Names(text, spellings.substr(0, bar))) return true;
    if (bar == std::string_view::npos) return false;
    spellings.remove_prefix(bar + 1);
  }
}

// The manual page's text as a reader sees it: unbreakable spaces and dashes of roff as plain
// characters.
std::string Unroffed(std::string text) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\\~", " "},
                                 {"\\-", "-"},
                                 {"\\ ", " "},
                                 {"\\(aq", "'"}}) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
      text.replace(at, from.size(), to);
  }
  return text;
}

// The page's key list: its table of keys and the paragraph that follows it.
std::string PageKeyList(const std::string& page) {
  const std::size_t start = page.find("<table id=\"keys\">");
  const std::size_t table_end = page.find("</table>", start);
  const std::size_t end = page.find("</p>", table_end);
  if (start == std::string::npos || table_end == std::string::npos || end == std::string::npos)
    return "";
  return page.substr(start, end - start);
}

std::string Usage() {
  std::FILE* file = std::tmpfile();
  PrintUsage(file);
  std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return text;
}

struct KeyMap {
  std::string name;  // the file, as a maintainer looks for it
  std::string text;
  bool page;  // the page's key list: the keys of the page alone
};

std::vector<KeyMap> KeyMaps() {
  const fs::path root = SourceDir();
  return {
      {"README.md", child::ReadFile(root / "README.md"), false},
      {"data/morbane.6 (the manual page)", Unroffed(child::ReadFile(root / "data/morbane.6")),
       false},
      {"host/windows/README.txt", child::ReadFile(root / "host/windows/README.txt"), false},
      {"host/web/index.html (its <table id=\"keys\"> and the paragraph after it)",
       PageKeyList(child::ReadFile(root / "host/web/index.html")), true},
      {"--help (host/cli/options.cpp, PrintUsage)", Usage(), false},
  };
}

TEST(KeyMapsTest, EveryKeyOfTheTableIsNamedByEveryKeyMap) {
  for (const KeyMap& map : KeyMaps()) {
    SCOPED_TRACE(map.name);
    ASSERT_GT(map.text.size(), 100u) << map.name << " is missing or holds no key list";
    for (const DocumentedKey& key : DocumentedKeys()) {
      if (map.page && !key.in_page) continue;
      EXPECT_TRUE(NamesKey(map.text, key.name))
          << map.name << " does not name the key \"" << key.name << "\" (" << key.what
          << "): add it there, or correct its entry of kDocumentedKeys in host/driver/keys.h"
          << (key.name.find('|') != std::string_view::npos ? " (any one spelling will do)" : "");
    }
  }
}

// The check itself: a key is found as a word of its own, in any of its spellings, and a map
// that lacks one is caught.
TEST(KeyMapsTest, AKeyIsFoundAsAWholeWordInAnyOfItsSpellings) {
  EXPECT_TRUE(NamesKey("F11, Alt+Enter: full screen", "Alt+Return|Alt+Enter"));
  EXPECT_FALSE(NamesKey("Page\\~Up", "Page Up"));
  EXPECT_TRUE(NamesKey(Unroffed("Page\\~Up\\~=\\~9"), "Page Up"));
  EXPECT_FALSE(NamesKey("F12 saves", "F1"));
  EXPECT_FALSE(NamesKey("the Ending", "End"));
  EXPECT_FALSE(NamesKey("XF2", "F2"));
  EXPECT_TRUE(NamesKey("(F2)", "F2"));
  EXPECT_EQ(PageKeyList("<p>x</p>"), "");
  const std::string list = PageKeyList(
      "<p>Home</p><table id=\"keys\"><tr><th>Ctrl+Z</th></tr></table><p>Return</p><p>F2</p>");
  EXPECT_TRUE(NamesKey(list, "Ctrl+Z"));
  EXPECT_TRUE(NamesKey(list, "Return"));
  EXPECT_FALSE(NamesKey(list, "Home"));
  EXPECT_FALSE(NamesKey(list, "F2"));
}

}  // namespace
}  // namespace morbane
