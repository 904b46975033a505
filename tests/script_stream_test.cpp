// Scripts read as a stream: the reader over a file in blocks, the player one event ahead, and the
// headless driver on a script from a pipe, checked line by line, against one from a file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/script/script.h"
#include "host/script/script_file.h"
#include "tests/child_process.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;
using child::Environment;
using child::FreshDir;
using child::Process;
using child::ReadFile;
using std::chrono::milliseconds;

// A temporary file holding `text`, read from its start.
struct TempFile {
  explicit TempFile(const std::string& text) : file(std::tmpfile()) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
  }
  ~TempFile() { std::fclose(file); }
  std::FILE* file;
};

std::vector<ScriptEvent> ReadAll(ScriptSource& source) {
  std::vector<ScriptEvent> events;
  for (ScriptEvent event; source.Next(event);) events.push_back(event);
  return events;
}

void ExpectSameEvents(const std::vector<ScriptEvent>& got, const std::vector<ScriptEvent>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_EQ(got[i].line, want[i].line);
    EXPECT_EQ(got[i].keys, want[i].keys);
    EXPECT_EQ(got[i].x, want[i].x);
    EXPECT_EQ(got[i].y, want[i].y);
    EXPECT_EQ(got[i].seconds_of_day, want[i].seconds_of_day);
    EXPECT_EQ(got[i].count, want[i].count);
    EXPECT_EQ(got[i].path, want[i].path);
  }
}

// Lines of every length around the reader's blocks of 64 KB, "\r\n" and "\n" ends, a line of
// the longest length, ignored lines and a last line without its end.
TEST(ScriptReaderTest, AFileReadInBlocksGivesTheEventsOfTheWholeText) {
  std::string text = "# a script\r\n\n";
  for (std::size_t length : {1u, 100u, 65530u, 65536u, 65537u, 70000u, 200000u}) {
    text += "type " + std::string(length, 'a' + length % 26) + (length % 2 ? "\r\n" : "\n");
    text += "idle " + std::to_string(length) + "\n";
  }
  text += "type " + std::string(kMaxLineBytes - 5, 'z') + "\r\n";
  text += "key Return Space\t KP4\nclick 639 399\nclock 23:59:59\n   \t\nshot a b.png  \nstop";
  const ParsedScript whole = ParseScript(text);
  ASSERT_FALSE(whole.error) << whole.error->what;
  ASSERT_EQ(whole.events.size(), 20u);

  TempFile file(text);
  ScriptReader reader(file.file, "s");
  ExpectSameEvents(ReadAll(reader), whole.events);
  EXPECT_EQ(reader.Problem(), "");
}

// However long a line is, the reader keeps only its start and reads no further than that:
// the first malformed line ends the reading, with its number and the message of a whole read.
TEST(ScriptReaderTest, AnOverlongLineEndsTheReadingWithoutReadingItToItsEnd) {
  const std::string first = "type ok\n";
  const std::string text = first + "type " + std::string(16 << 20, 'x') + "\nstop\n";
  TempFile file(text);
  ScriptReader reader(file.file, "big.txt");
  ScriptEvent event;
  ASSERT_TRUE(reader.Next(event));
  EXPECT_FALSE(reader.Next(event));
  ASSERT_TRUE(reader.Malformed());
  EXPECT_EQ(reader.Malformed()->line, 2);
  EXPECT_LE(std::ftell(file.file), static_cast<long>(first.size() + kMaxLineBytes + (128 << 10)));
  EXPECT_EQ(reader.Problem(), FormatScriptError("big.txt", *ParseScript(text).error));
  EXPECT_EQ(reader.Problem().rfind("big.txt:2: line longer than 1048576 bytes: type xxx", 0), 0u);
  EXPECT_FALSE(reader.Next(event));  // and stays ended
}

// A source that counts what it is asked for.
class CountingSource final : public ScriptSource {
 public:
  explicit CountingSource(std::vector<ScriptEvent> events) : list_(std::move(events)) {}
  bool Next(ScriptEvent& event) override {
    ++asked;
    return list_.Next(event);
  }
  int asked = 0;

 private:
  ScriptEventList list_;
};

struct NullSink final : InputSink {
  void PushKey(std::string key) override { keys.push_back(key); }
  void PressStop() override {}
  void PressPointer(int, int) override {}
  std::vector<std::string> keys;
};

