// How the window ends when its surroundings are hostile: standard streams closed or going
// nowhere, SIGTERM at any screen, Print Screen with a user-dirs.dirs that is no file. Under a
// virtual X server, with xdotool for the keys; the sanitizer build runs them under the leak
// checker (tests/lsan.supp names what the system libraries keep).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/desktop.h"
#include "tests/e2e_harness.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

using child::Desktop;
using child::FilesOnceThere;
using child::FreshDir;
using child::Game;
using child::Stream;

// How long the program may take to go once asked to end at once.
#if defined(__SANITIZE_ADDRESS__)
constexpr milliseconds kPrompt(3000);  // the leak checker's search at exit takes its time
#else
constexpr milliseconds kPrompt(1000);
#endif

class WindowEndingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!child::Installed("Xvfb") || !child::Installed("xdotool") || !child::Installed("import"))
      GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
    desktop_.emplace(1280, 1024, Desktop::Manager::kNone);
    ASSERT_TRUE(desktop_->Up()) << "Xvfb did not start";
  }

  // The game at 1x on this display, with `home` as the home folder.
  std::map<std::string, std::string> Env(const fs::path& home) const {
    return {{"HOME", home.string()}, {"XDG_CONFIG_HOME", ""}};
  }

  std::optional<Desktop> desktop_;
};

// The introduction's wait: Print Screen says where the picture went on standard error, STOP
// (Pause) acts once Space is typed, and the forced quit writes its text to standard output. With
// either stream closed or going nowhere, the game still ends so, with status 0.
TEST_F(WindowEndingTest, EndsNormallyOnStopWithoutItsStandardStreams) {
  struct Case {
    const char* name;
    Stream out, err;
  };
  const std::vector<Case> cases = {
      {"standard output closed", Stream::kClosed, Stream::kFile},
      {"standard error closed", Stream::kFile, Stream::kClosed},
      {"standard output a broken pipe", Stream::kBrokenPipe, Stream::kFile},
      {"standard error a broken pipe", Stream::kFile, Stream::kBrokenPipe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = FreshDir("streams");
    fs::create_directories(dir / "Pictures");
    Game window(*desktop_, {"--scale", "1"}, Env(dir), dir, c.out, c.err);
    child::Process& game = window.Run();
    ASSERT_FALSE(window.Window().empty()) << "no window: " << game.Errors();
    window.Keys("Print");
    FilesOnceThere(dir / "Pictures", 1);
    window.Keys("Pause space");
    const std::optional<int> status = window.End();
    ASSERT_TRUE(status) << "it hangs";
    EXPECT_EQ(*status, 0) << game.Errors();
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Pictures"), fs::directory_iterator()), 1);
    if (c.out == Stream::kFile) {
      EXPECT_EQ(game.Output().rfind("強制終了しました", 0), 0u) << game.Output();
    }
    if (c.err == Stream::kFile) {
      EXPECT_EQ(game.Errors().rfind("morbane: the screen is saved in ", 0), 0u) << game.Errors();
    }
  }
}

// One SIGTERM ends the game within a second wherever it is, without holding the final screen:
// through the forced quit where STOP acts at once, cut short where STOP would wait for a key.
// The last screen's text still goes to standard output.
TEST_F(WindowEndingTest, OneSigtermEndsTheGameAtOnceAtAnyScreen) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // xdotool key lists, each taken before the next
    std::string shows;              // what the text written at the end starts with
  };
  const std::vector<Case> cases = {
      {"the introduction", {}, "強制終了しました"},
      {"the title's wait", {"space"}, "\n\n\n          MORBANE ver 1.20"},
      {"a setup prompt", {"space", "space"}, "\n                                連数選択"},
      // The help rings the bell, so that the sound is started and ended too.
      {"in play",
       {"space", "space", "4 Return shift+y 1 Return shift+y 2 Return 1 Return shift+y", "Escape",
        "q"},
       "強制終了しました"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = FreshDir("sigterm");
    // The screen each list of keys leads to, as the headless driver shows it.
    std::string script;
    for (std::size_t i = 0; i < c.keys.size(); ++i)
      script += child::ScriptOf(c.keys[i]) + "shot " + std::to_string(i) + ".png\n";
    const e2e::GameRun expected = e2e::RunGame(script);
    Game window(*desktop_, {"--scale", "1"}, Env(dir), dir);
    child::Process& game = window.Run();
    ASSERT_FALSE(window.Window().empty()) << "no window: " << game.Errors();
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      window.Keys(c.keys[i]);
      ASSERT_TRUE(window.Shows(e2e::ReadScreen(expected.Dir() / (std::to_string(i) + ".png"), "")))
          << c.keys[i];
    }
    // In play, the game is seen to poll on: its clock goes on.
    if (c.shows == "強制終了しました" && !c.keys.empty()) {
      ASSERT_TRUE(window.ClockTicks());
    }
    ASSERT_FALSE(game.Wait(milliseconds(0))) << "ended before the signal: " << game.Errors();
    game.Signal(SIGTERM);
    const std::optional<int> status = game.Wait(kPrompt);
    ASSERT_TRUE(status) << "still running " << kPrompt.count() << " ms after SIGTERM";
    EXPECT_EQ(*status, 0) << game.Errors();
    EXPECT_EQ(game.Errors(), "");
    EXPECT_EQ(game.Output().rfind(c.shows, 0), 0u) << game.Output();
  }
}

