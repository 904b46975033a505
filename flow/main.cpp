// The entry point: the game in a window, or under the headless driver with --headless.
#include <cstdio>
#include <cstring>

#include "console/headless/headless_backend.h"
#include "console/sdl/sdl_backend.h"
#include "flow/start.h"

#ifndef MORBANE_VERSION
#define MORBANE_VERSION "unknown"
#endif

namespace {

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: morbane                 play in a window\n"
      "       morbane --headless SCRIPT [--screenshot OUT.png] [--text OUT.txt]\n"
      "                               play a key script without a window (SCRIPT may be -)\n"
      "       morbane --help | --version\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--headless") == 0)
    return morbane::RunHeadless(argc - 2, argv + 2, morbane::RunGame);
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("MORBANE %s\n", MORBANE_VERSION);
    return 0;
  }
  if (argc >= 2) {
    std::fprintf(stderr, "morbane: unknown option '%s' (try --help)\n", argv[1]);
    return 2;
  }
  return morbane::RunInWindow(morbane::RunGame);
}
