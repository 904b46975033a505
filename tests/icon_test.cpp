// The game's icon: the stone on a transparent ground at every size, its outline against white and
// black, the game's own stone at the large sizes, the maskable icon's safe circle, and the files
// that the build draws for the desktop and for Windows.
#include "host/base/icon.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/comforts/clear_text.h"
#include "tests/e2e_harness.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr Rgb kWhite = 0xFFFFFF;
constexpr Rgb kBlack = 0x000000;
constexpr Rgb kRim = 0x777744;  // kIconRimShade
constexpr Rgb kGround = 0xCCEEDD;

constexpr Rgb ColourOf(Argb pixel) {
  return pixel & 0xFFFFFF;
}
constexpr bool Opaque(Argb pixel) {
  return (pixel >> 24) == 0xFF;
}

// The sizes that the desktop, Windows and the page ask for, and the extremes.
const std::vector<int> kSizes = {16, 24, 32, 48, 64, 128, 192, 256, 512, 1024};
// The sizes that the build installs and packs into the Windows icon.
const std::vector<int> kInstalled = {16, 24, 32, 48, 64, 128, 256};

// The smallest box that holds every pixel of `pixels` (size x size) for which `in` holds.
struct Extent {
  int x1, y1, x2, y2;  // inclusive
};
template <typename In>
Extent ExtentOf(const std::vector<Argb>& pixels, int size, In in) {
  Extent e{size, size, -1, -1};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (!in(pixels[y * size + x])) continue;
      e = {std::min(e.x1, x), std::min(e.y1, y), std::max(e.x2, x), std::max(e.y2, y)};
    }
  }
  return e;
}

TEST(IconTest, ContrastIsMeasuredAsTheAccessibilityGuidelinesDo) {
  // Figures that the guidelines' own examples and every contrast checker give.
  struct Case {
    Rgb a, b;
    double ratio;
  };
  for (const Case& c :
       {Case{kWhite, kBlack, 21.0}, Case{kBlack, kWhite, 21.0}, Case{0x767676, kWhite, 4.54},
        Case{0x595959, kWhite, 7.0}, Case{0x777777, kBlack, 4.69}, Case{0xFF0000, kWhite, 4.0},
        Case{0x123456, 0x123456, 1.0}}) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.a << " on " << c.b);
    EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.005);
  }
  EXPECT_NEAR(RelativeLuminance(kWhite), 1.0, 1e-9);
  EXPECT_NEAR(RelativeLuminance(kBlack), 0.0, 1e-9);
}

// Every size: square, wholly transparent or wholly opaque pixels, the ground transparent, the
// stone's two shades inside its rim, as large as the size allows and in the middle.
TEST(IconTest, EverySizeIsTheStoneOnATransparentGround) {
  for (int size : kSizes) {
    SCOPED_TRACE(::testing::Message() << size << " pixels");
    const std::vector<Argb> icon = IconPixels(size);
    ASSERT_EQ(icon.size(), static_cast<std::size_t>(size) * size);
    std::set<Rgb> colours;
    int half_seen = 0;
    for (Argb pixel : icon) {
      if (Opaque(pixel))
        colours.insert(ColourOf(pixel));
      else if (pixel != 0)
        ++half_seen;
    }
    EXPECT_EQ(half_seen, 0) << "pixels neither transparent nor opaque";
    EXPECT_EQ(colours, (std::set<Rgb>{kRim, 0xEEEEAA, 0xFFFFCC}));
    for (int corner : {0, size - 1, size * (size - 1), size * size - 1})
      EXPECT_EQ(icon[corner], 0u) << "corner " << corner;
    const Extent e = ExtentOf(icon, size, Opaque);
    EXPECT_EQ(e.x2 - e.x1, e.y2 - e.y1) << "not round";
    EXPECT_GE(e.x2 - e.x1 + 1, 0.9 * size) << "the stone leaves much of the icon empty";
    EXPECT_LE(std::abs(e.x1 - (size - 1 - e.x2)), 1) << "not in the middle";
    EXPECT_LE(std::abs(e.y1 - (size - 1 - e.y2)), 1) << "not in the middle";
  }
  EXPECT_TRUE(IconPixels(kSmallestIcon - 1).empty());
  EXPECT_TRUE(IconPixels(kLargestIcon + 1).empty());
}