// SIGHUP, as when the session ends, goes the same way.
TEST_F(WindowEndingTest, SighupEndsTheGameAtOnce) {
  const fs::path dir = FreshDir("sighup");
  Game window(*desktop_, {"--scale", "1"}, Env(dir), dir);
  child::Process& game = window.Run();
  ASSERT_FALSE(window.Window().empty()) << "no window: " << game.Errors();
  game.Signal(SIGHUP);
  const std::optional<int> status = game.Wait(kPrompt);
  ASSERT_TRUE(status) << "still running after SIGHUP";
  EXPECT_EQ(*status, 0) << game.Errors();
}

// The last screen's text and the run's summary to a full disk: the game ends as ever, then one
// line says that its output was lost, and the status is 1 rather than 0. (A reader that has gone
// away is no failure: EndsNormallyOnStopWithoutItsStandardStreams.)
TEST_F(WindowEndingTest, FinalTextThatCannotBeWrittenEndsWithStatusOne) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const fs::path dir = FreshDir("full_disk");
  // STOP and a key from a replay: the game ends by itself, with no key from the test.
  std::ofstream(dir / "replay.txt") << "stop\nkey Space\n";
  const std::string to_full_disk = "exec \"$0\" \"$@\" >/dev/full";
  const std::vector<std::string> argv = {"sh",      "-c", to_full_disk, MORBANE_BINARY,
                                         "--scale", "1",  "--replay",   "replay.txt"};
  for (int attempt = 0;; ++attempt) {
    child::Process game(argv, desktop_->Env(Env(dir)), dir);
    const std::optional<int> status = game.Wait(child::kPatience);
    ASSERT_TRUE(status) << "it hangs";
    const std::string errors = game.Errors();
    // A loaded X server turns a new client away now and then (see Game::Window).
    if (attempt < 3 && *status == 1 &&
        errors.find("cannot open the window on display") != std::string::npos)
      continue;
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(errors, "morbane: cannot write standard output\n");
    break;
  }
}

// A user-dirs.dirs that is a FIFO nobody writes to, or a link to an endless device, is not
// read: Print Screen saves into ~/Pictures at once, and the game goes on.
TEST_F(WindowEndingTest, PrintScreenIgnoresAUserDirsFileThatIsNoFile) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& at);
  };
  const std::vector<Case> cases = {
      {"a FIFO", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
      {"a link to /dev/zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = FreshDir("user_dirs");
    fs::create_directories(dir / "Pictures");
    fs::create_directories(dir / ".config");
    c.make(dir / ".config" / "user-dirs.dirs");
    Game window(*desktop_, {"--scale", "1"}, Env(dir), dir);
    child::Process& game = window.Run();
    ASSERT_FALSE(window.Window().empty()) << "no window: " << game.Errors();
    window.Keys("Print");
    EXPECT_EQ(FilesOnceThere(dir / "Pictures", 1).size(), 1u) << game.Errors();
    // Still answering: STOP and a key end it as ever.
    window.Keys("Pause space");
    const std::optional<int> status = window.End();
    ASSERT_TRUE(status) << "it hangs";
    EXPECT_EQ(*status, 0) << game.Errors();
  }
}

}  // namespace
}  // namespace morbane
