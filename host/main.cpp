// The entry point of the native program: the command line, then the game in a window or under
// the headless driver.
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "flow/start.h"
#include "flow/texts.h"
#include "host/headless/headless_backend.h"
#include "host/cli/options.h"
#include "host/base/platform.h"
#include "host/sdl/window.h"

namespace {

// Readies the standard streams before anything opens a file or a connection. A stream the
// program was started without (as some launchers do) is opened on /dev/null, so that the first
// file or connection opened later cannot take its place and receive the program's messages.
// A message or text that cannot be written is lost, never fatal: a reader that has gone away
// raises no SIGPIPE. False when /dev/null itself cannot be opened. (Windows has no such
// descriptors to take over.)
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
  switch (options.mode) {
    case morbane::Options::Mode::kHelp:
      morbane::PrintUsage(stdout);
      return 0;
    case morbane::Options::Mode::kVersion:
      morbane::PrintVersion(stdout);
      return 0;
    case morbane::Options::Mode::kHeadless:
      return morbane::RunHeadlessScript(options.headless, morbane::RunGame, std::cerr);
    case morbane::Options::Mode::kWindow:
      break;
  }
  return morbane::RunInWindow(morbane::RunGame, options.window);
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