// What meets the ground, whatever colour the desktop or the page behind it has, is the rim: at
// least 3:1 against white and against black, at every size, also where a pixel meets the ground
// only at a corner.
TEST(IconTest, TheOutlineStandsOutOnWhiteAndOnBlack) {
  for (int size : kSizes) {
    SCOPED_TRACE(::testing::Message() << size << " pixels");
    const std::vector<Argb> icon = IconPixels(size);
    ASSERT_FALSE(icon.empty());
    auto ground = [&](int x, int y) {
      return x < 0 || y < 0 || x >= size || y >= size || !Opaque(icon[y * size + x]);
    };
    double least_on_white = 21, least_on_black = 21;
    int edge = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        if (ground(x, y)) continue;
        bool meets = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) meets = meets || ground(x + dx, y + dy);
        if (!meets) continue;
        ++edge;
        const Rgb colour = ColourOf(icon[y * size + x]);
        least_on_white = std::min(least_on_white, ContrastRatio(colour, kWhite));
        least_on_black = std::min(least_on_black, ContrastRatio(colour, kBlack));
      }
    }
    EXPECT_GT(edge, 0);
    EXPECT_GE(least_on_white, 3.0);
    EXPECT_GE(least_on_black, 3.0);
  }
  // The rim against the stone's own shades: the outline shows on the stone too.
  for (Rgb shade : {0xEEEEAAu, 0xFFFFCCu}) EXPECT_GE(ContrastRatio(kRim, shade), 3.0) << shade;
}

// From 128 pixels on, the icon is the stone of the game's play board, pixel for pixel, enlarged
// by a whole factor: what is not the square's face in the game is the same colour in the icon,
// and the square's face is the icon's rim or its ground.
TEST(IconTest, TheLargeIconsAreTheStoneOfThePlayBoard) {
  const e2e::GameRun run = e2e::RunGame(e2e::ToPlayAppointed("4", "1", "1") + e2e::Snap("play"));
  const e2e::Screen screen = run.Snapshot("play");
  ASSERT_TRUE(screen.HasPicture());
  const e2e::Point stone = e2e::ImageCorner(3, 2);  // a stone at the start of stage 4-1-1
  ASSERT_EQ(screen.Pixel(stone.x + 7, stone.y + 7), e2e::kStoneLight);
  for (int size : {128, 256, 512, 1024}) {
    SCOPED_TRACE(::testing::Message() << size << " pixels");
    const std::vector<Argb> icon = IconPixels(size);
    ASSERT_FALSE(icon.empty());
    const int factor = size / 17;  // the stone and its rim are 17 pixels of the game's
    const int margin = (size - 17 * factor) / 2;
    int differ = 0, uneven = 0;
    for (int py = 0; py < 17; ++py) {
      for (int px = 0; px < 17; ++px) {
        const Argb pixel = icon[(margin + py * factor) * size + margin + px * factor];
        for (int y = 0; y < factor; ++y)
          for (int x = 0; x < factor; ++x)
            if (icon[(margin + py * factor + y) * size + margin + px * factor + x] != pixel)
              ++uneven;
        // The game's image is 20 pixels square with the stone's centre at (9, 9); the lamp spot
        // in its corner is the board's.
        const int gx = px + 1, gy = py + 1;
        if (gx < 2 && gy < 2) continue;
        const e2e::Colour game = screen.Pixel(stone.x + gx, stone.y + gy);
        const bool face = game == e2e::kSquareFace;
        if (face ? (Opaque(pixel) && ColourOf(pixel) != kRim) : pixel != (0xFF000000u | game))
          ++differ;
      }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(uneven, 0) << "the stone's pixels are not whole squares";
  }
}

// The page's maskable icon: the ground to every edge, opaque, and every pixel of the stone
// inside the circle of 40 % of the size around the centre, which every mask keeps.
TEST(IconTest, TheMaskableIconKeepsTheStoneInsideTheSafeCircle) {
  for (int size : kSizes) {
    SCOPED_TRACE(::testing::Message() << size << " pixels");
    const std::vector<Argb> icon = MaskableIconPixels(size);
    ASSERT_EQ(icon.size(), static_cast<std::size_t>(size) * size);
    EXPECT_TRUE(std::all_of(icon.begin(), icon.end(), Opaque)) << "a transparent pixel";
    EXPECT_EQ(icon[0], 0xFF000000u | kGround);
    const double centre = size / 2.0, safe = 0.4 * size;
    double farthest = 0;
    std::set<Rgb> colours;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const Rgb colour = ColourOf(icon[y * size + x]);
        if (colour == kGround) continue;
        colours.insert(colour);
        const double dx = std::max(std::abs(x - centre), std::abs(x + 1 - centre));
        const double dy = std::max(std::abs(y - centre), std::abs(y + 1 - centre));
        farthest = std::max(farthest, std::hypot(dx, dy));
      }
    }
    EXPECT_LE(farthest, safe) << "a corner of the stone lies outside the safe circle";
    // Not a speck either: the stone reaches most of the way to the circle.
    EXPECT_GE(farthest, 0.85 * safe);
    EXPECT_EQ(colours, (std::set<Rgb>{kRim, 0xEEEEAA, 0xFFFFCC}));
  }
  EXPECT_GE(ContrastRatio(kRim, kGround), 3.0);
  EXPECT_TRUE(MaskableIconPixels(kLargestIcon + 1).empty());
}

