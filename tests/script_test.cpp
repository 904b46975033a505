// The headless driver's script reader: good lines, ignored lines and malformed lines; and the
// script writer, which writes every key a player can press so that the reader gives it back.
#include "host/script/script.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/utf8.h"
#include "host/base/escape.h"
#include "host/driver/keys.h"
#include "host/script/script_writer.h"

namespace morbane {
namespace {

using Kind = ScriptEvent::Kind;

// One row of the table below. The order of the fields matters, since rows are filled by position
// and stop at the last field their command uses: {"idle 007", Kind::kIdle, {}, 0, 7} passes empty
// keys and zero seconds only to reach count.
struct GoodLine {
  std::string line;
  Kind kind;
  std::vector<std::string> keys = {};
  int seconds_of_day = 0;
  std::int64_t count = 0;
  std::string path = "";
};

TEST(ScriptTest, ReadsEachKindOfLine) {
  const std::vector<GoodLine> cases = {
      {"type abc", Kind::kType, {"a", "b", "c"}},
      {"type  x", Kind::kType, {" ", "x"}},
      {"type x ", Kind::kType, {"x", " "}},
      {"type Y", Kind::kType, {"Y"}},
      {"type \\~", Kind::kType, {"\\", "~"}},
      {"type \xE3\x81\x82", Kind::kType, {"\x82\xA0"}},  // hiragana a, full-width
      {"type \xEF\xBD\xB1", Kind::kType, {"\xB1"}},      // half-width katakana a
      {"type 1\xE3\x81\x82 ", Kind::kType, {"1", "\x82\xA0", " "}},
      {"type x\r", Kind::kType, {"x"}},  // a line ended by "\r\n"
      {"key Return", Kind::kKey, {"\r"}},
      {"key Escape Space Backspace", Kind::kKey, {"\x1b", " ", "\b"}},
      {"key KP0 KP9  KP5 ", Kind::kKey, {"0", "9", "5"}},
      {"key Ctrl+Z Ctrl+Y Ctrl+Z", Kind::kKey, {"\x1a", "\x19", "\x1a"}},
      {"stop", Kind::kStop},
      {"stop ", Kind::kStop},
      {"clock 00:00:00", Kind::kClock, {}, 0},
      {"clock 23:59:59", Kind::kClock, {}, 86399},
      {"clock 09:05:30", Kind::kClock, {}, 9 * 3600 + 5 * 60 + 30},
      {"idle 1", Kind::kIdle, {}, 0, 1},
      {"idle 007", Kind::kIdle, {}, 0, 7},
      {"idle 10000000", Kind::kIdle, {}, 0, 10000000},
      {"shot out.png", Kind::kShot, {}, 0, 0, "out.png"},
      {"text  dir/a b.txt ", Kind::kText, {}, 0, 0, "dir/a b.txt"},
  };
  for (const GoodLine& c : cases) {
    SCOPED_TRACE(c.line);
    const ParsedScript parsed = ParseScript(c.line);
    ASSERT_FALSE(parsed.error) << parsed.error->what;
    ASSERT_EQ(parsed.events.size(), 1u);
    const ScriptEvent& event = parsed.events[0];
    EXPECT_EQ(event.kind, c.kind);
    EXPECT_EQ(event.line, 1);
    EXPECT_EQ(event.keys, c.keys);
    if (c.kind == Kind::kClock) {
      EXPECT_EQ(event.seconds_of_day, c.seconds_of_day);
    }
    if (c.kind == Kind::kIdle) {
      EXPECT_EQ(event.count, c.count);
    }
    EXPECT_EQ(event.path, c.path);
  }
}

TEST(ScriptTest, ReadsClickPoints) {
  struct Case {
    std::string line;
    int x, y;
  };
  // The first two rows are opposite corners of the 640 by 400 screen. Runs of blanks and tabs
  // separate the numbers, and a leading zero does not mean octal: "010" is 10, not 8.
  for (const Case& c : std::vector<Case>{{"click 0 0", 0, 0},
                                         {"click 639 399", 639, 399},
                                         {"click  12\t7 ", 12, 7},
                                         {"click 007 010", 7, 10}}) {
    SCOPED_TRACE(c.line);
    const ParsedScript parsed = ParseScript(c.line);
    ASSERT_FALSE(parsed.error) << parsed.error->what;
    ASSERT_EQ(parsed.events.size(), 1u);
    EXPECT_EQ(parsed.events[0].kind, Kind::kClick);
    EXPECT_TRUE(parsed.events[0].IsInput());
    EXPECT_EQ(parsed.events[0].x, c.x);
    EXPECT_EQ(parsed.events[0].y, c.y);
  }
}

TEST(ScriptTest, SkipsBlankAndCommentLinesButCountsThem) {
  const ParsedScript parsed =
      ParseScript("# the setup\n\n   \t\ntype 4\r\n#type 9\nkey Return\nstop");
  ASSERT_FALSE(parsed.error);
  ASSERT_EQ(parsed.events.size(), 3u);
  EXPECT_EQ(parsed.events[0].line, 4);
  EXPECT_EQ(parsed.events[0].keys, std::vector<std::string>{"4"});
  EXPECT_EQ(parsed.events[1].line, 6);
  EXPECT_EQ(parsed.events[2].line, 7);
  EXPECT_EQ(parsed.events[2].kind, Kind::kStop);
  EXPECT_TRUE(ParseScript("").events.empty());
}

TEST(ScriptTest, RejectsMalformedLines) {
  struct BadLine {
    std::string line;
    std::string reason;  // a part of the message
  };
  // Rows for one command tell a wrong form from a wrong value: "clock 1:00:00" lacks a digit,
  // while "clock 24:00:00" is well formed but too large. The 23-digit idle count must be reported
  // as out of range, not wrap round to a small number. The emoji is valid UTF-8 and fails only at
  // the conversion to Shift-JIS.
  const std::vector<BadLine> cases = {
      {"jump 5", "unknown command \"jump\""},
      {"Type x", "unknown command \"Type\""},
      {" type x", "column 1"},
      {"type", "type needs the text"},
      {"type ", "type needs the text"},
      {"type a\tb", "control character"},
      {"type \xFF", "invalid UTF-8"},
      {"type \xC3", "invalid UTF-8"},             // cut short
      {"type \xC0\xAF", "invalid UTF-8"},         // overlong
      {"type \xED\xA0\x80", "invalid UTF-8"},     // a surrogate
      {"type \xF0\x9F\x98\x80", "no Shift-JIS"},  // an emoji
      {"key", "at least one key name"},
      {"key   ", "at least one key name"},
      {"key Enter", "unknown key name \"Enter\""},
      {"key Return return", "unknown key name \"return\""},
      {"key KP10", "unknown key name \"KP10\""},
      {"stop now", "no argument"},
      {"clock", "HH:MM:SS"},
      {"clock 12:00", "HH:MM:SS"},
      {"clock 1:00:00", "HH:MM:SS"},
      {"clock 12-00-00", "HH:MM:SS"},
      {"clock 24:00:00", "out of range"},
      {"clock 12:60:00", "out of range"},
      {"clock 12:00:60", "out of range"},
      {"idle", "needs a count"},
      {"idle 0", "out of range"},
      {"idle -1", "whole number"},
      {"idle 1.5", "whole number"},
      {"idle 10000001", "out of range"},
      {"idle 99999999999999999999999", "out of range"},
      {"shot", "shot needs a file name"},
      {"shot   ", "shot needs a file name"},
      {"text", "text needs a file name"},
      {"click", "two numbers"},
      {"click 5", "two numbers"},
      {"click 1 2 3", "two numbers"},
      {"click 640 0", "0 <= X < 640"},
      {"click 0 400", "0 <= X < 640 and 0 <= Y < 400"},
      {"click -1 0", "whole numbers"},
      {"click +1 0", "whole numbers"},
      {"click 1.5 2", "whole numbers"},
      {"click 1e2 2", "whole numbers"},
      {"click 0x10 2", "whole numbers"},
      {"click 99999999999999999999 0", "whole numbers"},
      {"click a b", "whole numbers"},
  };
  for (const BadLine& c : cases) {
    SCOPED_TRACE(c.line);
    // The comment line puts the bad line at number 2, and the good line after it shows that
    // nothing past the error is returned as an event.
    const ParsedScript parsed = ParseScript("# first\n" + c.line + "\ntype x\n");
    ASSERT_TRUE(parsed.error);
    EXPECT_EQ(parsed.error->line, 2);
    EXPECT_EQ(parsed.error->text, c.line);
    EXPECT_NE(parsed.error->what.find(c.reason), std::string::npos) << parsed.error->what;
    EXPECT_TRUE(parsed.events.empty());
  }
}

// No line holds a control character but the tab, nor passes the longest length; one carriage
// return before the line end is dropped, and only one.
TEST(ScriptTest, RejectsControlCharactersAndOverlongLines) {
  struct Case {
    const char* name;
    std::string line;  // followed by "\n"
    std::string reason;
  };
  // Strings with a NUL are built with an explicit length (11 + 1 + 4 = 16 bytes for the first),
  // because the constructor from a plain literal would stop at the NUL. The overlong line is "#"
  // plus 1048576 bytes, one more than allowed, so being a comment does not exempt it.
  const std::vector<Case> cases = {
      {"a NUL in a file name", std::string("shot victim\0.png", 16), "control character \\x00"},
      {"a NUL in a comment", std::string("# \0", 3), "control character \\x00"},
      {"a second carriage return", "text out.txt\r\r", "control character \\r"},
      {"a carriage return inside", "key Return\rSpace", "control character \\r"},
      {"an escape in a file name", "shot \x1b[2J.png", "control character \\x1B"},
      {"DEL", "text a\x7F", "control character \\x7F"},
      {"a C1 control", "type \xC2\x85", "control character \\u0085"},
      {"a form feed on a blank line", " \f ", "control character \\x0C"},
      {"too long", "#" + std::string(kMaxLineBytes, 'x'), "line longer than 1048576 bytes"},
      {"an idle count past the largest", "idle " + std::to_string(kMaxIdleCount + 1),
       "out of range (1 to 10000000)"},
  };
  for (const Case& c : cases) {
    // The trace prints the name because the lines hold control characters, or in one case over a
    // megabyte.
    SCOPED_TRACE(c.name);
    const ParsedScript parsed = ParseScript("key Space\n" + c.line + "\nstop\n");
    ASSERT_TRUE(parsed.error);
    EXPECT_EQ(parsed.error->line, 2);
    EXPECT_NE(parsed.error->what.find(c.reason), std::string::npos) << parsed.error->what;
    // The "key Space" before the bad line was good, yet an error leaves no events at all, not even
    // the earlier ones.
    EXPECT_TRUE(parsed.events.empty());
  }
  // Tabs stay blanks; one carriage return at the end goes, at the script's end too; the longest
  // line is taken.
  const ParsedScript good = ParseScript("\t\nkey Return\tSpace\t\r\nshot a.png\r\n#" +
                                        std::string(kMaxLineBytes - 1, 'x') + "\ntext b.txt\r");
  ASSERT_FALSE(good.error) << good.error->what;
  // The tab line and the comment of exactly 1048576 bytes are accepted but give no event, leaving
  // key, shot and text.
  ASSERT_EQ(good.events.size(), 3u);
  EXPECT_EQ(good.events[0].keys, (std::vector<std::string>{"\r", " "}));
  EXPECT_EQ(good.events[1].path, "a.png");
  EXPECT_EQ(good.events[2].path, "b.txt");
}

// Typed text costs about its own bytes: the keys of one line are kept in one string.
TEST(ScriptTest, TypedTextIsKeptInItsOwnBytes) {
  const std::string text = "ab\xE3\x81\x82\xEF\xBD\xB1 ";  // a, b, full-width a, half-width a
  const ParsedScript parsed = ParseScript("type " + text);
  ASSERT_FALSE(parsed.error);
  const KeyList& keys = parsed.events[0].keys;
  // Nine bytes of UTF-8 become six of Shift-JIS, with no separators between keys. The list must
  // still divide them into five keys, taking 82 A0 together and B1 alone.
  EXPECT_EQ(keys.Bytes(), "ab\x82\xA0\xB1 ");
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "\x82\xA0", "\xB1", " "}));
  const ParsedScript big = ParseScript("type " + std::string(100000, 'x'));
  ASSERT_FALSE(big.error);
  EXPECT_EQ(big.events[0].keys.size(), 100000u);
  EXPECT_EQ(big.events[0].keys.Bytes().size(), 100000u);
}

