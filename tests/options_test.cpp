// The command line read the GNU way (values after '=' or as the next argument, -h and -V, "--",
// the last of a repeated option counting) and standard output as the program's output: a dash
// for the headless driver's final screen, and a write that fails ending with status 1.
#include "host/cli/options.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/child_process.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// What a command line was read as, in one line to compare and to show.
std::string Described(const ParsedOptions& parsed) {
  if (!parsed.error.empty()) return "refused: " + parsed.error;
  const Options& o = parsed.options;
  const auto stage = [](const std::optional<StagePreset>& s) {
    return s ? s->number + "-" + s->size + "-" + s->difficulty : std::string("none");
  };
  const std::string language = o.language == Language::kEnglish ? " en" : " ja";
  switch (o.mode) {
    case Options::Mode::kHelp:
      return "help";
    case Options::Mode::kVersion:
      return "version";
    case Options::Mode::kDayStage:
      return "day stage " + o.day_stage_date;
    case Options::Mode::kHeadless:
      return "headless [" + o.headless.script + "] shot [" + o.headless.screenshot + "] text [" +
             o.headless.text + "] stage " + stage(o.headless.stage) +
             (o.headless.clear_view ? " clear" : "") + language;
    case Options::Mode::kWindow:
      break;
  }
  const WindowOptions& w = o.window;
  return "window scale " + std::to_string(w.scale) + (w.fullscreen ? " fullscreen" : "") +
         (w.integer ? " integer" : "") + " stage " + stage(w.stage) + " record [" + w.record +
         "] replay [" + w.replay + "]" + (w.clear_view ? " clear" : "") +
         (w.today ? " today" : "") + language;
}

std::string Read(const std::vector<std::string>& args) {
  return Described(ParseOptions(args));
}

std::string Shown(const std::vector<std::string>& args) {
  std::string shown;
  for (const std::string& a : args) shown += " [" + a + "]";
  return shown;
}

const std::string kPlainWindow = "window scale 0 stage none record [] replay [] ja";

TEST(OptionsTest, ValueFollowsTheOptionOrItsEqualsSign) {
  struct Case {
    std::vector<std::string> spaced, joined;
    std::string read;
  };
  const std::vector<Case> cases = {
      {{"--scale", "2"}, {"--scale=2"}, "window scale 2 stage none record [] replay [] ja"},
      {{"--stage", "983-6-3", "--record", "r.txt", "--language", "en"},
       {"--stage=983-6-3", "--record=r.txt", "--language=en"},
       "window scale 0 stage 983-6-3 record [r.txt] replay [] en"},
      {{"--replay", "a=b.txt"},
       {"--replay=a=b.txt"},
       "window scale 0 stage none record [] replay [a=b.txt] ja"},
      // A value is taken whatever it holds, as getopt takes it.
      {{"--record", "--x"},
       {"--record=--x"},
       "window scale 0 stage none record [--x] replay [] ja"},
      {{"--help"}, {"-h"}, "help"},
      {{"--version"}, {"-V"}, "version"},
      {{"--headless", "s.txt", "--screenshot", "a.png", "--text", "b.txt", "--stage", "1-4-1"},
       {"--headless=s.txt", "--screenshot=a.png", "--text=b.txt", "--stage=1-4-1"},
       "headless [s.txt] shot [a.png] text [b.txt] stage 1-4-1 ja"},
      {{"--headless", "s.txt", "--help"}, {"--headless", "s.txt", "-h"}, "help"},
      {{"--day-stage", "2028-02-29"}, {"--day-stage=2028-02-29"}, "day stage 2028-02-29"},
      {{"--today", "--scale", "3"},
       {"--today", "--scale=3"},
       "window scale 3 stage none record [] replay [] today ja"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.spaced) + " and" + Shown(c.joined));
    const std::string spaced = Read(c.spaced);
    EXPECT_EQ(spaced, Read(c.joined));
    EXPECT_EQ(spaced, c.read);
  }
}

