// Outside text in messages: the controls of the writing direction are written out as the other
// controls are, so that a message repeating a stage, a script line or a file name reads in the
// order it is written; every other character stays as it is.
#include "host/base/escape.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/utf8.h"
#include "host/script/quick_start.h"
#include "host/script/script.h"
#include "tests/child_process.h"

namespace morbane {
namespace {

std::string Utf8(char32_t code) {
  std::string text;
  AppendUtf8(code, text);
  return text;
}

// The embeddings and overrides, the isolates, the marks.
const std::set<char32_t> kDirectionControls = {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066,
                                               0x2067, 0x2068, 0x2069, 0x200E, 0x200F, 0x061C};

TEST(EscapedTest, WritesOutTheControlsOfTheWritingDirectionAndNoOtherCharacter) {
  int written_out = 0;
  for (char32_t code = 0xA0; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    const std::string text = Utf8(code);
    if (kDirectionControls.count(code) != 0) {
      char shown[16];
      std::snprintf(shown, sizeof shown, "\\u%04X", static_cast<unsigned>(code));
      EXPECT_EQ(Escaped(text), shown);
      EXPECT_TRUE(IsBidiControl(code));
      ++written_out;
    } else {
      // Their neighbours (the zero-width joiners, the narrow no-break space, the invisible
      // operators) and everything else are kept.
      ASSERT_EQ(Escaped(text), text) << std::hex << static_cast<unsigned>(code);
      ASSERT_FALSE(IsBidiControl(code)) << std::hex << static_cast<unsigned>(code);
    }
  }
  EXPECT_EQ(written_out, 12);
  // Amid other text, each on its own; a cut never splits one into bytes.
  EXPECT_EQ(Escaped("1-4-\xE2\x80\xAE"
                    "1gnp.txt"),
            "1-4-\\u202E1gnp.txt");
  EXPECT_EQ(Escaped("ab\xE2\x81\xA6"
                    "c\xE2\x81\xA9",
                    4),
            "ab...");
  EXPECT_EQ(Escaped("\xD8\x9C\xE2\x80\x8F"), "\\u061C\\u200F");
}

// What repeats outside text repeats it written out: a --stage value, a script line, and the
// program's one line for a stage the dialog would not take.
TEST(EscapedTest, MessagesShowAnOverrideWrittenOut) {
  const std::string override = "\xE2\x80\xAE";
  std::string why;
  EXPECT_FALSE(ParseStagePreset("1-4-" + override + "1", &why));
  EXPECT_NE(why.find("\\u202E"), std::string::npos) << Escaped(why);
  EXPECT_EQ(why.find(override), std::string::npos) << Escaped(why);

  const ScriptError error{3, "typo " + override + "gnp.tohs", "unknown command \"typo\""};
  const std::string line = FormatScriptError("run" + override + ".txt", error);
  EXPECT_EQ(line, "run\\u202E.txt:3: unknown command \"typo\": typo \\u202Egnp.tohs");

  const std::filesystem::path dir = child::FreshDir("escape_override");
  child::Process run({MORBANE_BINARY, "--stage", "1-4-" + override + "1"},
                     child::Environment({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}), dir);
  const std::optional<int> status = run.Wait(std::chrono::milliseconds(20000));
  ASSERT_TRUE(status) << "it hangs";
  EXPECT_EQ(*status, 2);
  const std::string errors = run.Errors();
  EXPECT_NE(errors.find("--stage '1-4-\\u202E1'"), std::string::npos) << Escaped(errors);
  EXPECT_EQ(errors.find(override), std::string::npos) << Escaped(errors);
}

}  // namespace
}  // namespace morbane
