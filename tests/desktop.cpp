// A desktop for the window's tests.
#include "tests/desktop.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace morbane::child {

using std::chrono::milliseconds;

Desktop::Desktop(int width, int height) : dir_(FreshDir("desktop")), display_(width, height) {
  if (display_.Name().empty()) return;
  // No key bindings of its own: its default ones take Print Screen for a screenshot tool.
  std::ofstream(dir_ / "openbox.xml")
      << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
         "<keyboard/><mouse/></openbox_config>\n";
  manager_.emplace(
      std::vector<std::string>{"openbox", "--config-file", (dir_ / "openbox.xml").string()},
      Env({}), dir_);
  // The manager is ready once it has put up its supporting window.
  for (int i = 0;
       i < 400 && X("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") == std::string::npos;
       ++i)
    std::this_thread::sleep_for(milliseconds(50));
}

Desktop::~Desktop() {
  manager_.reset();
}

std::vector<std::string> Desktop::Env(std::map<std::string, std::string> changes) const {
  changes["DISPLAY"] = display_.Name();
  changes["WAYLAND_DISPLAY"] = "";
  changes["SDL_VIDEODRIVER"] = "";
  changes["SDL_AUDIODRIVER"] = "dummy";
  // The window's system libraries keep memory to the end under the leak checker.
  const char* asan = std::getenv("ASAN_OPTIONS");
  changes["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
  return Environment(changes);
}

std::string Desktop::X(const std::string& command) const {
  return RunOnDisplay(display_.Name(), command);
}

std::string Desktop::GameWindow() const {
  return FindWindow(display_.Name(), "^MORBANE$", true);
}

std::string Desktop::Size(const std::string& window) const {
  std::string last;
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(milliseconds(100));
    std::stringstream shell(X("xdotool getwindowgeometry --shell " + window));
    std::string width, height;
    for (std::string line; std::getline(shell, line);) {
      if (line.rfind("WIDTH=", 0) == 0) width = line.substr(6);
      if (line.rfind("HEIGHT=", 0) == 0) height = line.substr(7);
    }
    const std::string size = width + "x" + height;
    if (size == last) return size;
    last = size;
  }
  return last;
}

bool CanOpenDesktop() {
  return Installed("Xvfb") && Installed("openbox") && Installed("xdotool") && Installed("xprop");
}

void EndGame(Process& game) {
  game.Signal(SIGTERM);
  std::this_thread::sleep_for(milliseconds(200));
  game.Signal(SIGTERM);
}

}  // namespace morbane::child