TEST(OptionsTest, AnOptionGivenAgainTakesItsLastValue) {
  struct Case {
    std::vector<std::string> args;
    std::string read;
  };
  const std::vector<Case> cases = {
      {{"--scale", "2", "--scale=5"}, "window scale 5 stage none record [] replay [] ja"},
      {{"--fullscreen", "--integer", "--fullscreen", "--integer", "--clear-view", "--clear-view"},
       "window scale 0 fullscreen integer stage none record [] replay [] clear ja"},
      {{"--language", "en", "--language", "ja"}, kPlainWindow},
      {{"--stage", "1-4-1", "--stage", "2-6-3.5"},
       "window scale 0 stage 2-6-3.5 record [] replay [] ja"},
      {{"--record", "a.txt", "--record", "b.txt"},
       "window scale 0 stage none record [b.txt] replay [] ja"},
      {{"--replay", "a.txt", "--replay=b.txt"},
       "window scale 0 stage none record [] replay [b.txt] ja"},
      {{"--headless", "s.txt",        "--text",  "a.txt",        "--text",
        "b.txt",      "--screenshot", "-",       "--screenshot", "c.png",
        "--stage",    "1-4-1",        "--stage", "5-8-2",        "--language",
        "en",         "--language",   "ja",      "--clear-view", "--clear-view"},
       "headless [s.txt] shot [c.png] text [b.txt] stage 5-8-2 clear ja"},
      // Only the last counts for going to standard output too.
      {{"--headless", "s.txt", "--text", "-", "--screenshot", "-", "--text", "t.txt"},
       "headless [s.txt] shot [-] text [t.txt] stage none ja"},
      // Each value is checked as it comes: a wrong one is refused even when another follows.
      {{"--scale", "0", "--scale", "2"},
       "refused: --scale takes a whole number from 1 to 16, not '0' (try --help)"},
      {{"--language", "fr", "--language", "en"},
       "refused: --language takes ja or en, not 'fr' (try --help)"},
      // The options that cannot go together still cannot, whichever came last.
      {{"--record", "a.txt", "--replay", "b.txt", "--record", "c.txt"},
       "refused: --record and --replay cannot go together (try --help)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.args));
    EXPECT_EQ(Read(c.args), c.read);
  }
}

TEST(OptionsTest, DoubleDashEndsTheOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string read;
  };
  const std::vector<Case> cases = {
      {{"--"}, kPlainWindow},
      {{"--scale", "2", "--"}, "window scale 2 stage none record [] replay [] ja"},
      {{"--", "--scale", "2"}, "refused: unexpected argument '--scale' (try --help)"},
      {{"--", "-h"}, "refused: unexpected argument '-h' (try --help)"},
      {{"--", "--headless", "s.txt"}, "refused: unexpected argument '--headless' (try --help)"},
      // A value is not an option: "--" as a file name.
      {{"--record", "--"}, "window scale 0 stage none record [--] replay [] ja"},
      // The driver's script may start with a dash, or be the dash of standard input.
      {{"--headless", "--text", "t.txt", "--", "-odd.txt"},
       "headless [-odd.txt] shot [] text [t.txt] stage none ja"},
      {{"--headless", "--", "-"}, "headless [-] shot [] text [] stage none ja"},
      {{"--headless", "-"}, "headless [-] shot [] text [] stage none ja"},
      {{"--headless", "--", "--", "--"},
       "refused: more than one script (--); " + std::string(kHeadlessUsage)},
      {{"--headless", "s.txt", "--", "--text", "t.txt"},
       "refused: more than one script (--text); " + std::string(kHeadlessUsage)},
      {{"--headless=-", "--", "x.txt"},
       "refused: more than one script (x.txt); " + std::string(kHeadlessUsage)},
      {{"--headless", "--"}, "refused: no script given; " + std::string(kHeadlessUsage)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.args));
    EXPECT_EQ(Read(c.args), c.read);
  }
}

