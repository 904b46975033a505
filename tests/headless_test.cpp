// The headless driver: when script lines run, virtual time, the PNG writer, and whole runs of a
// small stand-in game through the console.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "flow/intro.h"
#include "host/headless/headless_backend.h"
#include "host/base/png_writer.h"
#include "tests/child_process.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;

// Records what the driver delivers, in order.
class RecordingSink final : public InputSink {
 public:
  // Each event becomes one log line with its own prefix, so a single vector comparison checks
  // kind, value and order together. The character is kept raw: Return shows up as "key " plus a
  // carriage return, Space as "key " plus a second blank.
  void PushKey(std::string character) override { log.push_back("key " + character); }
  void PressStop() override { log.push_back("stop"); }
  void PressPointer(int x, int y) override {
    log.push_back("click " + std::to_string(x) + " " + std::to_string(y));
  }
  // Hands over the log and leaves it empty, so each check sees only what arrived since the
  // previous Take, normally the output of one GatherInput.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
  std::vector<std::string> log;
};

// The error text is read only when the expectation fails, which is exactly when parsed.error holds
// a value. EXPECT is used because ASSERT cannot return from a function with a result; a bad script
// therefore fails the test, but the test goes on with the events it got.
std::vector<ScriptEvent> Events(const std::string& script) {
  ParsedScript parsed = ParseScript(script);
  EXPECT_FALSE(parsed.error) << parsed.error->what;
  return parsed.events;
}

using child::FreshDir;
using child::ReadFile;

// A newline at the very end adds no extra element, while blank lines in between are kept as empty
// strings. Screen dumps can thus be checked for exactly 25 rows and indexed by row from 0.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

using child::Picture;

Picture ReadPng(const fs::path& path) {
  return child::ReadPicture(path);
}

// --- When the script's lines run ---------------------------------------------------------------

TEST(HeadlessBackendTest, EachReadRunsLinesUpToTheNextInputLine) {
  ScreenModel screen;
  // Five lines for six reads: type; clock together with idle; two more empty reads; key; stop. The
  // seventh call finds the script used up and throws.
  HeadlessBackend backend(screen, Events("type ab\nclock 01:00:00\nidle 3\nkey Return\nstop\n"));
  RecordingSink sink;

  backend.GatherInput(sink, false);
  // One type line delivers all its characters in a single read, yet counts as one event in
  // EventsRun.
  EXPECT_EQ(sink.Take(), (std::vector<std::string>{"key a", "key b"}));
  EXPECT_EQ(backend.EventsRun(), 1u);
  EXPECT_DOUBLE_EQ(backend.SecondsOfDay(), HeadlessBackend::kStartSecondsOfDay);

  // The clock line runs with the idle line; that read is the first of the three empty ones.
  backend.GatherInput(sink, false);
  EXPECT_TRUE(sink.Take().empty());
  EXPECT_EQ(backend.EventsRun(), 3u);
  EXPECT_DOUBLE_EQ(backend.SecondsOfDay(), 3600.0);
  for (int read = 2; read <= 3; ++read) {
    SCOPED_TRACE(read);
    // Checked before the read: the first idle read has already been used, so 2 are pending before
    // read 2 and 1 before read 3. No further script line may run meanwhile, hence EventsRun
    // staying at 3.
    EXPECT_EQ(backend.IdlePending(), 4 - read);
    backend.GatherInput(sink, false);
    EXPECT_TRUE(sink.Take().empty());
    EXPECT_EQ(backend.EventsRun(), 3u);
  }

  backend.GatherInput(sink, false);
  EXPECT_EQ(sink.Take(), std::vector<std::string>{"key \r"});
  backend.GatherInput(sink, false);
  EXPECT_EQ(sink.Take(), std::vector<std::string>{"stop"});
  EXPECT_THROW(backend.GatherInput(sink, false), HeadlessScriptEnd);
}

