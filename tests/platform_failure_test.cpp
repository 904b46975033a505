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

extern char** environ;

namespace morbane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path FreshDir(const std::string& name) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("morbane_platform_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The environment of this process with some variables removed (empty value) or set.
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (changes.count(entry.substr(0, entry.find('='))) == 0) env.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (!value.empty()) env.push_back(name + "=" + value);
  return env;
}

// One process of the binary, in `dir`, its output going to files there.
class Process {
 public:
  Process(const std::vector<std::string>& args, const std::vector<std::string>& env,
          const fs::path& dir)
      : dir_(dir) {
    std::vector<std::string> argv = {MORBANE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv, cenv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> env_copy = env;
    for (std::string& e : env_copy) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      const int in = open("/dev/null", O_RDONLY);
      const int out = open((dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (chdir(dir.c_str()) != 0 || in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 ||
          dup2(out, 1) < 0 || dup2(err, 2) < 0)
        _exit(126);
      execve(cargv[0], cargv.data(), cenv.data());
      _exit(127);
    }
  }
  ~Process() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return pid_ > 0; }
  // The exit status (-1 - N after signal N), or nothing when it is still running after `limit`.
  std::optional<int> Wait(milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!status_) {
      int wstatus = 0;
      const pid_t got = waitpid(pid_, &wstatus, WNOHANG);
      if (got == pid_) {
        status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1 - WTERMSIG(wstatus);
        break;
      }
      if (std::chrono::steady_clock::now() >= end) break;
      std::this_thread::sleep_for(milliseconds(10));
    }
    return status_;
  }
  void Signal(int signal) { kill(pid_, signal); }
  std::string Errors() const { return ReadFile(dir_ / "stderr.txt"); }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// A run that must end by itself, well within the limit: a hang is a failure, not a stuck test.
struct Ended {
  int status = -100;
  std::string errors;
};

Ended RunToEnd(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               const fs::path& dir, seconds limit = seconds(30)) {
  Process process(args, Environment(env), dir);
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
      {"unknown command", {"--headless", "script.txt"}, "key Space\njump 3\n", 2, "script.txt:2:"},
      {"unknown key", {"--headless", "script.txt"}, "key Space\nkey Spcae\n", 2, "script.txt:2:"},
      {"bad clock", {"--headless", "script.txt"}, "clock 25:00:00\n", 2, "script.txt:1:"},
      {"bad idle", {"--headless", "script.txt"}, "idle 0\n", 2, "script.txt:1:"},
      {"control character", {"--headless", "script.txt"}, "type a\x01\n", 2, "script.txt:1:"},
      {"invalid UTF-8", {"--headless", "script.txt"}, "type \xC3\x28\n", 2, "script.txt:1:"},
      {"indented command", {"--headless", "script.txt"}, "# ok\n key Space\n", 2, "script.txt:2:"},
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

// A virtual X server of our own, started with -displayfd so that it picks a free display.
class VirtualDisplay {
 public:
  VirtualDisplay() {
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
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes its display number once it accepts clients.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& Name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

bool XvfbInstalled() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((fs::path(dir) / "Xvfb").c_str(), X_OK) == 0) return true;
  return false;
}

// In a window, a machine without sound (the dummy driver, or a driver that does not exist) still
// plays: the game runs until STOP (SIGINT) ends it through the forced quit.
TEST(PlatformFailureTest, WindowRunsWithoutSoundDevice) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed; no display to open a window on";
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  for (const std::string driver : {"dummy", "nosuchdriver"}) {
    SCOPED_TRACE("SDL_AUDIODRIVER=" + driver);
    const fs::path dir = FreshDir("window_" + driver);
    std::map<std::string, std::string> env = kNoDisplay;
    env["DISPLAY"] = display.Name();
    env["SDL_AUDIODRIVER"] = driver;
    // Under the leak checker, the window's system libraries (D-Bus, the X drivers) keep memory
    // to the end, which would turn the exit status to 1; the game's own memory is checked by
    // the headless runs.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
    Process game({}, Environment(env), dir);
    ASSERT_TRUE(game.Started());
    // Still there after a while: it has opened its window and waits in the introduction.
    const std::optional<int> early = game.Wait(milliseconds(1500));
    ASSERT_FALSE(early) << "ended at once with status " << *early << ": " << game.Errors();
    game.Signal(SIGINT);
    const std::optional<int> status = game.Wait(milliseconds(20000));
    ASSERT_TRUE(status) << "STOP did not end the game";
    EXPECT_EQ(*status, 0) << game.Errors();
  }
}

}  // namespace
}  // namespace morbane
