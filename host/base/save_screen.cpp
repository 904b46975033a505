// Pictures of the screen, into the pictures folder.
#include "host/base/save_screen.h"

#include <cstdio>
#include <ctime>

#include "host/base/escape.h"
#include "host/base/platform.h"
#include "host/base/png_writer.h"
#include "host/base/safe_file.h"
#include "host/base/screenshot_path.h"

namespace morbane {

std::optional<std::string> SaveScreenPicture(const std::vector<Rgb>& picture) {
  const std::string folder = PicturesFolder();
  const std::tm local = LocalTime(std::time(nullptr));
  const FileWriter png = [&picture](std::FILE* file, std::string* reason) {
    return WritePngTo(file, picture, kScreenWidth, kScreenHeight, reason);
  };
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const std::string name = ScreenshotName(local, attempt);
    const std::string path = PathInFolder(folder, name);
    // The name is claimed and written through the claim, so that neither a file already there
    // nor one that a link there points to is ever written over.
    std::string error;
    const NewFileResult result = WriteNewFile(path, png, &error);
    if (result == NewFileResult::kTaken) continue;
    if (result == NewFileResult::kFailed) {
      std::fprintf(stderr, "morbane: cannot save the screen: %s\n", error.c_str());
      return std::nullopt;
    }
    std::fprintf(stderr, "morbane: the screen is saved in %s\n", Escaped(path).c_str());
    return name;
  }
  std::fprintf(stderr, "morbane: cannot save the screen: no free name in %s\n",
               Escaped(folder).c_str());
  return std::nullopt;
}

}  // namespace morbane