TEST(HeadlessBackendTest, WaitingReadGoesOnUntilAKeyOrStop) {
  ScreenModel screen;
  HeadlessBackend backend(screen,
                          Events("idle 5\nclock 02:00:00\nidle 2\nkey Space\nstop\ntype z\n"));
  RecordingSink sink;
  // One waiting read passes over both idle lines and applies the clock line between them, coming
  // back only with the Space. The stop line directly after it stays for the next read, since an
  // input line closes the read.
  backend.GatherInput(sink, true);
  EXPECT_EQ(sink.Take(), std::vector<std::string>{"key  "});
  EXPECT_DOUBLE_EQ(backend.SecondsOfDay(), 7200.0);
  EXPECT_EQ(backend.IdlePending(), 0);
  backend.GatherInput(sink, true);  // a STOP press alone ends the wait
  EXPECT_EQ(sink.Take(), std::vector<std::string>{"stop"});
  backend.GatherInput(sink, true);
  EXPECT_EQ(sink.Take(), std::vector<std::string>{"key z"});
}

TEST(HeadlessBackendTest, AClickIsAnInputLineThatEndsAWait) {
  ScreenModel screen;
  // The first two reads show that type and click each end a read even without an empty line
  // between them. The waiting read then runs the clock line and the second click together, so both
  // the click and the 3600 seconds are visible after it.
  HeadlessBackend backend(screen, Events("type a\nclick 3 4\nclock 01:00:00\nclick 639 0\n"));
  RecordingSink sink;
  backend.GatherInput(sink, false);
  EXPECT_EQ(sink.Take(), std::vector<std::string>{"key a"});
  backend.GatherInput(sink, false);
  EXPECT_EQ(sink.Take(), std::vector<std::string>{"click 3 4"});
  backend.GatherInput(sink, true);
  EXPECT_EQ(sink.Take(), std::vector<std::string>{"click 639 0"});
  EXPECT_DOUBLE_EQ(backend.SecondsOfDay(), 3600.0);
  EXPECT_THROW(backend.GatherInput(sink, true), HeadlessScriptEnd);
}

TEST(HeadlessBackendTest, ScriptEndsOnTheReadAfterItsLastLines) {
  // Lines after the last input line run at the next read, which then finds no key; the read
  // after that ends the run.
  for (bool wait : {false, true}) {
    SCOPED_TRACE(wait);
    ScreenModel screen;
    HeadlessBackend backend(screen, Events("type a\nclock 03:00:00\n"));
    RecordingSink sink;
    backend.GatherInput(sink, wait);
    EXPECT_EQ(sink.Take(), std::vector<std::string>{"key a"});
    backend.GatherInput(sink, wait);
    EXPECT_TRUE(sink.Take().empty());
    EXPECT_DOUBLE_EQ(backend.SecondsOfDay(), 3 * 3600.0);
    EXPECT_THROW(backend.GatherInput(sink, wait), HeadlessScriptEnd);
  }
  ScreenModel screen;
  // A script of comments alone yields no events, so even the first read ends the run; there is no
  // last empty read as in the loop above.
  HeadlessBackend empty(screen, Events("# nothing\n"));
  RecordingSink sink;
  EXPECT_THROW(empty.GatherInput(sink, true), HeadlessScriptEnd);
}

TEST(HeadlessBackendTest, PendingIdleReadsOutlastTheScript) {
  ScreenModel screen;
  HeadlessBackend backend(screen, Events("idle 2\n"));
  RecordingSink sink;
  // The first read runs the idle line and counts as one of its two empty reads, the second uses up
  // the other. Although no script line is left by then, the end is signalled only at the third
  // read.
  backend.GatherInput(sink, false);
  backend.GatherInput(sink, false);
  EXPECT_TRUE(sink.Take().empty());
  EXPECT_THROW(backend.GatherInput(sink, false), HeadlessScriptEnd);
}

TEST(HeadlessBackendTest, ShotThatCannotBeWrittenStopsTheRun) {
  // The parent directory does not exist, so opening the file must fail. Its name contains blanks,
  // so finding the whole path in the message also shows that the command takes the rest of the
  // line as the file name.
  const fs::path missing = FreshDir("shot_fail") / "no such dir" / "a.png";
  for (const std::string command : {"shot ", "text "}) {
    SCOPED_TRACE(command);
    ScreenModel screen;
    HeadlessBackend backend(screen, Events("type a\n" + command + missing.string() + "\n"));
    RecordingSink sink;
    backend.GatherInput(sink, false);
    try {
      backend.GatherInput(sink, false);
      ADD_FAILURE() << "no failure reported";
    } catch (const HeadlessOutputFailed& failure) {
      EXPECT_NE(failure.message.find("script line 2"), std::string::npos) << failure.message;
      EXPECT_NE(failure.message.find(missing.string()), std::string::npos) << failure.message;
    }
  }
}