TEST(ScriptPlayerTest, ReadsItsSourceOneEventAheadAndNoFurther) {
  auto counting = std::make_unique<CountingSource>(
      ParseScript("type a\nclock 01:00:00\ntype b\ntype c\ntype d\n").events);
  CountingSource& source = *counting;
  ScriptPlayer player(std::move(counting));
  NullSink sink;
  EXPECT_FALSE(player.Finished());
  EXPECT_EQ(source.asked, 1);
  ASSERT_TRUE(player.RunToNextInput(sink, [](const ScriptEvent&) {}));
  EXPECT_EQ(source.asked, 1);
  ASSERT_TRUE(player.RunToNextInput(sink, [](const ScriptEvent&) {}));
  EXPECT_EQ(source.asked, 3);  // the clock line, then the key
  EXPECT_EQ(sink.keys, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(player.SecondsOfDay(), 3600.0);
}

TEST(ScriptPlayerTest, AMalformedLineCutsTheRunWithStatusTwoWhenItIsReached) {
  const std::string text = "type a\nidle 2\nbogus\ntype b\n";
  ScriptPlayer player(std::make_unique<ScriptReader>(text, "pipe"));
  NullSink sink;
  EXPECT_TRUE(player.RunToNextInput(sink, [](const ScriptEvent&) {}));
  EXPECT_FALSE(player.RunToNextInput(sink, [](const ScriptEvent&) {}));  // the idle line
  EXPECT_FALSE(player.Unreadable());
  try {
    player.AtEnd();
    ADD_FAILURE() << "the malformed line was passed over";
  } catch (const ScriptUnreadable& cut) {
    EXPECT_EQ(cut.status, 2);
    EXPECT_EQ(cut.message, "pipe:3: unknown command \"bogus\": bogus");
  }
  EXPECT_TRUE(player.Unreadable());
  EXPECT_TRUE(player.AtEnd());
}

// ---- The headless driver on a script from a pipe --------------------------------------------

struct Ran {
  int status = -1;
  std::string errors;
};

// Runs the headless driver in `dir` on script.txt there, as a file or through a pipe.
Ran Headless(const fs::path& dir, bool piped, const std::string& outputs,
             const std::string& limit = "") {
  const std::string command = limit +
                              (piped ? " cat script.txt | exec \"$0\" --headless - "
                                     : " exec \"$0\" --headless script.txt ") +
                              outputs;
  Process process({"sh", "-c", command, MORBANE_BINARY}, Environment({}), dir);
  Ran run;
  const std::optional<int> status = process.Wait(milliseconds(60000));
  if (!status) {
    ADD_FAILURE() << "it hangs";
    return run;
  }
  run.status = *status;
  run.errors = process.Errors();
  return run;
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(HeadlessStreamTest, AScriptFromAPipePlaysAsTheSameScriptFromAFile) {
  const std::string script = ReadFile(fs::path(MORBANE_FIXTURES).parent_path().parent_path() /
                                      "data" / "screenshot.script") +
                             "text mid.txt\nkey Space\nidle 5\nshot mid.png\n";
  std::string shown[2];
  for (bool piped : {false, true}) {
    SCOPED_TRACE(piped ? "piped" : "file");
    const fs::path dir = FreshDir(piped ? "stream-piped" : "stream-file");
    Write(dir / "script.txt", script);
    const Ran run = Headless(dir, piped, "--screenshot end.png --text end.txt");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.errors, "");
    for (const char* name : {"mid.txt", "mid.png", "end.png", "end.txt"})
      shown[piped] += ReadFile(dir / name) + "|";
  }
  EXPECT_GT(shown[0].size(), 4000u);
  EXPECT_EQ(shown[0], shown[1]);
}

// A script from a file is checked in full before the game starts: nothing is written. One from a
// pipe is checked as it is read: the run ends at the malformed line with the same message, the
// lines before it have run, and the final outputs are not written.
TEST(HeadlessStreamTest, AMalformedLineOfAFileEndsBeforeTheGameAndOfAPipeWhenItIsRead) {
  const std::string script = "key Space\nshot early.png\nkey Space\nclock 25:00:00\nstop\n";
  for (bool piped : {false, true}) {
    SCOPED_TRACE(piped ? "piped" : "file");
    const fs::path dir = FreshDir(piped ? "malformed-piped" : "malformed-file");
    Write(dir / "script.txt", script);
    const Ran run = Headless(dir, piped, "--screenshot end.png --text end.txt");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors,
              std::string("morbane: ") + (piped ? "<stdin>" : "script.txt") +
                  ":4: clock time out of range (00:00:00 to 23:59:59): clock 25:00:00\n");
    EXPECT_EQ(fs::exists(dir / "early.png"), piped);
    EXPECT_FALSE(fs::exists(dir / "end.png"));
    EXPECT_FALSE(fs::exists(dir / "end.txt"));
  }
}

#if !defined(__SANITIZE_ADDRESS__)  // the address sanitizer needs more address space than this
// Memory does not grow with the script: 20 MB of lines, every one played, and endless bytes of a
// line that never ends, both within an address space of 50 MB, from a file and from a pipe.
TEST(HeadlessStreamTest, AScriptCostsNoMoreMemoryThanItsLongestLine) {
  std::string idle;
  while (idle.size() < (20u << 20)) idle += "idle 1\n";
  for (bool piped : {false, true}) {
    SCOPED_TRACE(piped ? "piped" : "file");
    const fs::path dir = FreshDir("long");
    Write(dir / "script.txt", idle);
    const Ran run = Headless(dir, piped, "--text end.txt", "ulimit -v 50000;");
    EXPECT_EQ(run.status, 3) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(fs::exists(dir / "end.txt"));
  }
  for (const char* source : {"/dev/zero", "-"}) {
    SCOPED_TRACE(source);
    Process process(
        {"sh", "-c",
         std::string("ulimit -v 50000; exec \"$0\" --headless ") + source + " < /dev/zero",
         MORBANE_BINARY},
        Environment({}), FreshDir("zero"));
    const std::optional<int> status = process.Wait(milliseconds(60000));
    ASSERT_TRUE(status) << "it hangs";
    EXPECT_EQ(*status, 2);
    EXPECT_EQ(process.Errors().rfind(std::string("morbane: ") +
                                         (source[0] == '-' ? "<stdin>" : "/dev/zero") +
                                         ":1: line longer than 1048576 bytes: \\x00\\x00",
                                     0),
              0u)
        << process.Errors();
  }
}
#endif

}  // namespace
}  // namespace morbane
