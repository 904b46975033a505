// Running a program as a child process for a test.
#include "tests/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

// Starts programs with fork and exec and gathers what they print and how they end. A test passes a
// folder from FreshDir and variables from Environment to a Process, then reads the output files
// there once Wait has given a status. Process keeps a pid and a status that is set when the child
// is reaped, so the destructor kills and reaps only a child without one. VirtualDisplay starts
// Xvfb in the same way but learns over a pipe that it is ready, and RunOnDisplay runs shell
// commands against its name.
extern char** environ;

namespace morbane::child {

namespace fs = std::filesystem;

fs::path FreshDir(const std::string& name) {
  // Tests run side by side, so each folder carries its test's name.
  std::string test = "test";
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
    test = std::string(info->test_suite_name()) + "." + info->name();
  // A parameterised test has slashes in its name, which would make nested folders:
  // "Sizes/Roll.Works/0" becomes "Sizes_Roll.Works_0".
  for (char& c : test)
    if (c == '/') c = '_';
  const fs::path dir = fs::path(::testing::TempDir()) / ("morbane_" + test + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

Picture ReadPicture(const fs::path& path) {
  Picture picture;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  picture.format = image.format;  // the file's own format, before any conversion
  // Asks libpng to convert to three bytes a pixel; PNG_IMAGE_SIZE depends on it, so it is set
  // before the buffer is sized.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  picture.ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!picture.ok) return picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  // Bytes 0x12, 0x34, 0x56 become 0x123456.
  for (std::size_t i = 0; i < picture.pixels.size(); ++i)
    picture.pixels[i] =
        static_cast<std::uint32_t>(rgb[3 * i]) << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
  return picture;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // Drops every variable named in `changes`, whether set or removed, so a new value never stands
    // beside the old one: "DISPLAY=:0" is looked up as "DISPLAY".
    if (changes.count(entry.substr(0, entry.find('='))) == 0) env.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (!value.empty()) env.push_back(name + "=" + value);
  return env;
}

Process::Process(std::vector<std::string> argv, const std::vector<std::string>& env,
                 const fs::path& dir, Stream out_to, Stream err_to)
    : dir_(dir) {
  // exec wants writable char pointers; they point into these strings, which must stay unchanged
  // until then.
  std::vector<std::string> env_copy = env;
  std::vector<char*> cargv, cenv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  for (std::string& e : env_copy) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  // A pipe with no reader: its read end is closed on both sides before anything is written.
  int broken[2] = {-1, -1};
  if ((out_to == Stream::kBrokenPipe || err_to == Stream::kBrokenPipe) && pipe(broken) != 0) return;
  if (broken[0] >= 0) close(broken[0]);
  pid_ = fork();
  if (pid_ == 0) {
    const int in = open("/dev/null", O_RDONLY);
    // Opened before the chdir below, so a relative `dir` is resolved only once.
    const int out = open((dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    auto place = [&](Stream to, int file, int fd) {
      if (to == Stream::kClosed) return close(fd) == 0;
      return dup2(to == Stream::kBrokenPipe ? broken[1] : file, fd) >= 0;
    };
    if (chdir(dir.c_str()) != 0 || in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 ||
        !place(out_to, out, 1) || !place(err_to, err, 2))
      _exit(126);
    // Only the standard streams go with the program.
    for (int fd : {in, out, err, broken[1]})
      if (fd > 2) close(fd);
    execvpe(cargv[0], cargv.data(), cenv.data());
    // Reached only when exec fails. _exit skips the exit handlers and stdio buffers inherited from
    // the test program.
    _exit(127);
  }
  if (broken[1] >= 0) close(broken[1]);
}

Process::~Process() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> Process::Wait(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!status_ && pid_ > 0) {
    int wstatus = 0;
    if (waitpid(pid_, &wstatus, WNOHANG) == pid_) {
      // Exit code 3 gives 3 and SIGKILL (9) gives -10, so a signal never looks like an exit code.
      status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1 - WTERMSIG(wstatus);
      break;
    }
    // Checked after the poll, so a limit of zero still notices a child that has already ended.
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

void Process::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

bool Installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  return false;
}

VirtualDisplay::VirtualDisplay(int width, int height) {
  // A display number of its own, far from the low ones that -displayfd alone would pick: an X
  // server that has just been stopped may still remove the socket of its number after a new one
  // has taken it, which leaves the new server deaf. A number in use is tried again.
  std::mt19937 pick(std::random_device{}());
  std::uniform_int_distribution<int> numbers(1000, 29999);
  for (int attempt = 0; attempt < 10 && display_.empty(); ++attempt) {
    const std::string wanted = ":" + std::to_string(numbers(pick));
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      execlp("Xvfb", "Xvfb", wanted.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
             screen.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    // While the parent held this write end, the read below would never meet end of file if the
    // server died without writing, and the test would hang.
    close(fds[1]);
    // The server writes its display number once it accepts clients.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) {
      display_ = ":" + number;
    } else if (pid_ > 0) {
      // No number means the server gave up. It is reaped and forgotten here, so the next attempt
      // starts afresh and the destructor has nothing to stop.
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ > 0) {
    // SIGTERM, unlike SIGKILL, lets the server remove its socket and lock file.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string RunOnDisplay(const std::string& display, const std::string& command) {
  // The shell parses `command`, so quoting is up to the caller.
  const std::string line = "DISPLAY=" + display + " " + command + " 2>/dev/null";
  std::string out;
  if (std::FILE* pipe = popen(line.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  return out;
}

}  // namespace morbane::child
