// Writing a picture of the screen to a PNG file, through libpng's simplified interface. libpng
// writes to an open file only: its own way of writing to a named file removes that file when the
// write fails.
#include "host/base/png_writer.h"

#include <png.h>

#include <cstdint>
#include <cstring>

#include "host/base/escape.h"
#include "host/base/safe_file.h"

namespace morbane {
namespace {

// Why the picture cannot be a PNG, or "" when it can.
std::string PictureProblem(const std::vector<Rgb>& pixels, int width, int height) {
  if (width <= 0 || height <= 0) return "empty picture";
  if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return "the picture does not have width x height pixels";
  return "";
}

}  // namespace

bool WritePngTo(std::FILE* file, const std::vector<Rgb>& pixels, int width, int height,
                std::string* reason) {
  if (const std::string problem = PictureProblem(pixels, width, height); !problem.empty()) {
    if (reason) *reason = problem;
    return false;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(pixels.size() * 3);
  for (Rgb pixel : pixels) {
    bytes.push_back(static_cast<std::uint8_t>(pixel >> 16));
    bytes.push_back(static_cast<std::uint8_t>(pixel >> 8));
    bytes.push_back(static_cast<std::uint8_t>(pixel));
  }

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const int ok = png_image_write_to_stdio(&image, file, 0, bytes.data(), width * 3, nullptr);
  const std::string message = image.message;
  png_image_free(&image);
  // A failed write says more through the system's error than through libpng's message.
  if (!ok && reason && !std::ferror(file)) *reason = message.empty() ? "libpng failed" : message;
  return ok != 0;
}

bool WritePng(const std::string& path, const std::vector<Rgb>& pixels, int width, int height,
              std::string* error) {
  // A picture that cannot be one is refused before anything is written.
  if (const std::string problem = PictureProblem(pixels, width, height); !problem.empty()) {
    if (error) *error = "cannot write " + Escaped(path) + ": " + problem;
    return false;
  }
  return WriteFileWhole(
      path,
      [&](std::FILE* file, std::string* reason) {
        return WritePngTo(file, pixels, width, height, reason);
      },
      error);
}

}  // namespace morbane
