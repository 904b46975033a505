// When the machine lets the game down: no display, a script that cannot be read or is malformed,
// an unknown option, an output that cannot be written, no sound. Runs the real binary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/child_process.h"
#include "tests/desktop.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

using child::Environment;
using child::FreshDir;
using child::Installed;
using child::Process;
using child::ReadFile;

// A run that must end by itself, well within the limit: a hang is a failure, not a stuck test.
struct Ended {
  int status = -100;
  std::string errors;
};

Ended RunToEnd(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               const fs::path& dir, seconds limit = seconds(30)) {
  std::vector<std::string> argv = {MORBANE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  Process process(argv, Environment(env), dir);
  Ended ended;
  if (!process.Started()) {
    ADD_FAILURE() << "fork failed";
    return ended;
  }
  const std::optional<int> status = process.Wait(limit);
  if (!status) {
    ADD_FAILURE() << "still running after " << limit.count() << " s: it hangs";
    return ended;
  }
  ended.status = *status;
  ended.errors = process.Errors();
  return ended;
}

// One line on standard error, from the program, that says what went wrong.
::testing::AssertionResult OneLineNaming(const std::string& errors, const std::string& problem) {
  if (errors.empty() || errors.back() != '\n' || errors.find('\n') != errors.size() - 1)
    return ::testing::AssertionFailure() << "not one line: \"" << errors << "\"";
  if (errors.rfind("morbane: ", 0) != 0)
    return ::testing::AssertionFailure() << "not the program's message: " << errors;
  if (errors.find(problem) == std::string::npos)
    return ::testing::AssertionFailure() << "does not name \"" << problem << "\": " << errors;
  return ::testing::AssertionSuccess();
}

// The variables through which SDL could reach some display.
const std::map<std::string, std::string> kNoDisplay = {
    {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};

TEST(PlatformFailureTest, WindowWithoutDisplaySaysSoAndEnds) {
  const fs::path dir = FreshDir("no_display");
  // With XDG_RUNTIME_DIR unset and set, since it decides whether Wayland is tried.
  for (const std::string runtime : {"", "/tmp"}) {
    SCOPED_TRACE("XDG_RUNTIME_DIR=" + runtime);
    std::map<std::string, std::string> env = kNoDisplay;
    env["XDG_RUNTIME_DIR"] = runtime;
    const Ended ended = RunToEnd({}, env, dir);
    EXPECT_NE(ended.status, 0);
    EXPECT_GT(ended.status, 0) << "killed by a signal";
    EXPECT_TRUE(OneLineNaming(ended.errors, "display"));
  }
}

struct BadRun {
  const char* name;
  std::vector<std::string> args;
  std::string script;  // written to script.txt first, when not empty
  int status;
  std::string problem;  // what the message must name
};

TEST(PlatformFailureTest, BadScriptsOptionsAndOutputsGetOneLineAndTheirStatus) {
  const std::vector<BadRun> cases = {
      {"unknown option", {"--bogus"}, "", 2, "unknown option"},
      {"unknown headless option",
       {"--headless", "script.txt", "--bogus"},
       "stop\n",
       2,
       "unknown option"},
      {"no script", {"--headless"}, "", 2, "no script"},
      {"missing file name", {"--headless", "script.txt", "--text"}, "stop\n", 2, "--text"},
      {"two scripts", {"--headless", "script.txt", "script.txt"}, "stop\n", 2, "more than one"},
      {"missing script", {"--headless", "missing.txt"}, "", 2, "cannot read script missing.txt"},
      {"directory as script", {"--headless", "."}, "", 2, "cannot read script"},
      // Malformed script lines: the table of tests/e2e_exit_status_test.cpp.
      {"unwritable final text",
       {"--headless", "script.txt", "--text", "missing/final.txt"},
       "stop\n",
       1,
       "cannot write missing/final.txt"},
      {"unwritable shot",
       {"--headless", "script.txt"},
       "shot missing/a.png\nstop\n",
       1,
       "script line 1"},
  };
  for (const BadRun& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = FreshDir("bad");
    if (!c.script.empty()) std::ofstream(dir / "script.txt", std::ios::binary) << c.script;
    const Ended ended = RunToEnd(c.args, kNoDisplay, dir);
    EXPECT_EQ(ended.status, c.status);
    EXPECT_TRUE(OneLineNaming(ended.errors, c.problem));
  }
}

// Headless runs have no sound at all; the bell of a whole run to the end must not matter.
TEST(PlatformFailureTest, HeadlessRunNeedsNoSoundDevice) {
  const fs::path dir = FreshDir("no_sound");
  // The help rings the bell; ESC opens it in play.
  std::ofstream(dir / "script.txt") << "key Space\nkey Space\ntype 4\nkey Return\ntype Y\n"
                                       "type 1\nkey Return\ntype Y\ntype 2\nkey Return\n"
                                       "type 1\nkey Return\ntype Y\nkey Escape\ntype q\nstop\n";
  std::map<std::string, std::string> env = kNoDisplay;
  env["SDL_AUDIODRIVER"] = "nosuchdriver";
  env["AUDIODEV"] = "/nonexistent";
  const Ended ended = RunToEnd({"--headless", "script.txt", "--text", "final.txt"}, env, dir);
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.errors, "");
  const std::string text = ReadFile(dir / "final.txt");
  EXPECT_EQ(text.substr(0, text.find('\n')), "強制終了しました　　<< MORBANE ver.1.00 >>");
}

// In a window, a machine without sound (the dummy driver, or a driver that does not exist) still
// plays: the game runs until STOP (SIGINT) ends it through the forced quit.
TEST(PlatformFailureTest, WindowRunsWithoutSoundDevice) {
  if (!Installed("Xvfb") || !Installed("xdotool"))
    GTEST_SKIP() << "needs Xvfb and xdotool: no display to open a window on";
  child::Desktop desktop(1280, 1024, child::Desktop::Manager::kNone);
  ASSERT_TRUE(desktop.Up()) << "Xvfb did not start";
  for (const std::string driver : {"dummy", "nosuchdriver"}) {
    SCOPED_TRACE("SDL_AUDIODRIVER=" + driver);
    const fs::path dir = FreshDir("window_" + driver);
    // The desktop's environment keeps the leak checker off the window's system libraries (D-Bus,
    // the X drivers), which keep memory to the end; the game's own memory is checked by the
    // headless runs.
    child::Game window(desktop, {}, {{"SDL_AUDIODRIVER", driver}}, dir);
    Process& game = window.Run();
    ASSERT_TRUE(game.Started());
    // Its window is shown, and it is still there: it waits in the introduction.
    ASSERT_FALSE(window.Window().empty()) << "no window: " << game.Errors();
    const std::optional<int> early = game.Wait(milliseconds(0));
    ASSERT_FALSE(early) << "ended at once with status " << *early << ": " << game.Errors();
    game.Signal(SIGINT);
    const std::optional<int> status = game.Wait(milliseconds(20000));
    ASSERT_TRUE(status) << "STOP did not end the game";
    EXPECT_EQ(*status, 0) << game.Errors();
  }
}

}  // namespace
}  // namespace morbane
