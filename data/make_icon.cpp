// Draws the desktop icon from the game's stone picture (host/base/icon.h): morbane_icon OUTDIR
// SIZE... writes OUTDIR/SIZExSIZE/apps/morbane.png for each size.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/base/icon.h"
#include "host/base/png_writer.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: morbane_icon OUTDIR SIZE...\n", stderr);
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const int icon = std::atoi(argv[i]);
    const std::vector<morbane::Rgb> pixels = morbane::IconPixels(icon);
    if (pixels.empty()) {
      std::fprintf(stderr, "morbane_icon: no icon of size %s\n", argv[i]);
      return 2;
    }
    const std::string size = std::to_string(icon);
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / (size + "x" + size) / "apps";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    std::string error;
    if (!morbane::WritePng((dir / "morbane.png").string(), pixels, icon, icon, &error)) {
      std::fprintf(stderr, "morbane_icon: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
