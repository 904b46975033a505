// Running a program as a child process for a test: its environment, its folder and its output.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morbane::child {

// A new empty folder under the temporary directory, of its own for the running test.
std::filesystem::path FreshDir(const std::string& name);

std::string ReadFile(const std::filesystem::path& path);

// A PNG file read as 0xRRGGBB pixels, row by row from the top left; `format` is the file's own
// libpng format (PNG_FORMAT_RGB for what the game writes). `ok` is false for no readable PNG.
struct Picture {
  bool ok = false;
  unsigned width = 0;
  unsigned height = 0;
  unsigned format = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
  }
};
Picture ReadPicture(const std::filesystem::path& path);

// This process's environment with some variables set, or removed when given as "".
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes);

// Where a child's standard output or standard error goes: a file, nowhere (the descriptor is
// closed, as some launchers leave it), or a pipe whose reader has gone.
enum class Stream { kFile, kClosed, kBrokenPipe };

// One process of `argv` (looked up on PATH), run in `dir` with standard input from /dev/null and
// its output in stdout.txt and stderr.txt there (unless `out` or `err` say otherwise); killed if
// still running when destroyed.
class Process {
 public:
  Process(std::vector<std::string> argv, const std::vector<std::string>& env,
          const std::filesystem::path& dir, Stream out = Stream::kFile, Stream err = Stream::kFile);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // The exit status (-1 - N after signal N), or nothing while it still runs after `limit`.
  std::optional<int> Wait(std::chrono::milliseconds limit);
  void Signal(int signal);
  std::string Output() const { return ReadFile(dir_ / "stdout.txt"); }
  std::string Errors() const { return ReadFile(dir_ / "stderr.txt"); }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Whether `program` is on PATH.
bool Installed(const std::string& program);

// A virtual X server of our own of `width` x `height` on a display number that no other server
// holds; Name() is empty when it did not start. Tests use it through a Desktop, which also waits
// for it to answer.
class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& Name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Runs an X tool (a shell command line) on `display` and gives its standard output.
std::string RunOnDisplay(const std::string& display, const std::string& command);

}  // namespace morbane::child