// The message shows the line with its control characters written out, and a long line cut short.
TEST(ScriptTest, ErrorMessagesEscapeTheLineAndCutItShort) {
  const ParsedScript hostile = ParseScript("jump \x1b]0;owned\x07\x1b[2J\n");
  ASSERT_TRUE(hostile.error);
  // The first control character is the one reported, but all of them are written out in the shown
  // line, and the script's name is escaped the same way.
  EXPECT_EQ(FormatScriptError("a\x1b.txt", *hostile.error),
            "a\\x1B.txt:1: control character \\x1B in the line: jump \\x1B]0;owned\\x07\\x1B[2J");
  // The literal is split because a hex escape takes every hex digit that follows: "\x9B2J" would
  // be read as the single escape \x9B2.
  const ParsedScript bytes = ParseScript(
      "\x9B"
      "2J\n");
  ASSERT_TRUE(bytes.error);
  EXPECT_EQ(FormatScriptError("s", *bytes.error), "s:1: unknown command \"\\x9B2J\": \\x9B2J");
  const ParsedScript long_line = ParseScript("bogus " + std::string(5000, 'y'));
  ASSERT_TRUE(long_line.error);
  // The cut counts from the start of the line: "bogus " takes 6 of the kShownLineBytes, the rest
  // are y, and the dots come on top of that.
  EXPECT_EQ(
      FormatScriptError("s", *long_line.error),
      "s:1: unknown command \"bogus\": bogus " + std::string(kShownLineBytes - 6, 'y') + "...");
}

