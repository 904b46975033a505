// The entry point of the native program: the command line, then the game in a window or under
// the headless driver.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "flow/start.h"
#include "flow/texts.h"
#include "host/headless/headless_backend.h"
#include "host/options.h"
#include "host/platform.h"
#include "host/sdl/sdl_backend.h"

int main(int argc, char** argv) {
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
