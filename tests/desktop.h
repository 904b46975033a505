// The window tests' harness: a virtual X server of our own (with a window manager when a test
// needs one), the game started on it and its own window found there, and waits on what a test
// wants to see (the window, a picture, a title, a size, a file, an exit) instead of fixed times.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/e2e_harness.h"

namespace morbane::child {

// How long a wait may take before the test fails: far longer than anything takes on a machine
// whose every processor is busy with something else. A wait ends as soon as it sees its thing.
inline constexpr std::chrono::milliseconds kPatience{45000};

// Asks `ready` again and again, a little apart, until it says yes or `limit` has passed; whether
// it said yes.
bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit = kPatience);

// A picture taken from the display, 8-bit RGB, row by row from the top left.
struct Capture {
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> rgb;

  bool Taken() const { return w > 0 && h > 0; }
  e2e::Colour At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
    return static_cast<e2e::Colour>(rgb[i]) << 16 | static_cast<e2e::Colour>(rgb[i + 1]) << 8 |
           rgb[i + 2];
  }
};

class Desktop {
 public:
  static constexpr int kWidth = 1920;
  static constexpr int kHeight = 1200;
  enum class Manager { kOpenbox, kNone };

  // A display of `width` x `height` on a free number, answering clients, with openbox running
  // on it (unless `manager` says no), all tried again a few times when a start fails.
  explicit Desktop(int width = kWidth, int height = kHeight, Manager manager = Manager::kOpenbox);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  bool Up() const { return up_; }
  const std::string& Display() const { return display_->Name(); }
  // This process's environment for the game on this display, with `changes` (see Environment):
  // no sound, no Wayland, no leak checking of the window's system libraries.
  std::vector<std::string> Env(std::map<std::string, std::string> changes) const;
  // Runs an X tool on this display and gives its standard output.
  std::string X(const std::string& command) const;
  // The same, and whether it ended with status 0.
  bool Try(const std::string& command) const;
  // The window's size, "WxH" ("" when it cannot be read).
  std::string Size(const std::string& window) const;
  // The size once it is `wanted`, or the last one seen when it does not become that.
  std::string SizeBecomes(const std::string& window, const std::string& wanted) const;
  // A picture of `window` ("root" for the whole display) as it is now, through `file`.
  Capture Take(const std::string& window, const std::filesystem::path& file) const;

 private:
  bool Answers() const;
  bool ManagerShowsAProbe() const;

  std::filesystem::path dir_;
  std::optional<VirtualDisplay> display_;
  std::optional<Process> manager_;
  bool up_ = false;
};

// Whether the tools of a Desktop are installed (ImageMagick's import takes its pictures, and
// xmessage is the probe that shows the window manager at work).
bool CanOpenDesktop();

// Where the screen's picture sits in a window: its corner and its size.
struct Area {
  int x = 0, y = 0, w = e2e::kWidth, h = e2e::kHeight;
};

// The whole screen but the START and NOW times, which are the window's own real time.
inline constexpr e2e::Box kClockTimes{400, 336, 527, 367};
// Those and the lamps, whose shade pulses during the completion flash.
std::vector<e2e::Box> ClockAndLamps();

// The game in its window on a desktop: the window is the one that the game's own process shows
// (its _NET_WM_PID), never another of the same name, such as that of a game still closing.
class Game {
 public:
  Game(const Desktop& desktop, std::vector<std::string> args,
       std::map<std::string, std::string> env, const std::filesystem::path& dir,
       Stream out = Stream::kFile, Stream err = Stream::kFile);

  Process& Run() { return *process_; }
  // The window once it is shown, "" when it never is (or the game ended first). A game that
  // could not open its window on a display that answers is started again, a few times.
  const std::string& Window();
  // Sends keys as xdotool names them to the window, `delay_ms` apart, again to the window found
  // anew if the one known went away before it took them (a window made again as it starts).
  void Keys(const std::string& names, int delay_ms = 60);
  // Gives the window the focus and types the keys there, as a player does.
  void Type(const std::string& names, int delay_ms = 50);
  std::string Title() const;
  // The picture of the window as it is now.
  Capture Take();
  // Whether the window comes to show `screen` in `area` (see SameIn) but for `except`.
  ::testing::AssertionResult Shows(const e2e::Screen& screen,
                                   const std::vector<e2e::Box>& except = {kClockTimes},
                                   Area area = {});
  // Whether the window's title comes to hold `part`.
  ::testing::AssertionResult TitleHas(const std::string& part);
  // Whether the START and NOW times come to change from what they show now.
  ::testing::AssertionResult ClockTicks();
  // The exit status once the game ends within `limit`.
  std::optional<int> End(std::chrono::milliseconds limit = kPatience) {
    return process_->Wait(limit);
  }

 private:
  std::string Find(bool visible, std::chrono::milliseconds limit);

  void Start();

  const Desktop& desktop_;
  std::filesystem::path dir_;
  std::vector<std::string> argv_, env_;
  Stream out_, err_;
  std::optional<Process> process_;
  std::string window_;
  int shots_ = 0;
};

// Whether `picture` shows `screen` in `area`, but for the screen's pixels in `except`: at a whole
// scale each pixel of the screen is the middle of its block exactly; beyond it (blended), each
// pixel amid eight of its own colour is, within rounding, at the window's pixel nearest to its
// middle. The failure names the first pixel that differs.
::testing::AssertionResult SameIn(const Capture& picture, const e2e::Screen& screen,
                                  const std::vector<e2e::Box>& except, Area area = {});

// The files of `folder` once it holds `count` of them (or what it holds when it never does).
std::vector<std::filesystem::path> FilesOnceThere(const std::filesystem::path& folder,
                                                  std::size_t count);

// The same for pictures: once `folder` holds `count` files, each read whole as a PNG (a file is
// there once claimed, whole once written).
std::vector<std::filesystem::path> PicturesOnceSaved(const std::filesystem::path& folder,
                                                     std::size_t count);

// The screen a script of the headless driver shows after `keys` (as xdotool names them: "space",
// "Return", "Escape", "KP_3", "shift+y", "4"), for the window to be compared with.
std::string ScriptOf(const std::string& keys);

// The window's own requests to end: SIGTERM, and again if the first left the game running (a
// STOP press made while the game waits for a key acts only after the key).
void EndGame(Process& game);

}  // namespace morbane::child
