// The window tests' harness: a desktop of our own, the game's window on it, and waits.
#include "tests/desktop.h"

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace morbane::child {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Asks before it looks at the time, so a limit of zero still asks once. The limit is checked only
// between calls: a slow condition can overrun it, and one that comes true late still counts.
bool WaitUntil(const std::function<bool()>& ready, milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(40));
  }
}

Desktop::Desktop(int width, int height, Manager manager) : dir_(FreshDir("desktop")) {
  // A server that starts but does not answer, or a window manager that never comes up, is
  // given up for a fresh server on another number.
  for (int attempt = 0; attempt < 4 && !up_; ++attempt) {
    // The manager is a client of the display, so it goes before the server is replaced. The
    // destructor keeps the same order.
    manager_.reset();
    display_.reset();
    display_.emplace(width, height);
    // An empty name means that no server started; this uses up one of the four attempts, as every
    // failure below does.
    if (display_->Name().empty()) continue;
    if (!WaitUntil([&] { return Answers(); }, kPatience / 3)) continue;
    // Without a manager, a server that answers is all that is needed.
    if (manager == Manager::kNone) {
      up_ = true;
      break;
    }
    // No key bindings of its own: its default ones take Print Screen for a screenshot tool.
    std::ofstream(dir_ / "openbox.xml")
        << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
           "<keyboard/><mouse/></openbox_config>\n";
    // Env({}) puts the current display's name into the environment, so this must come after the
    // new display is in place.
    manager_.emplace(
        std::vector<std::string>{"openbox", "--config-file", (dir_ / "openbox.xml").string()},
        Env({}), dir_);
    // The manager has put up its supporting window early in its start; it is ready once it
    // shows a window of a client, which it maps on the client's request: a probe's.
    const bool started = WaitUntil(
        [&] {
          // Also ends the wait when the manager has exited, so that a dead one does not use up the
          // limit. The check after the wait tells the two outcomes apart.
          return X("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos ||
                 manager_->Wait(milliseconds(0));
        },
        kPatience / 3);
    // If this is false the loop tries again; after four failures up_ stays false and the
    // constructor returns normally, so the state has to be asked for.
    up_ = started && !manager_->Wait(milliseconds(0)) && ManagerShowsAProbe();
  }
}

Desktop::~Desktop() {
  manager_.reset();
}

// Opens a small xmessage window and waits until xdotool sees it as visible. The name is matched
// from start to end, so no other window whose title merely contains it can count.
bool Desktop::ManagerShowsAProbe() const {
  const std::string name = "morbane-desktop-probe";
  fs::create_directories(dir_ / "probe");
  Process probe({"xmessage", "-name", name, "-title", name, "probe"}, Env({}), dir_ / "probe");
  const bool shown = WaitUntil(
      [&] {
        return !X("xdotool search --onlyvisible --name '^" + name + "$'").empty() ||
               probe.Wait(milliseconds(0));
      },
      kPatience / 3);
  // Read before the signal: afterwards the probe has ended in any case, and an early exit could
  // not be told from ours.
  const bool running = !probe.Wait(milliseconds(0));
  probe.Signal(SIGTERM);
  probe.Wait(kPatience);
  return shown && running;
}

// Only the exit status matters. The size that xdotool prints is thrown away because Try searches
// the output for its own word.
bool Desktop::Answers() const {
  return Try("xdotool getdisplaygeometry >/dev/null");
}

std::vector<std::string> Desktop::Env(std::map<std::string, std::string> changes) const {
  // DISPLAY is assigned and so overrides what the caller gave. The others are emplaced and act
  // only as defaults: a caller who names SDL_VIDEODRIVER keeps that value.
  changes["DISPLAY"] = Display();
  changes.emplace("WAYLAND_DISPLAY", "");
  changes.emplace("SDL_VIDEODRIVER", "");
  changes.emplace("SDL_AUDIODRIVER", "dummy");
  // The window's system libraries keep memory to the end under the leak checker.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Added behind the options already set, which stay in force: "abort_on_error=1" becomes
  // "abort_on_error=1:detect_leaks=0".
  changes.emplace("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0");
  return Environment(changes);
}

std::string Desktop::X(const std::string& command) const {
  return RunOnDisplay(Display(), command);
}

// The shell prints ok only when the command exits with 0. The command's own standard output is
// searched too, so a command that prints should send it elsewhere, as Answers does.
bool Desktop::Try(const std::string& command) const {
  return RunOnDisplay(Display(), command + " 2>/dev/null && echo ok").find("ok") !=
         std::string::npos;
}

// Picks the WIDTH= and HEIGHT= lines out of xdotool's shell output and joins them as "640x400". If
// either is absent, as when the window is gone, the result is empty.
std::string Desktop::Size(const std::string& window) const {
  std::stringstream shell(X("xdotool getwindowgeometry --shell " + window));
  std::string width, height;
  for (std::string line; std::getline(shell, line);) {
    if (line.rfind("WIDTH=", 0) == 0) width = line.substr(6);
    if (line.rfind("HEIGHT=", 0) == 0) height = line.substr(7);
  }
  return width.empty() || height.empty() ? "" : width + "x" + height;
}

// Returns the last size seen rather than a yes or no, so that a comparison in the test shows what
// the window had instead. It equals the wanted size on success.
std::string Desktop::SizeBecomes(const std::string& window, const std::string& wanted) const {
  std::string last;
  WaitUntil([&] { return (last = Size(window)) == wanted; });
  return last;
}

Capture Desktop::Take(const std::string& window, const fs::path& file) const {
  // import writes raw RGB without its size: the size is read first, and a picture that does
  // not have it (the window changed size meanwhile) is no picture.
  int w = 0, h = 0;
  // The root window has no entry of its own to look up here: its size is that of the display,
  // printed as two numbers.
  if (window == "root") {
    std::stringstream(X("xdotool getdisplaygeometry")) >> w >> h;
  } else if (const std::string size = Size(window); size.find('x') != std::string::npos) {
    w = std::atoi(size.substr(0, size.find('x')).c_str());
    h = std::atoi(size.substr(size.find('x') + 1).c_str());
  }
  Capture capture;
  // Removes the picture taken before under this name; otherwise a failed import could leave old
  // bytes to be read as the new picture.
  fs::remove(file);
  if (w <= 0 || h <= 0 || !Try("import -window " + window + " -depth 8 rgb:" + file.string()))
    return capture;
  const std::string bytes = ReadFile(file);
  // Three bytes to a pixel: a 640x400 window must give exactly 768000. Anything else returns the
  // default Capture, with its size not filled in.
  if (bytes.size() != static_cast<std::size_t>(w) * h * 3) return capture;
  capture.w = w;
  capture.h = h;
  capture.rgb.assign(bytes.begin(), bytes.end());
  return capture;
}

// The programs that the harness needs for its work. xwininfo is not asked for, since it only adds
// detail to a failure message.
bool CanOpenDesktop() {
  return Installed("Xvfb") && Installed("openbox") && Installed("xdotool") && Installed("xprop") &&
         Installed("xmessage") && Installed("import");
}

// A game of its own: its records and settings in its own folder, and the game's own language
// unless a test asks for another, whatever the machine's locale.
std::map<std::string, std::string> Hermetic(std::map<std::string, std::string> env,
                                            const fs::path& dir) {
  env.emplace("XDG_STATE_HOME", (dir / "state").string());
  for (const char* locale : {"LC_ALL", "LC_MESSAGES", "LANG"}) env.emplace(locale, "");
  return env;
}

Game::Game(const Desktop& desktop, std::vector<std::string> args,
           std::map<std::string, std::string> env, const fs::path& dir, Stream out, Stream err)
    : desktop_(desktop),
      dir_(dir),
      env_(desktop.Env(Hermetic(std::move(env), dir))),
      out_(out),
      err_(err) {
  // The window's tests of the game look at its picture alone: the status line beside it is the
  // host's own, and its tests ask for it (--status-line, which comes later and wins).
  args.insert(args.begin(), {MORBANE_BINARY, "--no-status-line"});
  argv_ = std::move(args);
  Start();
}

void Game::Start() {
  process_.reset();
  process_.emplace(argv_, env_, dir_, out_, err_);
}

std::string Game::Find(bool visible, milliseconds limit) {
  // --all: every condition must hold, not any (xdotool's default); _NET_WM_PID is the process.
  // The title says more on the farewell, so only its start is matched.
  const std::string search = std::string("xdotool search --all ") +
                             (visible ? "--onlyvisible " : "") + "--pid " +
                             std::to_string(process_->Pid()) + " --name '^MORBANE'";
  std::string found;
  WaitUntil(
      [&] {
        const std::string ids = desktop_.X(search);
        // xdotool prints one id a line and the first is taken. The search also stops once the
        // process has ended, so an empty result can mean either that or the limit.
        found = ids.substr(0, ids.find('\n'));
        return !found.empty() || process_->Wait(milliseconds(0)).has_value();
      },
      limit);
  return found;
}

// Searches on the first call and then returns the id it kept, without checking that the window is
// still there. Keys replaces the id when it finds that the game has another window.
const std::string& Game::Window() {
  if (window_.empty() && process_->Started()) {
    window_ = Find(true, kPatience);
    // A loaded machine's X server now and then turns a new client away although it answers
    // the next: the game says so and ends, and is started again. A game whose standard error
    // goes nowhere cannot say so; its status 1 before any window is taken for the same.
    for (int again = 0; again < 3 && window_.empty(); ++again) {
      // Empty while the game still runs. Such a game is not started again: it is slow or has no
      // visible window, and the report below covers it.
      const std::optional<int> ended = process_->Wait(milliseconds(0));
      const bool said =
          err_ != Stream::kFile ||
          process_->Errors().find("cannot open the window on display") != std::string::npos;
      // A new start is worth it only for status 1 with the display's refusal, and only while the
      // display itself still answers. Any other end is left for the test to see.
      if (!ended || *ended != 1 || !said || !desktop_.Try("xdotool getdisplaygeometry >/dev/null"))
        break;
      std::fprintf(stderr, "[ desktop  ] the game could not open its window on %s (%s); again\n",
                   desktop_.Display().c_str(), process_->Errors().c_str());
      Start();
      // Find builds its search from the new process's id, so it has to follow Start.
      window_ = Find(true, kPatience);
    }
    // What the display holds instead, for the failure that follows.
    if (window_.empty() && !process_->Wait(milliseconds(0))) {
      std::string seen;
      // Searches by title alone, without the process id or visibility, so it also shows windows
      // that Find passed over because their _NET_WM_PID differs or they are unmapped.
      std::stringstream ids(desktop_.X("xdotool search --name MORBANE"));
      for (std::string id; ids >> id;)
        seen += id + ": " + desktop_.X("xprop -id " + id + " _NET_WM_PID WM_NAME") +
                desktop_.X("xwininfo -id " + id + " | grep 'Map State'");
      ADD_FAILURE() << "process " << process_->Pid() << " shows no window on " << desktop_.Display()
                    << "; windows of that name:\n"
                    << seen << desktop_.X("xwininfo -root -children | head -20");
    }
  }
  return window_;
}

void Game::Keys(const std::string& names, int delay_ms) {
  if (Window().empty()) return;
  const std::string rest = " --delay " + std::to_string(delay_ms) + " " + names;
  // Sends the events straight to the window, whichever has the focus; Type goes through the focus
  // instead.
  if (desktop_.Try("xdotool key --window " + window_ + rest)) return;
  // The window went away before it took every key: the game ended (a key that ends it goes
  // before its release), or its window is now another one, which gets them all.
  const std::string again = Find(true, kPatience);
  // Returns without recording a failure: keys that end the game are a normal case, and the test
  // checks the outcome itself.
  if (again.empty() || again == window_) return;
  window_ = again;
  EXPECT_TRUE(desktop_.Try("xdotool key --window " + window_ + rest)) << names;
}

void Game::Type(const std::string& names, int delay_ms) {
  if (Window().empty()) return;
  // One xdotool call does both: --sync holds the keys back until the focus has arrived. Having no
  // --window, they then go to the focused window like those of a real keyboard.
  EXPECT_TRUE(desktop_.Try("xdotool windowfocus --sync " + window_ + " key --delay " +
                           std::to_string(delay_ms) + " " + names))
      << names;
}

// Uses the id already kept and does not search, so Window, or a method that calls it, must have
// run first.
std::string Game::Title() const {
  const std::string name = desktop_.X("xdotool getwindowname " + window_);
  return name.substr(0, name.find('\n'));
}

Capture Game::Take() {
  if (Window().empty()) return {};
  // Alternates between window-0.rgb and window-1.rgb, so the last two pictures stay on disk and a
  // long wait does not fill the folder.
  return desktop_.Take(window_, dir_ / ("window-" + std::to_string(shots_++ % 2) + ".rgb"));
}

::testing::AssertionResult SameIn(const Capture& picture, const e2e::Screen& screen,
                                  const std::vector<e2e::Box>& except, Area area) {
  if (!screen.HasPicture()) return ::testing::AssertionFailure() << "no screen to compare with";
  if (!picture.Taken() || area.x < 0 || area.y < 0 || area.x + area.w > picture.w ||
      area.y + area.h > picture.h)
    return ::testing::AssertionFailure() << "a picture of " << picture.w << "x" << picture.h;
  // True when the area is the screen times a whole number. For a 640x400 screen, 1280x800 is,
  // while 960x600 is not, since 960 leaves a remainder of 320.
  const bool whole = area.w % e2e::kWidth == 0 && area.w / e2e::kWidth * e2e::kHeight == area.h;
  auto excepted = [&](int x, int y) {
    for (const e2e::Box& box : except)
      if (x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2) return true;
    return false;
  };
  // Beyond a whole scale, a pixel whose neighbours all have its colour is blended of that colour
  // alone; the others are left out.
  auto flat = [&](int x, int y) {
    // At the border the neighbours are clamped onto the screen itself. An excepted neighbour also
    // rules the pixel out, because its unknown colour may have been blended in.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = std::clamp(x + dx, 0, e2e::kWidth - 1);
        const int ny = std::clamp(y + dy, 0, e2e::kHeight - 1);
        if (excepted(nx, ny) || screen.Pixel(nx, ny) != screen.Pixel(x, y)) return false;
      }
    return true;
  };
  // A whole scale must match exactly; otherwise each colour channel may be off by up to 4 from the
  // blending.
  const int slack = whole ? 0 : 4;
  for (int y = 0; y < e2e::kHeight; ++y)
    for (int x = 0; x < e2e::kWidth; ++x) {
      if (excepted(x, y) || (!whole && !flat(x, y))) continue;
      const e2e::Colour want = screen.Pixel(x, y);
      // Takes the middle of the block that the screen's pixel covers. For a 640-wide screen shown
      // at 1280, x = 3 gives 7 * 1280 / 1280 = 7, within its columns 6 and 7; at 640 it gives 3.
      const e2e::Colour shown = picture.At(area.x + (2 * x + 1) * area.w / (2 * e2e::kWidth),
                                           area.y + (2 * y + 1) * area.h / (2 * e2e::kHeight));
      // Red, green and blue are compared apart, because a difference of the packed values would
      // weigh them unequally.
      for (const int shift : {16, 8, 0}) {
        if (std::abs(static_cast<int>((shown >> shift) & 0xFF) -
                     static_cast<int>((want >> shift) & 0xFF)) > slack)
          return ::testing::AssertionFailure() << "(" << x << "," << y << ") shows " << std::hex
                                               << shown << " where the screen has " << want;
      }
    }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Game::Shows(const e2e::Screen& screen,
                                       const std::vector<e2e::Box>& except, Area area) {
  ::testing::AssertionResult same = ::testing::AssertionFailure() << "no window";
  // Takes a new picture each time until one matches or the game has ended. The last comparison is
  // kept, so a failure names the pixel that was still wrong.
  WaitUntil([&] {
    same = SameIn(Take(), screen, except, area);
    return static_cast<bool>(same) || process_->Wait(milliseconds(0)).has_value();
  });
  return same;
}

// One box for the clock and 64 for the lamps, in the form that Shows and SameIn take as
// exceptions.
std::vector<e2e::Box> ClockAndLamps() {
  std::vector<e2e::Box> boxes = {kClockTimes};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) boxes.push_back(e2e::LampSpot(x, y));
  return boxes;
}