// --- Virtual time ------------------------------------------------------------------------------

TEST(HeadlessBackendTest, TimeAdvancesOnlyBySpentTimeAndWrapsAtMidnight) {
  ScreenModel screen;
  HeadlessBackend backend(screen, Events("clock 23:59:59\nidle 1\n"));
  RecordingSink sink;
  for (int i = 0; i < 1000; ++i) backend.SpendTime(timing::kIntroPollMs, sink);
  EXPECT_DOUBLE_EQ(backend.VirtualMs(), 1000 * timing::kIntroPollMs);
  // 1000 polls of kIntroPollMs milliseconds add up to kIntroPollMs seconds, so the constant can be
  // added directly to noon in seconds. The clock line has not run yet: spending time does not
  // advance the script.
  EXPECT_DOUBLE_EQ(backend.SecondsOfDay(), 12 * 3600.0 + timing::kIntroPollMs);

  // The clock line takes effect at the next read and runs on from there.
  backend.GatherInput(sink, false);
  EXPECT_DOUBLE_EQ(backend.SecondsOfDay(), 86399.0);
  backend.SpendTime(400, sink);
  EXPECT_NEAR(backend.SecondsOfDay(), 86399.4, 1e-9);
  backend.SpendTime(1100, sink);
  // 86399.4 plus 1.1 seconds is 86400.5, which wraps to 0.5 past midnight.
  EXPECT_NEAR(backend.SecondsOfDay(), 0.5, 1e-9);
  // Exactly one whole day more must land on the same time of day. The tolerance is wider here
  // because the sums are larger.
  backend.SpendTime(86400.0 * 1000, sink);
  EXPECT_NEAR(backend.SecondsOfDay(), 0.5, 1e-6);
}

// --- The PNG writer ----------------------------------------------------------------------------

