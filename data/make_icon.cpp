// Draws the icon's files from the game's stone (host/base/icon.h) at build time:
//   morbane_icon OUTDIR SIZE...             OUTDIR/SIZExSIZE/apps/morbane.png for each size
//   morbane_icon --maskable OUTDIR SIZE...  the same with the maskable icon (the page's)
//   morbane_icon --svg FILE                 the scalable icon
//   morbane_icon --ico FILE SIZE...         the Windows icon, holding every size
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/base/icon.h"
#include "host/base/safe_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The icon as an 8-bit RGBA PNG.
Bytes Png(const std::vector<morbane::Argb>& pixels, int size) {
  Bytes rgba;
  rgba.reserve(pixels.size() * 4);
  for (morbane::Argb pixel : pixels)
    for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<std::uint8_t>(pixel >> shift));
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t length = 0;
  Bytes png;
  if (png_image_write_to_memory(&image, nullptr, &length, 0, rgba.data(), size * 4, nullptr)) {
    png.resize(length);
    if (!png_image_write_to_memory(&image, png.data(), &length, 0, rgba.data(), size * 4, nullptr))
      png.clear();
  }
  png_image_free(&image);
  return png;
}

void Put16(Bytes& out, unsigned value) {
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void Put32(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One image of a Windows icon: below 256 pixels the bitmap that every Windows reads (BGRA rows
// from the bottom, then the mask of transparent pixels, one bit each, rows padded to 32 bits);
// from 256 on a PNG, as Windows takes it there.
Bytes IcoImage(const std::vector<morbane::Argb>& pixels, int size) {
  if (size >= 256) return Png(pixels, size);
  Bytes bitmap;
  const std::uint32_t mask_row = static_cast<std::uint32_t>((size + 31) / 32 * 4);
  const std::uint32_t colour_bytes = static_cast<std::uint32_t>(size * size * 4);
  Put32(bitmap, 40);
  Put32(bitmap, static_cast<std::uint32_t>(size));
  Put32(bitmap, static_cast<std::uint32_t>(2 * size));  // the colours and the mask
  Put16(bitmap, 1);
  Put16(bitmap, 32);
  Put32(bitmap, 0);  // uncompressed
  Put32(bitmap, colour_bytes + mask_row * static_cast<std::uint32_t>(size));
  for (int i = 0; i < 4; ++i) Put32(bitmap, 0);
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; ++x) Put32(bitmap, pixels[y * size + x]);  // B, G, R, A
  for (int y = size - 1; y >= 0; --y) {
    Bytes row(mask_row, 0);
    for (int x = 0; x < size; ++x)
      if ((pixels[y * size + x] >> 24) == 0)
        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    bitmap.insert(bitmap.end(), row.begin(), row.end());
  }
  return bitmap;
}

// The Windows icon: its directory, then each image.
Bytes Ico(const std::vector<int>& sizes) {
  std::vector<Bytes> images;
  for (int size : sizes) images.push_back(IcoImage(morbane::IconPixels(size), size));
  Bytes ico;
  Put16(ico, 0);
  Put16(ico, 1);  // an icon
  Put16(ico, static_cast<unsigned>(sizes.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const auto side = static_cast<std::uint8_t>(sizes[i] >= 256 ? 0 : sizes[i]);  // 0 is 256
    ico.insert(ico.end(), {side, side, 0, 0});
    Put16(ico, 1);   // planes
    Put16(ico, 32);  // bits a pixel
    Put32(ico, static_cast<std::uint32_t>(images[i].size()));
    Put32(ico, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const Bytes& image : images) ico.insert(ico.end(), image.begin(), image.end());
  return ico;
}

bool Write(const std::filesystem::path& path, const Bytes& bytes) {
  std::string error;
  const bool written = !bytes.empty() && morbane::WriteFileWhole(
                                             path.string(),
                                             [&](std::FILE* file, std::string*) {
                                               return std::fwrite(bytes.data(), 1, bytes.size(),
                                                                  file) == bytes.size();
                                             },
                                             &error);
  if (!written)
    std::fprintf(stderr, "morbane_icon: %s\n",
                 error.empty() ? ("cannot make " + path.string()).c_str() : error.c_str());
  return written;
}

int Usage() {
  std::fputs(
      "usage: morbane_icon [--maskable] OUTDIR SIZE...\n"
      "       morbane_icon --svg FILE\n"
      "       morbane_icon --ico FILE SIZE...\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string mode;
  if (!args.empty() && args[0].rfind("--", 0) == 0) {
    mode = args[0];
    args.erase(args.begin());
  }
  if (mode == "--svg") {
    if (args.size() != 1) return Usage();
    const std::string svg = morbane::IconSvg();
    return Write(args[0], Bytes(svg.begin(), svg.end())) ? 0 : 1;
  }
  if ((mode != "" && mode != "--maskable" && mode != "--ico") || args.size() < 2) return Usage();
  std::vector<int> sizes;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const int size = std::atoi(args[i].c_str());
    if (morbane::IconPixels(size).empty()) {
      std::fprintf(stderr, "morbane_icon: no icon of size %s\n", args[i].c_str());
      return 2;
    }
    sizes.push_back(size);
  }
  if (mode == "--ico") return Write(args[0], Ico(sizes)) ? 0 : 1;
  for (int size : sizes) {
    const std::vector<morbane::Argb> pixels =
        mode == "--maskable" ? morbane::MaskableIconPixels(size) : morbane::IconPixels(size);
    const std::string side = std::to_string(size);
    const std::filesystem::path dir = std::filesystem::path(args[0]) / (side + "x" + side) / "apps";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    if (!Write(dir / "morbane.png", Png(pixels, size))) return 1;
  }
  return 0;
}