Bytes FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Picture {
  int width = 0, height = 0;
  std::vector<Argb> pixels;
};

// A PNG read back as libpng reads it for any program, with its transparency.
Picture ReadPng(const Bytes& png) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return picture;
  image.format = PNG_FORMAT_RGBA;
  Bytes rgba(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
      picture.pixels.push_back(static_cast<Argb>(rgba[i + 3]) << 24 | rgba[i] << 16 |
                               rgba[i + 1] << 8 | rgba[i + 2]);
  }
  png_image_free(&image);
  return picture;
}

unsigned Little(const Bytes& b, std::size_t at, int bytes) {
  unsigned value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | b.at(at + i);
  return value;
}

// One image of a Windows icon as Windows reads it: a PNG, or a bitmap of BGRA rows from the
// bottom and its mask, whose set bits are the transparent pixels.
Picture ReadIcoImage(const Bytes& image) {
  if (image.size() > 8 && std::memcmp(image.data(), "\x89PNG", 4) == 0) return ReadPng(image);
  Picture picture;
  if (image.size() < 40 || Little(image, 0, 4) != 40 || Little(image, 14, 2) != 32) return picture;
  const int w = static_cast<int>(Little(image, 4, 4));
  const int h = static_cast<int>(Little(image, 8, 4)) / 2;
  const std::size_t mask_row = (w + 31) / 32 * 4;
  if (image.size() != 40 + static_cast<std::size_t>(w) * h * 4 + mask_row * h) return picture;
  picture = {w, h, std::vector<Argb>(static_cast<std::size_t>(w) * h)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t row = h - 1 - y;
      Argb pixel = Little(image, 40 + (row * w + x) * 4, 4);
      const bool masked = image[40 + w * h * 4 + row * mask_row + x / 8] & (0x80 >> (x % 8));
      // A masked pixel that is not wholly transparent, or the other way round, shows as a
      // fault: it would look different where Windows draws the mask alone.
      if (masked != (pixel >> 24 == 0)) pixel = 0x12345678;
      picture.pixels[y * w + x] = pixel;
    }
  }
  return picture;
}

// The files that the build draws and installs into share/icons/hicolor: the sizes the desktop
// asks for and the scalable one, nothing else, each the icon as drawn, its transparency kept.
TEST(IconFilesTest, TheBuildDrawsEverySizeOfTheDesktopAndTheScalableIcon) {
  const fs::path dir = MORBANE_ICON_DIR;
  std::set<std::string> files, expected = {"scalable/apps/morbane.svg"};
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), dir).generic_string());
  for (int size : kInstalled) {
    SCOPED_TRACE(::testing::Message() << size << " pixels");
    const std::string name =
        std::to_string(size) + "x" + std::to_string(size) + "/apps/morbane.png";
    expected.insert(name);
    const Picture png = ReadPng(FileBytes(dir / name));
    EXPECT_EQ(png.width, size);
    EXPECT_EQ(png.height, size);
    EXPECT_TRUE(png.pixels == IconPixels(size)) << "not the icon as drawn";
  }
  EXPECT_EQ(files, expected);
}