TEST(ScriptTest, ErrorMessageNamesTheScriptTheLineAndItsText) {
  // The empty second line is counted, so the bad line is number 4, and its carriage return does
  // not appear in the message.
  const ParsedScript parsed = ParseScript("type 6\n\nkey Return\nbogus 1\r\nstop\n");
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(FormatScriptError("play.txt", *parsed.error),
            "play.txt:4: unknown command \"bogus\": bogus 1");
}

// Whether the writer writes `key` on a line that the reader reads back as that very key.
::testing::AssertionResult WrittenAndReadBack(const std::string& key) {
  ScriptWriter writer;
  if (!writer.Key(key)) return ::testing::AssertionFailure() << "no line can give it";
  const std::string text = writer.Take();
  const ParsedScript parsed = ParseScript(text);
  if (parsed.error) return ::testing::AssertionFailure() << text << ": " << parsed.error->what;
  if (parsed.events.size() != 1 || !(parsed.events[0].keys == std::vector<std::string>{key}))
    return ::testing::AssertionFailure() << "read back otherwise from " << text;
  return ::testing::AssertionSuccess();
}

// Every character that the key table can hand the game, from any key with any of Ctrl, Alt and
// the system key held, and from any text a key can type, has a script line that gives it back;
// so a record never has to leave a key out.
TEST(ScriptWriterTest, EveryKeyTheKeyTableHandsOverIsWrittenAndReadBack) {
  std::set<std::string> handed;
  for (int place = 0; place <= static_cast<int>(KeyPlace::kPrintScreen); ++place)
    for (int held = 0; held < 8; ++held) {
      KeyPress press;
      press.place = static_cast<KeyPlace>(place);
      press.ctrl = (held & 1) != 0;
      press.alt = (held & 2) != 0;
      press.meta = (held & 4) != 0;
      KeyTable table;
      for (const std::string& key : table.Press(press).characters) handed.insert(key);
    }
  // Ctrl+Z and Ctrl+Y are among them, as the control characters 26 and 25.
  EXPECT_EQ(handed.count("\x1a"), 1u);
  EXPECT_EQ(handed.count("\x19"), 1u);
  // Text, one character at a time, as the window's text events and the page's keys give it.
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    std::string text;
    AppendUtf8(code, text);
    KeyTable table;
    for (const std::string& key : table.Typed(text).characters) handed.insert(key);
  }
  EXPECT_GT(handed.size(), 7000u);  // the whole of Shift-JIS, near enough
  for (const std::string& key : handed) EXPECT_TRUE(WrittenAndReadBack(key)) << Escaped(key);
}

// Keys in a row go on as few lines as the format allows, named keys on one key line, and the
// record of a roll taken back and made again reads back key for key.
TEST(ScriptWriterTest, RunsOfKeysShareALineAndReadBackInOrder) {
  const std::vector<std::string> keys = {"6", "2", " ", "3", "\x1a", "\x19", "u", "\r", "\x1a"};
  ScriptWriter writer;
  for (const std::string& key : keys) EXPECT_TRUE(writer.Key(key)) << Escaped(key);
  const std::string text = writer.Take();
  EXPECT_EQ(text, "type 62\nkey Space\ntype 3\nkey Ctrl+Z Ctrl+Y\ntype u\nkey Return Ctrl+Z\n");
  const ParsedScript parsed = ParseScript(text);
  ASSERT_FALSE(parsed.error);
  std::vector<std::string> back;
  for (const ScriptEvent& event : parsed.events)
    for (const std::string& key : event.keys) back.push_back(key);
  EXPECT_EQ(back, keys);
  // A control character that no key gives has no line; the record says so in a comment.
  ScriptWriter other;
  EXPECT_FALSE(other.Key("\x01"));
  EXPECT_EQ(other.Take(), "# a key that no script line can type was handed over here\n");
}

}  // namespace
}  // namespace morbane
