// A desktop for the window's tests: a virtual X server of our own with a window manager
// (openbox, which full screen needs), the X tools run on it, and the game's window found there.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/child_process.h"

namespace morbane::child {

class Desktop {
 public:
  static constexpr int kWidth = 1920;
  static constexpr int kHeight = 1200;

  // A display of `width` x `height`; it picks a free display itself (-displayfd).
  explicit Desktop(int width = kWidth, int height = kHeight);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  bool Up() const { return !display_.Name().empty(); }
  // This process's environment for the game on this display, with `changes` (see Environment).
  std::vector<std::string> Env(std::map<std::string, std::string> changes) const;
  // Runs an X tool on this display and gives its standard output.
  std::string X(const std::string& command) const;
  // The game's window, once it is shown; "" when none comes within a few seconds.
  std::string GameWindow() const;
  // The size of the window's inside, "WxH", once it has stayed the same a little while.
  std::string Size(const std::string& window) const;

 private:
  std::filesystem::path dir_;
  VirtualDisplay display_;
  std::optional<Process> manager_;
};

// Whether the tools of a Desktop are installed.
bool CanOpenDesktop();

// The window's own requests to end: two, since a STOP press made while the game waits for a key
// acts only after the key.
void EndGame(Process& game);

}  // namespace morbane::child
