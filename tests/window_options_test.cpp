// The window's command line, its size and placing of the screen, its own keys (full screen and
// Print Screen) and where Print Screen saves. The window runs under Xvfb when it is installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/screenshot_path.h"
#include "host/sdl/window_geometry.h"
#include "tests/child_process.h"
#include "tests/desktop.h"
#include "tests/e2e_harness.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

using child::CanOpenDesktop;
using child::Desktop;
using child::EndGame;
using child::Environment;
using child::FilesOnceThere;
using child::FreshDir;
using child::Game;
using child::Installed;
using child::Process;
using child::ReadFile;

// No display of any kind: a command line that the game accepts then fails to open its window.
const std::map<std::string, std::string> kNoDisplay = {
    {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};

struct CommandLine {
  std::vector<std::string> args;
  int status;
  std::string out;    // a pattern for the whole of standard output
  std::string error;  // what the one line on standard error holds; "" for no line at all
};

// Whether `text` is all of `pattern`, in which '*' stands for any characters and '#' for one
// or more digits.
bool Matches(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return text.empty();
  if (pattern[0] == '*') {
    for (std::size_t skip = 0; skip <= text.size(); ++skip)
      if (Matches(text.substr(skip), pattern.substr(1))) return true;
    return false;
  }
  if (pattern[0] == '#') {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    for (std::size_t n = digits; n >= 1; --n)
      if (Matches(text.substr(n), pattern.substr(1))) return true;
    return false;
  }
  return !text.empty() && text[0] == pattern[0] && Matches(text.substr(1), pattern.substr(1));
}

// The version, then the licence in one line.
const char* const kVersion =
    "MORBANE #.#.#\nLicence: GNU GPL version 2 or later; embeds GNU Unifont glyphs (GPL-2+), "
    "copyright 1998-2019 Jungshik Shin, Roman Czyborra, Qianqian Fang, Luis Alejandro Gonzalez "
    "Miranda, Paul Hardy, Andrew Miller, David Corbett and Johnnie Weaver\n";

// The usage names every option of the window and the headless driver.
const char* const kUsage =
    "usage: morbane [--scale N] [--fullscreen]\n*F11 or Alt+Return*Print Screen*"
    "morbane --headless SCRIPT *--help | --version\n";

TEST(WindowOptionsTest, CommandLinesGetTheirStatusAndOneLine) {
  const std::vector<CommandLine> cases = {
      {{"--help"}, 0, kUsage, ""},
      {{"--version"}, 0, kVersion, ""},
      {{"-h"}, 0, kUsage, ""},
      {{"-V"}, 0, kVersion, ""},
      {{"--scale", "2", "--help"}, 0, kUsage, ""},
      {{"--help", "--bogus"}, 0, kUsage, ""},
      {{"--help", "--version"}, 0, kUsage, ""},
      {{"--version", "--help"}, 0, kVersion, ""},
      // Accepted: the game goes on to open its window and finds no display.
      {{}, 1, "", "no display"},
      {{"--scale", "1"}, 1, "", "no display"},
      {{"--scale", "16", "--fullscreen"}, 1, "", "no display"},
      {{"--fullscreen", "--scale", "03"}, 1, "", "no display"},
      {{"--integer", "--scale", "2"}, 1, "", "no display"},
      {{"--clear-view", "--scale", "1"}, 1, "", "no display"},
      {{"--scale=2"}, 1, "", "no display"},
      {{"--"}, 1, "", "no display"},
      // Given again: the last one counts, so that a wrapper's options can be overridden.
      {{"--scale", "2", "--scale", "3"}, 1, "", "no display"},
      {{"--fullscreen", "--fullscreen"}, 1, "", "no display"},
      {{"--integer", "--integer"}, 1, "", "no display"},
      {{"--clear-view", "--clear-view"}, 1, "", "no display"},
      // Refused before anything starts.
      {{"--bogus"}, 2, "", "unknown option '--bogus' (try --help)"},
      {{"--bogus", "--help"}, 2, "", "unknown option '--bogus'"},
      {{"--scale=2x"}, 2, "", "not '2x'"},
      {{"-x"}, 2, "", "unknown option '-x'"},
      {{"-hV"}, 2, "", "unknown option '-hV'"},
      {{"2"}, 2, "", "unexpected argument '2' (try --help)"},
      {{"--", "--help"}, 2, "", "unexpected argument '--help'"},
      {{"--scale", "0", "--scale", "2"}, 2, "", "not '0'"},
      {{"--scale"}, 2, "", "--scale needs a number"},
      {{"--scale", "0"}, 2, "", "--scale takes a whole number from 1 to 16, not '0'"},
      {{"--scale", "17"}, 2, "", "not '17'"},
      {{"--scale", "100"}, 2, "", "not '100'"},
      {{"--scale", "-1"}, 2, "", "not '-1'"},
      {{"--scale", "1.5"}, 2, "", "not '1.5'"},
      {{"--scale", "2x"}, 2, "", "not '2x'"},
      {{"--scale", ""}, 2, "", "not ''"},
      {{"--scale", "--fullscreen"}, 2, "", "not '--fullscreen'"},
      {{"--integer=1"}, 2, "", "--integer takes no value (try --help)"},
      {{"--help="}, 2, "", "--help takes no value"},
      {{"--fullscreen", "--headless", "script.txt"}, 2, "", "--headless must come first"},
  };
  for (const CommandLine& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += " [" + a + "]";
    SCOPED_TRACE("morbane" + name);
    const fs::path dir = FreshDir("command_line");
    std::vector<std::string> argv = {MORBANE_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Process run(argv, Environment(kNoDisplay), dir);
    const std::optional<int> status = run.Wait(milliseconds(20000));
    ASSERT_TRUE(status) << "still running: it hangs";
    EXPECT_EQ(*status, c.status);
    EXPECT_TRUE(Matches(run.Output(), c.out)) << run.Output();
    const std::string errors = run.Errors();
    if (c.error.empty()) {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_EQ(errors.rfind("morbane: ", 0), 0u) << errors;
      EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "not one line: " << errors;
      EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    }
  }
}

TEST(WindowOptionsTest, StartScaleIsTheLargestThatFitsTheDesktop) {
  struct Case {
    int requested, usable_w, usable_h, scale;
  };
  const std::vector<Case> cases = {
      {0, 1920, 1080, 2},  // 1280 x 800 and its frame fit, 1920 x 1200 does not
      {0, 1920, 1200, 2},  // the title bar needs room too
      {0, 1936, 1264, 3}, {0, 1935, 1264, 2}, {0, 1936, 1263, 2}, {0, 3840, 2160, 5},
      {0, 1366, 768, 1},  {0, 800, 600, 1},   {0, 320, 200, 1},  // smaller than the screen: still 1
      {0, 0, 0, 1},                                              // no desktop size known
      {3, 800, 600, 3},                                          // asked for: taken as it is
      {1, 3840, 2160, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.requested << " on " << c.usable_w << "x" << c.usable_h);
    EXPECT_EQ(StartScale(c.requested, c.usable_w, c.usable_h), c.scale);
  }
}

TEST(WindowOptionsTest, ScreenSitsCentredAtTheLargestWholeScaleOrShrunkToFit) {
  struct Case {
    int w, h;
    PictureRect place;
  };
  const std::vector<Case> cases = {
      {640, 400, {0, 0, 640, 400}},
      {1280, 800, {0, 0, 1280, 800}},
      {1279, 800, {319, 200, 640, 400} /* below 2x: back to 1x */},
      {1000, 700, {180, 150, 640, 400}},
      {1920, 1080, {320, 140, 1280, 800}},
      {1920, 1200, {0, 0, 1920, 1200}},
      {2560, 1600, {0, 0, 2560, 1600}},
      {2560, 1440, {320, 120, 1920, 1200}},
      {3840, 2160, {320, 80, 3200, 2000}},
      {640, 1000, {0, 300, 640, 400}},
      // Smaller than the screen: the whole screen shrunk, its shape kept.
      {320, 200, {0, 0, 320, 200}},
      {400, 400, {0, 75, 400, 250}},
      {639, 400, {0, 0, 639, 399}},
      {640, 399, {1, 0, 638, 399}},
      {600, 100, {220, 0, 160, 100}},
      {1, 1, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    const PictureRect got = PlacePicture(c.w, c.h);
    EXPECT_EQ(got, c.place) << got.x << "," << got.y << " " << got.w << "x" << got.h;
  }
}

TEST(WindowOptionsTest, PicturesFolderIsReadFromTheDesktopsListOfFolders) {
  struct Case {
    const char* name;
    std::string file;
    std::optional<std::string> dir;
  };
  const std::string home = "/home/player";
  const std::vector<Case> cases = {
      {"under home", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/player/Pictures"},
      {"absolute", "XDG_PICTURES_DIR=\"/data/shots\"\n", "/data/shots"},
      {"home itself", "XDG_PICTURES_DIR=\"$HOME\"\n", "/home/player/"},
      {"home with slash", "XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/player/"},
      {"among others and comments",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
       "/home/player/Bilder"},
      {"blanks around", "  \tXDG_PICTURES_DIR \t= \"$HOME/Pics\"\n", "/home/player/Pics"},
      {"escapes", "XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\" \\\\ \\$HOME\"\n",
       "/home/player/My \"Shots\" \\ $HOME"},
      {"spaces and UTF-8", "XDG_PICTURES_DIR=\"$HOME/画像 と 写真\"\n",
       "/home/player/画像 と 写真"},
      {"last line wins", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n",
       "/home/player/B"},
      {"without newline at the end", "XDG_PICTURES_DIR=\"/x\"", "/x"},
      {"carriage return after the quote", "XDG_PICTURES_DIR=\"/x\"\r\n", "/x"},
      {"commented out", "# XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", std::nullopt},
      {"relative", "XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},
      {"another variable of the shell", "XDG_PICTURES_DIR=\"$HOMEDIR/x\"\n", std::nullopt},
      {"command substitution", "XDG_PICTURES_DIR=\"$(rm -rf x)\"\n", std::nullopt},
      {"no quotes", "XDG_PICTURES_DIR=/x\n", std::nullopt},
      {"a longer name", "XDG_PICTURES_DIRS=\"/x\"\n", std::nullopt},
      {"another folder", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PicturesDirIn(c.file, home), c.dir);
  }
  // Without a home folder, a folder under it is not known.
  EXPECT_EQ(PicturesDirIn("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""), std::nullopt);
  EXPECT_EQ(PicturesDirIn("XDG_PICTURES_DIR=\"/x\"\n", ""), "/x");
}

TEST(WindowOptionsTest, PicturesFolderFallsBackToPicturesThenTheCurrentFolder) {
  const fs::path home = FreshDir("home");
  const fs::path config = FreshDir("config");
  const fs::path current = fs::current_path();
  auto folder = [&](const char* config_home) { return PicturesFolder(home.c_str(), config_home); };
  auto write_dirs = [](const fs::path& at, const std::string& text) {
    fs::create_directories(at);
    std::ofstream(at / "user-dirs.dirs") << text;
  };
  // Nothing there: the current folder.
  EXPECT_EQ(folder(nullptr), current);
  EXPECT_EQ(PicturesFolder(nullptr, nullptr), current);
  EXPECT_EQ(PicturesFolder("relative/home", nullptr), current);
  fs::create_directories(home / "Pictures");
  EXPECT_EQ(folder(nullptr), home / "Pictures");
  // The list names a folder that is not there: ~/Pictures still.
  write_dirs(home / ".config", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
  EXPECT_EQ(folder(nullptr), home / "Pictures");
  fs::create_directories(home / "Fotos");
  EXPECT_EQ(folder(nullptr), home / "Fotos");
  // A file where the folder should be is no folder.
  write_dirs(home / ".config", "XDG_PICTURES_DIR=\"$HOME/file\"\n");
  std::ofstream(home / "file") << "x";
  EXPECT_EQ(folder(nullptr), home / "Pictures");
  // XDG_CONFIG_HOME, when absolute, holds the list instead of ~/.config.
  write_dirs(config, "XDG_PICTURES_DIR=\"" + (home / "Fotos").string() + "\"\n");
  write_dirs(home / ".config", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
  EXPECT_EQ(folder(config.c_str()), home / "Fotos");
  EXPECT_EQ(folder("relative/config"), home / "Pictures");
  EXPECT_EQ(folder(""), home / "Pictures");
}

TEST(WindowOptionsTest, ScreenshotNamesCarryTheTimeAndACountWhenTaken) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 20;
  when.tm_hour = 20;
  when.tm_min = 30;
  when.tm_sec = 15;
  EXPECT_EQ(ScreenshotName(when, 1), "morbane-2026-12-20-203015.png");
  EXPECT_EQ(ScreenshotName(when, 2), "morbane-2026-12-20-203015-2.png");
  when.tm_year = 1999 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 2;
  when.tm_hour = 3;
  when.tm_min = 4;
  when.tm_sec = 5;
  EXPECT_EQ(ScreenshotName(when, 12), "morbane-1999-01-02-030405-12.png");
}

// ---- In a window on a virtual X server --------------------------------------------------------

TEST(WindowOptionsTest, WindowStartsAtTheScaleAskedForOrTheLargestThatFits) {
  if (!CanOpenDesktop()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
  Desktop desktop;
  ASSERT_TRUE(desktop.Up()) << "Xvfb did not start";
  struct Case {
    std::vector<std::string> args;
    std::string size;
  };
  const std::vector<Case> cases = {
      {{}, "1280x800"},  // 1920 x 1200 has no room for 3x and a title bar
      {{"--scale", "1"}, "640x400"},
      {{"--scale", "2"}, "1280x800"},
      {{"--fullscreen"}, "1920x1200"},
      {{"--scale", "1", "--fullscreen"}, "1920x1200"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += " " + a;
    SCOPED_TRACE("morbane" + name);
    const fs::path dir = FreshDir("start");
    Game window(desktop, c.args, {}, dir);
    Process& game = window.Run();
    ASSERT_FALSE(window.Window().empty()) << "no window: " << game.Errors();
    // A window that starts in full screen is shown first at its own size; a busy window manager
    // may take a while to make it full.
    EXPECT_EQ(desktop.SizeBecomes(window.Window(), c.size), c.size);
    EndGame(game);
    const std::optional<int> status = window.End();
    ASSERT_TRUE(status) << "did not end";
    EXPECT_EQ(*status, 0) << game.Errors();
  }
}

// The window's scale as the player leaves it, full screen and the last board size and difficulty
// are kept for the next start; an option given for one start is not, and wins over what is kept.
TEST(WindowOptionsTest, TheWindowStartsAsThePlayerLeftIt) {
  if (!CanOpenDesktop()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
  Desktop desktop;
  ASSERT_TRUE(desktop.Up()) << "Xvfb did not start";
  const fs::path dir = FreshDir("kept_window");
  const fs::path settings = dir / "state" / "morbane" / "settings";
  const std::string full = std::to_string(Desktop::kWidth) + "x" + std::to_string(Desktop::kHeight);
  struct Step {
    std::vector<std::string> args;
    std::string opens;  // the size the window opens at
    std::string keys;   // what the player then types ("" none), and the size it gives
    std::string then;
    std::string resize;  // the size the player then gives it ("" none)
    std::string kept;    // a line of the settings file after it
  };
  const std::vector<Step> steps = {
      // Made smaller than --scale 2 asked, in play on a stage of 6 x 6 at difficulty 3.
      {{"--scale", "2", "--stage", "983-6-3"}, "1280x800", "", "", "640x400", "scale 1"},
      {{}, "640x400", "F11", full, "", "full-screen on"},
      {{}, full, "F11", "640x400", "", "full-screen off"},
      // The command line's scale for one start, kept as it was.
      {{"--scale", "2"}, "1280x800", "", "", "", "scale 1"},
      {{}, "640x400", "", "", "", "board-size 6"},
  };
  for (const Step& step : steps) {
    std::string name;
    for (const std::string& a : step.args) name += " " + a;
    SCOPED_TRACE("morbane" + name + ", then " + step.keys + step.resize);
    Game window(desktop, step.args, {}, dir);
    Process& game = window.Run();
    ASSERT_FALSE(window.Window().empty()) << "no window: " << game.Errors();
    ASSERT_EQ(desktop.SizeBecomes(window.Window(), step.opens), step.opens);
    if (!step.keys.empty()) {
      window.Type(step.keys);
      ASSERT_EQ(desktop.SizeBecomes(window.Window(), step.then), step.then);
    }
    if (!step.resize.empty()) {
      ASSERT_TRUE(window.TitleHas("983"));
      const std::string w = step.resize.substr(0, step.resize.find('x'));
      const std::string h = step.resize.substr(step.resize.find('x') + 1);
      desktop.X("xdotool windowsize " + window.Window() + " " + w + " " + h);
      ASSERT_EQ(desktop.SizeBecomes(window.Window(), step.resize), step.resize);
    }
    EndGame(game);
    const std::optional<int> status = window.End();
    ASSERT_TRUE(status) << "did not end";
    EXPECT_EQ(*status, 0) << game.Errors();
    const std::string text = ReadFile(settings);
    EXPECT_NE(text.find("\n" + step.kept + "\n"), std::string::npos) << text;
  }
  const std::string text = ReadFile(settings);
  EXPECT_NE(text.find("\nboard-size 6\ndifficulty 3\n"), std::string::npos) << text;
}

// F11 and Alt+Return switch full screen and back to the same size; Print Screen saves the screen
// into the pictures folder; none of them reaches the game: Alt+Return does not end the answer
// being typed, so the saved picture is the headless driver's picture of the same keys.
TEST(WindowOptionsTest, WindowKeysWorkTheWindowAndNeverReachTheGame) {
  if (!CanOpenDesktop()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
  Desktop desktop;
  ASSERT_TRUE(desktop.Up()) << "Xvfb did not start";
  const fs::path dir = FreshDir("keys");
  const fs::path home = dir / "home";
  const fs::path pictures = home / "My \"Shots\"";
  fs::create_directories(pictures);
  fs::create_directories(home / ".config");
  std::ofstream(home / ".config" / "user-dirs.dirs")
      << "XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n";
  // The driver's screen at the first question, with "4" typed.
  const e2e::GameRun headless =
      e2e::RunGame("key Space\nkey Space\ntype 4\nshot same.png\n", {"--headless", "script.txt"});
  const e2e::Screen expected = e2e::ReadScreen(headless.Dir() / "same.png", "");
  Game game_window(desktop, {"--scale", "1"}, {{"HOME", home.string()}, {"XDG_CONFIG_HOME", ""}},
                   dir);
  Process& game = game_window.Run();
  const std::string window = game_window.Window();
  ASSERT_FALSE(window.empty()) << "no window: " << game.Errors();
  ASSERT_EQ(desktop.SizeBecomes(window, "640x400"), "640x400");
  auto keys = [&](const std::string& names) { game_window.Type(names); };
  // Through the introduction and the title (its pause lasts a second and a half) to the first
  // question, where "4" is typed.
  keys("space");
  keys("space");
  keys("4");
  ASSERT_TRUE(game_window.Shows(expected, {}));
  const std::string full = std::to_string(Desktop::kWidth) + "x" + std::to_string(Desktop::kHeight);
  for (const char* toggle : {"F11", "alt+Return", "alt+KP_Enter"}) {
    SCOPED_TRACE(toggle);
    keys(toggle);
    EXPECT_EQ(desktop.SizeBecomes(window, full), full);
    keys(toggle);
    EXPECT_EQ(desktop.SizeBecomes(window, "640x400"), "640x400");
  }
  keys("Print");
  child::PicturesOnceSaved(pictures, 1);
  child::WaitUntil([&] { return game.Errors().find("saved in") != std::string::npos; });

  std::vector<fs::path> saved;
  for (const auto& entry : fs::directory_iterator(pictures)) saved.push_back(entry.path());
  ASSERT_EQ(saved.size(), 1u) << game.Errors();
  const std::string name = saved[0].filename().string();
  EXPECT_EQ(name.rfind("morbane-20", 0), 0u) << name;
  EXPECT_EQ(name.size(), std::string("morbane-2026-12-20-203015.png").size()) << name;
  EXPECT_EQ(game.Errors(), "morbane: the screen is saved in " + saved[0].string() + "\n");

  const e2e::Screen shown = e2e::ReadScreen(saved[0], "");
  ASSERT_TRUE(expected.HasPicture());
  ASSERT_TRUE(shown.HasPicture()) << "not a 640 x 400 PNG";
  EXPECT_TRUE(e2e::SamePixels(shown, expected, {0, 0, e2e::kWidth - 1, e2e::kHeight - 1}));

  // A second picture in the same second gets a name of its own.
  keys("Print Print");
  EXPECT_EQ(child::PicturesOnceSaved(pictures, 3).size(), 3u);

  // STOP (Pause) while the answer is typed acts once it is ended; the forced quit's screen
  // stays until a key, and its text goes to standard output.
  const e2e::GameRun stopped =
      e2e::RunGame("key Space\nkey Space\ntype 4\nstop\nkey Return\n",
                   {"--headless", "script.txt", "--screenshot", "end.png"});
  keys("Pause Return");
  EXPECT_TRUE(game_window.Shows(e2e::ReadScreen(stopped.Dir() / "end.png", ""), {}));
  EXPECT_FALSE(game.Wait(milliseconds(0))) << "the final screen did not stay";
  keys("space");
  const std::optional<int> status = game.Wait(milliseconds(5000));
  ASSERT_TRUE(status) << "a key did not end the final screen";
  EXPECT_EQ(*status, 0) << game.Errors();
  EXPECT_EQ(game.Output().rfind("強制終了しました", 0), 0u) << game.Output();
}

// A stone picked and rolled by clicks of the mouse, at 2x and in full screen, the roll taken back
// with Ctrl+Z and given again with Ctrl+Y: each screen, saved with Print Screen, shows the board
// of the headless driver's run of the same presses and keys.
TEST(WindowOptionsTest, MouseClicksPickAndRollAStoneAndCtrlZAndCtrlYTakeItBackAndAgain) {
  if (!CanOpenDesktop()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
  // Stage 1: the stone on (3, 3) over (4, 4) onto (5, 5).
  auto click = [](int x, int y) {
    return "click " + std::to_string(115 + 30 * x) + " " + std::to_string(155 + 30 * y) + "\n";
  };
  const e2e::GameRun headless =
      e2e::RunGame(e2e::ToStageOne() + "shot play.png\n" + click(3, 3) + click(5, 5) +
                       "shot rolled.png\ntype u\nshot undone.png\ntype r\nshot redone.png\n",
                   {"--headless", "script.txt"});
  const std::vector<std::string> shots = {"rolled", "undone", "redone"};

  struct Case {
    int desktop_w, desktop_h;
    std::vector<std::string> args;
    std::string size;
  };
  // At 2x, in full screen at 3x, and in full screen on 1920 x 1080, where the picture fills
  // 1728 x 1080 between black borders.
  for (const Case& c : std::vector<Case>{{1920, 1200, {"--scale", "2"}, "1280x800"},
                                         {1920, 1200, {"--fullscreen"}, "1920x1200"},
                                         {1920, 1080, {"--fullscreen"}, "1920x1080"}}) {
    SCOPED_TRACE(c.args[0] + " on " + c.size);
    const std::vector<std::string>& args = c.args;
    Desktop desktop(c.desktop_w, c.desktop_h);
    ASSERT_TRUE(desktop.Up()) << "Xvfb did not start";
    const fs::path dir = FreshDir("pointer");
    const fs::path home = dir / "home";
    fs::create_directories(home / "Pictures");
    Game game_window(desktop, args, {{"HOME", home.string()}, {"XDG_CONFIG_HOME", ""}}, dir);
    Process& game = game_window.Run();
    const std::string window = game_window.Window();
    ASSERT_FALSE(window.empty()) << "no window: " << game.Errors();
    // A window that starts in full screen is shown first at its own size; a busy window manager
    // may take a while to make it full.
    const std::string size = desktop.SizeBecomes(window, c.size);
    ASSERT_EQ(size, c.size);
    const int w = std::stoi(size.substr(0, size.find('x')));
    const int h = std::stoi(size.substr(size.find('x') + 1));
    const PictureRect place = PlaceScreen(w, h, false).place;
    auto keys = [&](const std::string& names) { game_window.Type(names); };
    // Once the window shows what the driver showed at the same point.
    auto shows = [&](const std::string& shot) {
      EXPECT_TRUE(game_window.Shows(e2e::ReadScreen(headless.Dir() / (shot + ".png"), ""),
                                    {child::kClockTimes}, {place.x, place.y, place.w, place.h}))
          << shot;
    };
    // The middle of square (x, y) in the window.
    auto press = [&](int x, int y) {
      const int px = place.x + (115 + 30 * x) * place.w / kScreenWidth + place.w / 1280;
      const int py = place.y + (155 + 30 * y) * place.h / kScreenHeight + place.h / 800;
      desktop.X("xdotool mousemove --window " + window + " --sync " + std::to_string(px) + " " +
                std::to_string(py) + " click 1");
    };
    std::vector<fs::path> saved;
    auto save = [&] {
      keys("Print");
      const std::vector<fs::path> now = FilesOnceThere(home / "Pictures", saved.size() + 1);
      for (const fs::path& path : now)
        if (std::find(saved.begin(), saved.end(), path) == saved.end()) {
          child::WaitUntil([&] { return child::ReadPicture(path).ok; });
          saved.push_back(path);
          return;
        }
    };
    keys("space");
    keys("space");
    keys("4 Return shift+y 1 Return shift+y 2 Return 1 Return shift+y");
    shows("play");
    press(3, 3);
    press(5, 5);
    shows("rolled");
    save();
    keys("ctrl+z");
    shows("undone");
    save();
    keys("ctrl+y");
    shows("redone");
    save();
    ASSERT_EQ(saved.size(), shots.size()) << game.Errors();
    for (std::size_t i = 0; i < shots.size(); ++i) {
      SCOPED_TRACE(shots[i]);
      const e2e::Screen expected = e2e::ReadScreen(headless.Dir() / (shots[i] + ".png"), "");
      const e2e::Screen shown = e2e::ReadScreen(saved[i], "");
      ASSERT_TRUE(expected.HasPicture());
      ASSERT_TRUE(shown.HasPicture());
      EXPECT_TRUE(e2e::SamePixels(shown, expected, {90, 130, 350, 390}));  // the board
    }
    EndGame(game);
    const std::optional<int> status = game_window.End();
    ASSERT_TRUE(status) << "did not end";
    EXPECT_EQ(*status, 0) << game.Errors();
  }
}

}  // namespace
}  // namespace morbane
