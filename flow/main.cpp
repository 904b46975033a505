// The entry point: the command line, then the game in a window or under the headless driver.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "console/headless/headless_backend.h"
#include "console/sdl/sdl_backend.h"
#include "flow/start.h"

#ifndef MORBANE_VERSION
// Fallback for a build that defines no version: --version then prints "MORBANE unknown".
#define MORBANE_VERSION "unknown"
#endif

namespace {

// The largest whole scale --scale takes: 10240 x 6400 pixels, beyond any display of today.
constexpr int kLargestScale = 16;

// The range 1 to 16 is written out by hand in this text, so it has to change together with
// kLargestScale.
void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: morbane [--scale N] [--fullscreen]\n"
      "                               play in a window; N is the whole scale of the screen\n"
      "                               (1 to 16, 640 x 400 pixels each); F11 or Alt+Return\n"
      "                               switches full screen, Print Screen saves a picture\n"
      "       morbane --headless SCRIPT [--screenshot OUT.png] [--text OUT.txt]\n"
      "                               play a key script without a window (SCRIPT may be -)\n"
      "       morbane --help | --version\n",
      out);
}

// Returns the exit status, so main can report a bad command line and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "morbane: %s (try --help)\n", message.c_str());
  return 2;
}

// A whole number from 1 to kLargestScale written in plain digits, or 0.
int ParseScale(std::string_view text) {
  // Two characters are enough for 16, and the limit keeps value at 99 or less, so the sum below
  // cannot overflow.
  if (text.empty() || text.size() > 2) return 0;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    // "12" gives 1, then 1 * 10 + 2 = 12.
    value = value * 10 + (c - '0');
  }
  // 0 doubles as the refusal, so "0" and "17" both end up as 0.
  return value <= kLargestScale ? value : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Tested before the loop, because the arguments after --headless belong to the headless driver
  // and are passed on unparsed.
  if (argc >= 2 && std::strcmp(argv[1], "--headless") == 0)
    return morbane::RunHeadless(argc - 2, argv + 2, morbane::RunGame);
  morbane::WindowOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      PrintUsage(stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("MORBANE %s\n", MORBANE_VERSION);
      return 0;
    }
    if (arg == "--scale") {
      // A scale other than 0 marks an earlier --scale, as a refused one has already returned.
      if (options.scale != 0) return Fail("--scale is given twice");
      if (i + 1 == argc) return Fail("--scale needs a number");
      // Stepping i here keeps the loop from reading the number as an option; the message below
      // then quotes it as argv[i].
      options.scale = ParseScale(argv[++i]);
      if (options.scale == 0)
        return Fail("--scale takes a whole number from 1 to " + std::to_string(kLargestScale) +
                    ", not '" + argv[i] + "'");
    } else if (arg == "--fullscreen") {
      if (options.fullscreen) return Fail("--fullscreen is given twice");
      options.fullscreen = true;
    } else if (arg == "--headless") {
      // Reached only when another argument came before it.
      return Fail("--headless must come first");
    } else {
      return Fail("unknown option '" + std::string(arg) + "'");
    }
  }
  return morbane::RunInWindow(morbane::RunGame, options);
}