TEST(OptionsTest, MalformedOptionsAreRefusedWithTheirName) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // the whole refusal
  };
  const std::string usage = std::string("; ") + kHeadlessUsage;
  const std::vector<Case> cases = {
      {{"--fullscreen=yes"}, "--fullscreen takes no value (try --help)"},
      {{"--integer="}, "--integer takes no value (try --help)"},
      {{"--clear-view=1"}, "--clear-view takes no value (try --help)"},
      {{"--help=x"}, "--help takes no value (try --help)"},
      {{"--version=", "--help"}, "--version takes no value (try --help)"},
      {{"--scale="}, "--scale takes a whole number from 1 to 16, not '' (try --help)"},
      {{"--scale"}, "--scale needs a number (try --help)"},
      {{"--record="}, "--record needs a file name (try --help)"},
      {{"--replay", ""}, "--replay needs a file name (try --help)"},
      {{"--language="}, "--language takes ja or en, not '' (try --help)"},
      {{"--stage"}, "--stage needs a stage, such as 983-6-3 (try --help)"},
      {{"--today=1"}, "--today takes no value (try --help)"},
      {{"--today", "--stage", "1-4-1"},
       "--today and --stage cannot go together: each names the first stage"},
      {{"--today", "--replay", "r.txt"},
       "--today and --replay cannot go together: the script starts the run"},
      {{"--day-stage"}, "--day-stage needs a date, YYYY-MM-DD, such as 2027-01-03 (try --help)"},
      {{"--day-stage", "2027-02-29"},
       "--day-stage needs a date, YYYY-MM-DD, such as 2027-01-03 (try --help)"},
      {{"--headless=s.txt", "--scale=2"}, "unknown option --scale=2" + usage},
      {{"--scale", "2", "--headless"}, "--headless must come first (try --help)"},
      {{"--headless=x", "--headless"}, "unknown option --headless" + usage},
      {{"--bogus=1"}, "unknown option '--bogus=1' (try --help)"},
      {{"--=x"}, "unknown option '--=x' (try --help)"},
      {{"-"}, "unexpected argument '-' (try --help)"},
      {{"-hV"}, "unknown option '-hV' (try --help)"},
      {{"-h=1"}, "unknown option '-h=1' (try --help)"},
      {{"--h"}, "unknown option '--h' (try --help)"},
      {{"--headless", "s.txt", "--text"}, "--text needs a file name"},
      {{"--headless", "s.txt", "--screenshot="}, "--screenshot needs a file name"},
      {{"--headless", "s.txt", "--clear-view=no"}, "--clear-view takes no value" + usage},
      {{"--headless", "s.txt", "--help=1"}, "--help takes no value" + usage},
      {{"--headless", "s.txt", "--text=-", "--screenshot", "-"},
       "--screenshot - and --text - cannot both write to standard output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.args));
    EXPECT_EQ(ParseOptions(c.args).error, c.error);
  }
}

// The program run as `sh -c 'exec morbane ARGS >OUT'`, so that its standard output can be any
// file: a full disk (/dev/full), a terminal.
struct Ran {
  int status = -100;
  std::string out, errors;
};

Ran RunWithOutput(const fs::path& dir, const std::vector<std::string>& args, const std::string& out,
                  child::Stream stream = child::Stream::kFile) {
  std::vector<std::string> argv = {"sh", "-c", "exec \"$0\" \"$@\"" + out, MORBANE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  child::Process run(argv, child::Environment({}), dir, stream);
  Ran ran;
  const std::optional<int> status = run.Wait(milliseconds(30000));
  if (!status) {
    ADD_FAILURE() << "still running: it hangs";
    return ran;
  }
  ran.status = *status;
  ran.out = child::ReadFile(dir / "stdout.txt");
  ran.errors = run.Errors();
  return ran;
}

const char* const kFullDisk = "morbane: cannot write standard output: No space left on device\n";

// The usage, the version and the headless driver's final screen, written to a full disk: one
// line says so, and the status is 1 (not 0 as if all had been written). To a reader that has
// gone away, nothing was wanted: status 0 and no message (`morbane --help | head -n 1`).
TEST(StandardOutputTest, WhatCannotBeWrittenEndsWithOneLineAndStatusOne) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Case {
    std::vector<std::string> args;
    int status;  // to a file or a pipe
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0},
      {{"-h"}, 0},
      {{"--version"}, 0},
      {{"-V"}, 0},
      {{"--headless", "script.txt", "--text", "-"}, 0},
      {{"--headless", "script.txt", "--screenshot=-", "--clear-view"}, 0},
      {{"--headless", "script.txt", "--screenshot", "-", "--text", "final.txt"}, 0},
      // The script runs out: the outputs hold the screen of that moment, as for files.
      {{"--headless", "short.txt", "--text", "-"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.args));
    const fs::path dir = child::FreshDir("full_disk");
    std::ofstream(dir / "script.txt") << "stop\n";
    std::ofstream(dir / "short.txt") << "key Space\n";
    const Ran written = RunWithOutput(dir, c.args, "");
    EXPECT_EQ(written.status, c.status) << written.errors;
    EXPECT_EQ(written.errors, "");
    EXPECT_NE(written.out, "");

    const Ran full = RunWithOutput(dir, c.args, " >/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.errors, kFullDisk);

    const Ran gone = RunWithOutput(dir, c.args, "", child::Stream::kBrokenPipe);
    EXPECT_EQ(gone.status, c.status);
    EXPECT_EQ(gone.errors, "");
  }
}