TEST(PngWriterTest, WritesEightBitRgbThatReadsBack) {
  const fs::path path = FreshDir("png") / "small.png";
  // Six pixels, row by row, for a picture 3 wide and 2 high. 0x123456 has three different channel
  // values, so swapped channels would show; as index 3 it is read back at (0, 1), the start of the
  // second row.
  const std::vector<Rgb> pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
  std::string error;
  ASSERT_TRUE(WritePng(path.string(), pixels, 3, 2, &error)) << error;
  const Picture picture = ReadPng(path);
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ(picture.format, static_cast<unsigned>(PNG_FORMAT_RGB));
  ASSERT_EQ(picture.width, 3u);
  ASSERT_EQ(picture.height, 2u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(picture.At(i % 3, i / 3), pixels[i]) << i;
}

TEST(PngWriterTest, ReportsBadPicturesAndUnwritablePaths) {
  const fs::path dir = FreshDir("png_fail");
  std::string error;
  // Five pixels cannot fill 3 x 2, so the call must refuse before a file appears; the check at the
  // end confirms that neither refused picture left an a.png behind.
  EXPECT_FALSE(WritePng((dir / "a.png").string(), std::vector<Rgb>(5), 3, 2, &error));
  EXPECT_NE(error.find("a.png"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(WritePng((dir / "a.png").string(), {}, 0, 0, &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(WritePng((dir / "none" / "b.png").string(), std::vector<Rgb>(6), 3, 2, &error));
  EXPECT_NE(error.find("b.png"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir / "a.png"));
}

// --- Whole runs --------------------------------------------------------------------------------

constexpr Rgb kRed = 0xFF0000;

// A stand-in for the game: prints, reads keys every way the game does, reads the clock and
// draws one pixel; ends by itself after the key "q", otherwise waits for a key again.
void SmallGame() {
  // The row numbers in the run tests follow from these prints: 0 READY, 1 the key, 2 the number
  // prompt with its echo, 3 the number, 4 the poll count, 5 the clock, 6 NOT REACHED. Changing a
  // print here shifts those indices.
  Console& con = Con();
  con.SelectScreenMode(0, 3, 1, 1);
  con.SetTextSize(80, 25);
  con.ClearScreen();
  con.SetTextWindow(1, 25);
  con.PrintText("READY", true);
  const std::string key = con.WaitKey();
  con.PrintText("KEY " + key, true);
  const float number = con.AskNumber("SIZE");
  con.PrintNumber(number, true);
  // Counts the polls that came back empty before the first key, which makes the script's idle
  // count visible on the screen: idle 2400 must print 2400.
  int polls = 0;
  std::string last;
  while ((last = con.PollKey()).empty()) ++polls;
  con.PrintText("POLLS", false);
  con.PrintNumber(static_cast<float>(polls), true);
  con.PrintText(con.ClockText(), true);
  // Both corners are the same point, so exactly one pixel is drawn. Colour 4 is expected as kRed
  // in the PNG.
  con.FillBox(600, 300, 600, 300, 4);
  if (last == "q") con.EndProgram();
  // With any last key but "q" the game stops here until the script runs out, which is how the
  // status 3 test gets its ending.
  con.WaitKey();
  con.PrintText("NOT REACHED", true);
}

struct RunResult {
  // No test expects -1, so a result that was not filled in cannot pass for a real exit status.
  int status = -1;
  std::string errors;
};

RunResult RunScript(const fs::path& dir, const std::string& script, std::vector<std::string> args) {
  // The stream is a temporary, closed at the end of this statement, so the script is completely on
  // disk before RunHeadless opens it. Binary mode keeps the newlines as given.
  std::ofstream(dir / "script.txt", std::ios::binary) << script;
  // The script's path goes in front of the options, without a program name, as RunHeadless takes
  // its arguments.
  args.insert(args.begin(), (dir / "script.txt").string());
  std::ostringstream errors;
  RunResult run;
  run.status = RunHeadless(args, SmallGame, errors);
  run.errors = errors.str();
  return run;
}

TEST(HeadlessRunTest, GameEndingByItselfWritesTheFinalScreen) {
  const fs::path dir = FreshDir("run_end");
  const std::string script =
      "type x\n"
      "text " +
      (dir / "mid.txt").string() +
      "\n"
      "type 12\n"
      "key Return\n"
      "clock 08:30:00\n"
      "idle 2400\n"
      "type q\n";
  const RunResult run =
      RunScript(dir, script,
                {"--screenshot", (dir / "end.png").string(), "--text", (dir / "end.txt").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");

  // The text line ran at the first read of the number input, after its prompt.
  const std::vector<std::string> mid = Lines(ReadFile(dir / "mid.txt"));
  ASSERT_EQ(mid.size(), 25u);
  EXPECT_EQ(mid[0], "READY");
  EXPECT_EQ(mid[1], "KEY x");
  EXPECT_EQ(mid[2], "SIZE?");
  EXPECT_EQ(mid[3], "");

  const std::vector<std::string> end = Lines(ReadFile(dir / "end.txt"));
  ASSERT_EQ(end.size(), 25u);
  EXPECT_EQ(end[2], "SIZE? 12");
  // The number is printed with a leading blank, which also separates it from "POLLS" in the next
  // row.
  EXPECT_EQ(end[3], " 12");
  EXPECT_EQ(end[4], "POLLS 2400");
  // The clock line runs at the first poll, together with the idle line. From 08:30:00 on, each of
  // the 2400 empty polls adds kEmptyPollMs, divided by 1000 for seconds.
  EXPECT_EQ(end[5], FormatClock(8 * 3600 + 30 * 60 + 2400 * timing::kEmptyPollMs / 1000));
  EXPECT_EQ(end[6], "");

  const Picture picture = ReadPng(dir / "end.png");
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ(picture.format, static_cast<unsigned>(PNG_FORMAT_RGB));
  ASSERT_EQ(picture.width, static_cast<unsigned>(kScreenWidth));
  ASSERT_EQ(picture.height, static_cast<unsigned>(kScreenHeight));
  EXPECT_EQ(picture.At(600, 300), kRed);
  // Black neighbours to the right and below show that the box did not spill over its single pixel.
  EXPECT_EQ(picture.At(601, 300), 0u);
  EXPECT_EQ(picture.At(600, 301), 0u);
}

TEST(HeadlessRunTest, ScriptRunningOutEndsWithStatusThree) {
  const fs::path dir = FreshDir("run_out");
  const RunResult run = RunScript(
      dir, "type x\ntype 5\nkey Return\ntype r\nshot " + (dir / "last.png").string() + "\n",
      {"--text", (dir / "end.txt").string()});
  EXPECT_EQ(run.status, 3) << run.errors;
  EXPECT_EQ(run.errors, "");
  const std::vector<std::string> end = Lines(ReadFile(dir / "end.txt"));
  ASSERT_EQ(end.size(), 25u);
  // The "r" is ready at the first poll, so no poll comes back empty. Row 6 stays blank because the
  // wait for another key did not return, and the text file is still written although the run ended
  // with status 3.
  EXPECT_EQ(end[4], "POLLS 0");
  EXPECT_EQ(end[6], "");
  // The shot line ran at the final wait for a key, with the pixel drawn.
  const Picture last = ReadPng(dir / "last.png");
  ASSERT_TRUE(last.ok);
  EXPECT_EQ(last.At(600, 300), kRed);
}

TEST(HeadlessRunTest, BadCommandLinesAndScriptsEndWithStatusTwoBeforeTheGame) {
  const fs::path dir = FreshDir("run_bad");
  const std::string out = (dir / "out.txt").string();
  struct Case {
    std::string script;
    std::vector<std::string> args;
    std::string message;  // a part of the one error line
  };
  // Every case gives either a bad script or bad arguments. The script cases expect the line number
  // in the message, and the unknown key also expects the offending line quoted; "--" ends the
  // options, so what follows counts as a second script.
  const std::vector<Case> cases = {
      {"type x\nkey Enter\n",
       {"--text", out},
       "script.txt:2: unknown key name \"Enter\": key Enter"},
      {"# a\nclock 25:00:00\n", {"--text", out}, ":2: clock time out of range"},
      {"type x\n", {"--text", out, "--window"}, "unknown option --window"},
      {"type x\n", {"--text"}, "--text needs a file name"},
      {"type x\n", {"--text="}, "--text needs a file name"},
      {"type x\n", {"--text", ""}, "--text needs a file name"},
      {"type x\n", {"--text", "-", "--screenshot=-"}, "cannot both write to standard output"},
      {"type x\n", {"--clear-view=yes"}, "--clear-view takes no value"},
      {"type x\n", {"--text", out, "--", "other.txt"}, "more than one script (other.txt)"},
      {"type x\n", {"--text", out, "other.txt"}, "more than one script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult run = RunScript(dir, c.script, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    // Exactly one newline means one error line. Since out.txt is shared by all cases and must not
    // exist after any of them, one run that got as far as writing output would be noticed.
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_FALSE(fs::exists(out));
  }

  std::ostringstream errors;
  EXPECT_EQ(RunHeadless({}, SmallGame, errors), 2);
  EXPECT_NE(errors.str().find("no script"), std::string::npos) << errors.str();
  // Empties the stream, so the next searches cannot match the message of the previous call.
  errors.str("");
  EXPECT_EQ(RunHeadless({(dir / "missing.txt").string()}, SmallGame, errors), 2);
  EXPECT_NE(errors.str().find("cannot read script"), std::string::npos) << errors.str();
  EXPECT_NE(errors.str().find("No such file"), std::string::npos) << errors.str();
}

TEST(HeadlessRunTest, OutputThatCannotBeWrittenEndsWithStatusOne) {
  const fs::path dir = FreshDir("run_unwritable");
  const std::string bad = (dir / "none" / "x.png").string();
  // The game itself ends normally through "q", so the status 1 comes from the final screenshot
  // alone and takes the place of the 0.
  const RunResult at_end =
      RunScript(dir, "type x\ntype 1\nkey Return\ntype q\n", {"--screenshot", bad});
  EXPECT_EQ(at_end.status, 1);
  EXPECT_NE(at_end.errors.find(bad), std::string::npos) << at_end.errors;

  const RunResult midway = RunScript(dir, "type x\nshot " + bad + "\ntype 1\nkey Return\ntype q\n",
                                     {"--text", (dir / "end.txt").string()});
  EXPECT_EQ(midway.status, 1);
  EXPECT_NE(midway.errors.find("script line 2"), std::string::npos) << midway.errors;
  EXPECT_FALSE(fs::exists(dir / "end.txt"));
}

}  // namespace
}  // namespace morbane