::testing::AssertionResult Game::TitleHas(const std::string& part) {
  std::string title;
  if (WaitUntil([&] { return (title = Title()).find(part) != std::string::npos; }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the title stays \"" << title << "\"";
}

::testing::AssertionResult Game::ClockTicks() {
  // Reads the clock's box at the screen's own coordinates without scaling, so it is meant for a
  // window shown at that size. A smaller picture gives an empty list.
  auto times = [&] {
    const Capture now = Take();
    std::vector<e2e::Colour> pixels;
    if (now.w < e2e::kWidth || now.h < e2e::kHeight) return pixels;
    for (int y = kClockTimes.y1; y <= kClockTimes.y2; ++y)
      for (int x = kClockTimes.x1; x <= kClockTimes.x2; ++x) pixels.push_back(now.At(x, y));
    return pixels;
  };
  const std::vector<e2e::Colour> before = times();
  if (before.empty()) return ::testing::AssertionFailure() << "no picture of the window";
  if (WaitUntil([&] {
        const std::vector<e2e::Colour> now = times();
        // A failed picture is empty and would differ from the first one, so it must not pass for a
        // tick.
        return !now.empty() && now != before;
      }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the clock did not tick";
}

// Returns what is there when the count is reached or the time is up, so the list may be shorter or
// longer than asked for and the caller checks its size.
std::vector<fs::path> FilesOnceThere(const fs::path& folder, std::size_t count) {
  std::vector<fs::path> files;
  WaitUntil([&] {
    // Each try lists the folder afresh. Through the error code, a folder that does not exist yet
    // counts as empty and is tried again instead of throwing.
    files.clear();
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
      files.push_back(entry->path());
    return files.size() >= count;
  });
  // A directory is listed in no particular order; sorting gives the tests a fixed one.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<fs::path> PicturesOnceSaved(const fs::path& folder, std::size_t count) {
  std::vector<fs::path> files = FilesOnceThere(folder, count);
  // A file has its name before all its bytes are written, so each is waited for until it reads as
  // a picture. One that never does is still returned after its wait.
  for (const fs::path& file : files) WaitUntil([&] { return ReadPicture(file).ok; });
  return files;
}

// Turns the xdotool key names that Keys and Type take into script lines, one for each key: "Up
// KP_5 shift+a b" gives "key KP8", "key KP5", "type A" and "type b".
std::string ScriptOf(const std::string& keys) {
  static const std::map<std::string, std::string> kKeys = {{"space", "key Space"},
                                                           {"Return", "key Return"},
                                                           {"KP_Enter", "key Return"},
                                                           {"Escape", "key Escape"},
                                                           {"BackSpace", "key Backspace"},
                                                           {"Right", "key KP6"},
                                                           {"Down", "key KP2"},
                                                           {"Left", "key KP4"},
                                                           {"Up", "key KP8"},
                                                           {"Next", "key KP3"},
                                                           {"Prior", "key KP9"},
                                                           {"Home", "key KP7"},
                                                           {"End", "key KP1"}};
  std::string script;
  std::stringstream names(keys);
  for (std::string name; names >> name;) {
    // The table comes first, so KP_Enter is found here; the branch below takes only names with a
    // single character after KP_.
    if (const auto known = kKeys.find(name); known != kKeys.end()) {
      script += known->second + "\n";
    } else if (name.rfind("KP_", 0) == 0 && name.size() == 4) {
      script += "key KP" + name.substr(3) + "\n";
    } else if (name.rfind("shift+", 0) == 0 && name.size() == 7) {
      script += std::string("type ") +
                static_cast<char>(std::toupper(static_cast<unsigned char>(name[6]))) + "\n";
    } else if (name.size() == 1) {
      script += "type " + name + "\n";
    } else {
      // Records a failure but goes on, so one run reports every unknown name; the script lacks
      // those keys.
      ADD_FAILURE() << "no script line for the key " << name;
    }
  }
  return script;
}

// Asks a second time if the game has not ended within a second. It does not wait after that, so a
// caller who needs the exit status waits for it.
void EndGame(Process& game) {
  game.Signal(SIGTERM);
  if (!game.Wait(milliseconds(1000))) game.Signal(SIGTERM);
}

}  // namespace morbane::child