// The scalable icon, painted square by square from its paths, is the game's stone as the
// 17-pixel icon draws it: every pixel once, in its colour, and nothing on the ground.
TEST(IconFilesTest, TheScalableIconIsTheStonePixelForPixel) {
  const Bytes file = FileBytes(fs::path(MORBANE_ICON_DIR) / "scalable/apps/morbane.svg");
  const std::string svg(file.begin(), file.end());
  EXPECT_EQ(svg, IconSvg());
  EXPECT_NE(svg.find("viewBox=\"0 0 17 17\""), std::string::npos);
  EXPECT_NE(svg.find("shape-rendering=\"crispEdges\""), std::string::npos);
  std::vector<Argb> painted(17 * 17, 0);
  int overlaps = 0, paths = 0;
  const std::regex path("<path fill=\"#([0-9a-f]{6})\" d=\"([^\"]*)\"/>");
  const std::regex run("M(\\d+) (\\d+)h(\\d+)v1h-(\\d+)z");
  for (auto p = std::sregex_iterator(svg.begin(), svg.end(), path); p != std::sregex_iterator();
       ++p) {
    ++paths;
    const Argb colour = 0xFF000000u | static_cast<Argb>(std::stoul((*p)[1], nullptr, 16));
    const std::string d = (*p)[2];
    EXPECT_TRUE(std::regex_match(d, std::regex("(M\\d+ \\d+h\\d+v1h-\\d+z)+"))) << d;
    for (auto r = std::sregex_iterator(d.begin(), d.end(), run); r != std::sregex_iterator(); ++r) {
      const int x = std::stoi((*r)[1]), y = std::stoi((*r)[2]), w = std::stoi((*r)[3]);
      ASSERT_EQ(w, std::stoi((*r)[4]));
      ASSERT_TRUE(x >= 0 && y >= 0 && x + w <= 17 && y < 17) << (*r)[0];
      for (int i = x; i < x + w; ++i) {
        if (painted[y * 17 + i] != 0) ++overlaps;
        painted[y * 17 + i] = colour;
      }
    }
  }
  EXPECT_EQ(paths, 3);
  EXPECT_EQ(overlaps, 0);
  EXPECT_TRUE(painted == IconPixels(17));
}

// The Windows icon holds the same sizes, each the icon as drawn, as Windows reads them.
TEST(IconFilesTest, TheWindowsIconHoldsEverySize) {
  const Bytes ico = FileBytes(MORBANE_ICO);
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(Little(ico, 0, 2), 0u);
  EXPECT_EQ(Little(ico, 2, 2), 1u);  // an icon, not a cursor
  const unsigned count = Little(ico, 4, 2);
  ASSERT_EQ(count, kInstalled.size());
  std::size_t next = 6 + 16 * count;
  for (unsigned i = 0; i < count; ++i) {
    const int size = kInstalled[i];
    SCOPED_TRACE(::testing::Message() << size << " pixels");
    const std::size_t entry = 6 + 16 * i;
    EXPECT_EQ(ico.at(entry), size % 256);  // 0 stands for 256
    EXPECT_EQ(ico.at(entry + 1), size % 256);
    EXPECT_EQ(Little(ico, entry + 4, 2), 1u);
    EXPECT_EQ(Little(ico, entry + 6, 2), 32u);
    const std::size_t length = Little(ico, entry + 8, 4), at = Little(ico, entry + 12, 4);
    EXPECT_EQ(at, next) << "the images are not one after the other";
    ASSERT_LE(at + length, ico.size());
    next = at + length;
    const Picture image = ReadIcoImage(Bytes(ico.begin() + at, ico.begin() + at + length));
    EXPECT_EQ(image.width, size);
    EXPECT_EQ(image.height, size);
    EXPECT_TRUE(image.pixels == IconPixels(size)) << "not the icon as drawn";
  }
  EXPECT_EQ(next, ico.size());
}

}  // namespace
}  // namespace morbane