// "-" for --text or --screenshot writes to standard output the very bytes that the file gets,
// and makes no file named "-".
TEST(StandardOutputTest, DashSendsTheFinalScreenToStandardOutput) {
  const fs::path dir = child::FreshDir("dash");
  std::ofstream(dir / "script.txt") << "stop\n";
  const Ran files = RunWithOutput(
      dir, {"--headless", "script.txt", "--screenshot", "final.png", "--text", "final.txt"}, "");
  ASSERT_EQ(files.status, 0) << files.errors;
  const std::string png = child::ReadFile(dir / "final.png");
  const std::string text = child::ReadFile(dir / "final.txt");
  ASSERT_EQ(png.rfind("\x89PNG\r\n\x1a\n", 0), 0u);
  ASSERT_NE(text.find("MORBANE"), std::string::npos) << text;

  const Ran text_out = RunWithOutput(dir, {"--headless", "script.txt", "--text", "-"}, "");
  EXPECT_EQ(text_out.status, 0) << text_out.errors;
  EXPECT_EQ(text_out.out, text);
  const Ran png_out =
      RunWithOutput(dir, {"--headless", "script.txt", "--screenshot=-", "--text", "again.txt"}, "");
  EXPECT_EQ(png_out.status, 0) << png_out.errors;
  EXPECT_TRUE(png_out.out == png) << "standard output is not the PNG file's bytes";
  EXPECT_EQ(child::ReadFile(dir / "again.txt"), text);
  EXPECT_FALSE(fs::exists(dir / "-"));
}

// A PNG is not written to a terminal, where its bytes would be noise that could drive it: the run
// is refused before it starts. The text goes there as the window's does.
TEST(StandardOutputTest, APictureIsNotWrittenToATerminal) {
  if (!child::Installed("script")) GTEST_SKIP() << "needs script (util-linux) for a terminal";
  const fs::path dir = child::FreshDir("terminal");
  std::ofstream(dir / "script.txt") << "stop\n";
  const auto on_terminal = [&](const std::string& options) {
    // script(1) runs the command on a terminal of its own and copies what it shows.
    const std::string command =
        std::string(MORBANE_BINARY) + " --headless script.txt --language en " + options;
    child::Process run({"script", "-qec", command, "/dev/null"}, child::Environment({}), dir);
    Ran ran;
    const std::optional<int> status = run.Wait(milliseconds(30000));
    if (!status) ADD_FAILURE() << "still running: it hangs";
    ran.status = status.value_or(-100);
    ran.out = run.Output();
    return ran;
  };
  const Ran picture = on_terminal("--screenshot -");
  EXPECT_EQ(picture.status, 2);
  EXPECT_EQ(
      picture.out.rfind("morbane: --screenshot - writes a PNG, which a terminal cannot show", 0),
      0u)
      << picture.out;
  EXPECT_EQ(picture.out.find("PNG\r"), std::string::npos) << "the picture was written";
  const Ran text = on_terminal("--text -");
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out.rfind("Forced quit.", 0), 0u) << text.out;
}

}  // namespace
}  // namespace morbane
