// The entry point of the native program: the command line, then the game in a window or under
// the headless driver.
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "flow/start.h"
#include "flow/texts.h"
#include "host/base/platform.h"
#include "host/cli/options.h"
#include "host/headless/headless_backend.h"
#include "host/sdl/window.h"

namespace {

// Readies the standard streams before anything opens a file or a connection. A stream the
// program was started without (as some launchers do) is opened on /dev/null, so that the first
// file or connection opened later cannot take its place and receive the program's messages.
// A reader that has gone away raises no SIGPIPE: a message that cannot be written is lost, and
// text for standard output is judged once the program ends (StandardOutputKept). False when
// /dev/null itself cannot be opened. (Windows has no such descriptors to take over.)
bool ReadyStandardStreams() {
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the one that is missing.
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null < 0) return false;
    if (null != fd) {
      if (dup2(null, fd) < 0) return false;
      close(null);
    }
  }
  signal(SIGPIPE, SIG_IGN);
#endif
  return true;
}

// Whether standard output leads anywhere. On Windows a program started from the Explorer has
// none, or a console that it let go of: its text goes nowhere, as into /dev/null elsewhere,
// which is no failure.
bool StandardOutputLeadsAnywhere() {
#ifdef _WIN32
  const int fd = _fileno(stdout);
  if (fd < 0) return false;
  const intptr_t handle = _get_osfhandle(fd);
  if (handle == -1 || handle == -2) return false;
  SetLastError(NO_ERROR);
  return GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_UNKNOWN ||
         GetLastError() == NO_ERROR;
#else
  return true;
#endif
}

// Whether standard output is a pipe or a socket that no one reads any more.
bool ReaderHasGone() {
#ifndef _WIN32
  struct stat info {};
  if (fstat(STDOUT_FILENO, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
    return false;
  pollfd out{STDOUT_FILENO, POLLOUT, 0};
  return poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP)) != 0;
#else
  return false;
#endif
}

// Whether everything written to standard output (the usage, the version, the final screen's
// text and the summaries) got there; when not, says so on standard error. A reader that has
// gone away (`morbane --help | head -n 1`) wanted no more, which is no failure; a full disk or
// a failing device is. The system's reason is known only when the last write failed.
bool StandardOutputKept() {
  if (!StandardOutputLeadsAnywhere()) return true;
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int why = flushed ? 0 : errno;
  if (flushed && !std::ferror(stdout)) return true;
  if (why == EPIPE || (why == 0 && ReaderHasGone())) return true;
  std::fprintf(stderr, "morbane: cannot write standard output%s%s\n", why != 0 ? ": " : "",
               why != 0 ? std::strerror(why) : "");
  return false;
}

int Run(int argc, char** argv) {
  const morbane::ParsedOptions parsed =
      morbane::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "morbane: %s\n", parsed.error.c_str());
    return 2;
  }
  const morbane::Options& options = parsed.options;
  morbane::SetLanguage(options.language);
  morbane::StartProcess(options.mode == morbane::Options::Mode::kWindow);
  int status = 0;
  switch (options.mode) {
    case morbane::Options::Mode::kHelp:
      morbane::PrintUsage(stdout);
      break;
    case morbane::Options::Mode::kVersion:
      morbane::PrintVersion(stdout);
      break;
    case morbane::Options::Mode::kDayStage:
      morbane::PrintDayStage(options.day_stage_date, stdout);
      break;
    case morbane::Options::Mode::kHeadless:
      status = morbane::RunHeadlessScript(options.headless, morbane::RunGame, std::cerr);
      break;
    case morbane::Options::Mode::kWindow: {
      // The window keeps the player's settings; the headless driver always plays the same.
      const morbane::KeptStart start = morbane::StartFromKept(
          options.window, options.language_given ? std::optional(options.language) : std::nullopt);
      morbane::SetLanguage(start.language);
      status = morbane::RunInWindow(morbane::RunGame, start);
      break;
    }
  }
  return StandardOutputKept() ? status : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ReadyStandardStreams()) return 1;
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("morbane: out of memory\n", stderr);
    return 1;
  }
}
