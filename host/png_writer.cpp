// Writing a picture of the screen to a PNG file, through libpng's simplified interface.
#include "host/png_writer.h"

#include <png.h>

#include <cstdint>
#include <cstring>

namespace morbane {

// Checks the picture's dimensions, flattens its pixels into packed RGB bytes and hands the whole
// buffer to libpng; each failure goes through `fail`, which puts the path before the reason.
bool WritePng(const std::string& path, const std::vector<Rgb>& pixels, int width, int height,
              std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = "cannot write " + path + ": " + reason;
    return false;
  };
  if (width <= 0 || height <= 0) return fail("empty picture");
  // Multiplied as size_t, since the int product could overflow; libpng will read exactly this many
  // pixels from the buffer.
  if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return fail("the picture does not have width x height pixels");

  std::vector<std::uint8_t> bytes;
  bytes.reserve(pixels.size() * 3);
  for (Rgb pixel : pixels) {
    // The casts keep the low eight bits: 0x102030 becomes 0x10, 0x20, 0x30.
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
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), width * 3, nullptr);
  std::string reason = image.message;
  png_image_free(&image);
  // A mere warning can fill the message too, so `ok` alone decides.
  if (!ok) return fail(reason.empty() ? "libpng failed" : reason);
  return true;
}

}  // namespace morbane
