// The screen filling the window kept sharp: where it goes at every size, and what the window
// shows in full screen under Xvfb against the headless driver's picture enlarged the same way;
// --integer at whole scales only; the window's icon and F12.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/base/icon.h"
#include "host/sdl/sharp_scale.h"
#include "host/sdl/window_geometry.h"
#include "tests/child_process.h"
#include "tests/desktop.h"
#include "tests/e2e_harness.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;
using child::CanOpenDesktop;
using child::Desktop;
using child::EndGame;
using child::FreshDir;
using child::Process;
using child::ReadFile;
using std::chrono::milliseconds;

std::string Describe(const FitPlacement& fit) {
  std::ostringstream out;
  out << fit.place.x << "," << fit.place.y << " " << fit.place.w << "x" << fit.place.h << " whole "
      << fit.whole;
  return out.str();
}

TEST(WindowScalingTest, ScreenFillsTheWindowAsFarAsItsShapeAllows) {
  struct Case {
    int w, h;
    FitPlacement fit;
    bool blended;
  };
  const std::vector<Case> cases = {
      {640, 400, {{0, 0, 640, 400}, 1}, false},
      {1280, 800, {{0, 0, 1280, 800}, 2}, false},
      {2560, 1600, {{0, 0, 2560, 1600}, 4}, false},
      {1281, 800, {{0, 0, 1280, 800}, 2}, false},  // one pixel too wide: still 2x exactly
      {1366, 768, {{68, 0, 1229, 768}, 1}, true},  // 1228.8 wide, rounded
      {1920, 1080, {{96, 0, 1728, 1080}, 2}, true},
      {1920, 1200, {{0, 0, 1920, 1200}, 3}, false},
      {3840, 2160, {{192, 0, 3456, 2160}, 5}, true},
      {1279, 800, {{0, 0, 1279, 799}, 1}, true},  // just below 2x: 1x, then most of the way
      {1000, 700, {{0, 37, 1000, 625}, 1}, true},
      {1283, 802, {{0, 0, 1283, 802}, 2}, true},
      {640, 1000, {{0, 300, 640, 400}, 1}, false},
      // Smaller than the screen: shrunk, its shape kept.
      {320, 200, {{0, 0, 320, 200}, 1}, true},
      {400, 400, {{0, 75, 400, 250}, 1}, true},
      {1, 1, {{0, 0, 1, 1}, 1}, true},
      {0, 0, {{0, 0, 1, 1}, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    const FitPlacement got = FitPicture(c.w, c.h);
    EXPECT_EQ(got, c.fit) << Describe(got);
    EXPECT_EQ(got.Blended(), c.blended);
    EXPECT_EQ(PlaceScreen(c.w, c.h, false), got);
  }
}

TEST(WindowScalingTest, EveryWindowSizeGetsTheLargestCentredPictureOfTheScreensShape) {
  for (int w = 1; w <= 4000; w += 13) {
    for (int h = 1; h <= 2500; h += 11) {
      const FitPlacement fit = FitPicture(w, h);
      const PictureRect& p = fit.place;
      SCOPED_TRACE(::testing::Message() << w << "x" << h << ": " << Describe(fit));
      // Inside the window, centred, touching two of its sides.
      ASSERT_GE(p.w, 1);
      ASSERT_GE(p.h, 1);
      ASSERT_LE(p.w, w);
      ASSERT_LE(p.h, h);
      ASSERT_EQ(p.x, (w - p.w) / 2);
      ASSERT_EQ(p.y, (h - p.h) / 2);
      ASSERT_TRUE(p.w == w || p.h == h);
      // 8:5 within one pixel, unless the window is a pixel thin.
      if (p.w > 1 && p.h > 1) {
        ASSERT_LE(std::abs(p.w * 5 - p.h * 8), 8);
      }
      // The largest whole scale that fits the picture; at least 1.
      ASSERT_GE(fit.whole, 1);
      if (p.w >= kScreenWidth && p.h >= kScreenHeight) {
        ASSERT_LE(kScreenWidth * fit.whole, p.w);
        ASSERT_LE(kScreenHeight * fit.whole, p.h);
      }
      ASSERT_TRUE(kScreenWidth * (fit.whole + 1) > p.w || kScreenHeight * (fit.whole + 1) > p.h);
    }
  }
}

TEST(WindowScalingTest, WholeScalesOnlyPlaceTheScreenAsBefore) {
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{
           {640, 400}, {1279, 800}, {1366, 768}, {1920, 1080}, {3840, 2160}, {400, 400}}) {
    SCOPED_TRACE(::testing::Message() << w << "x" << h);
    const FitPlacement fit = PlaceScreen(w, h, true);
    EXPECT_EQ(fit.place, PlacePicture(w, h));
    if (w >= kScreenWidth && h >= kScreenHeight) {
      EXPECT_FALSE(fit.Blended());
    }
  }
  EXPECT_EQ(PlaceScreen(1920, 1080, true).whole, 2);
}

TEST(WindowScalingTest, PointsOfTheWindowFindTheScreensPixel) {
  // A window of 1366 x 768 drawn at twice as many pixels.
  EXPECT_EQ(WindowToOutput(0, 0, 1366, 768, 2732, 1536), (PixelPoint{0, 0}));
  EXPECT_EQ(WindowToOutput(683, 767, 1366, 768, 2732, 1536), (PixelPoint{1366, 1534}));
  EXPECT_EQ(WindowToOutput(10, 20, 640, 400, 640, 400), (PixelPoint{10, 20}));
  EXPECT_EQ(WindowToOutput(10, 20, 0, 0, 640, 400), (PixelPoint{10, 20}));

  const PictureRect place = FitPicture(1366, 768).place;  // 68,0 1229 x 768
  EXPECT_EQ(ScreenPixelAt(place, 68, 0), (PixelPoint{0, 0}));
  EXPECT_EQ(ScreenPixelAt(place, 68 + 1228, 767), (PixelPoint{639, 399}));
  EXPECT_EQ(ScreenPixelAt(place, 68 + 614, 384), (PixelPoint{319, 200}));
  EXPECT_EQ(ScreenPixelAt(place, 67, 100), std::nullopt);         // on the black at the left
  EXPECT_EQ(ScreenPixelAt(place, 68 + 1229, 100), std::nullopt);  // and at the right
  EXPECT_EQ(ScreenPixelAt(place, 100, -1), std::nullopt);
  EXPECT_EQ(ScreenPixelAt(place, 100, 768), std::nullopt);
  // At a whole scale, each block of the scale is one pixel of the screen.
  const PictureRect twice = PlacePicture(1920, 1080);  // 320,140 1280 x 800
  EXPECT_EQ(ScreenPixelAt(twice, 320 + 2 * 17 + 1, 140 + 2 * 5), (PixelPoint{17, 5}));
  EXPECT_EQ(ScreenPixelAt(twice, 320 + 2 * 18, 140 + 2 * 5 + 1), (PixelPoint{18, 5}));
}

// ---- In full screen on a virtual X server ------------------------------------------------------

using child::Capture;

// The smallest box around every pixel that is not black.
PictureRect Lit(const Capture& capture) {
  int x0 = capture.w, y0 = capture.h, x1 = -1, y1 = -1;
  for (int y = 0; y < capture.h; ++y)
    for (int x = 0; x < capture.w; ++x)
      if (capture.At(x, y) != 0) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The clock rows of the play screen, which show the real time in the window.
constexpr int kClockTop = 336;
constexpr int kClockBottom = 367;

// How the window's picture should look: the headless screen enlarged `whole` times with square
// blocks, then scaled linearly to `place`, each output pixel sampled at its centre. The window's
// linear filter may sample a little off that centre and round its blend differently, which
// changes only the pixels where two blocks meet; so each pixel is allowed any colour between
// those of the positions up to a quarter of a block pixel around its centre, and a few levels
// for rounding. A pixel inside a block has one colour all around and must show it; a missing,
// extra or shifted pixel of the screen changes pixels that no such allowance covers.
struct Reference {
  const e2e::Screen& screen;
  int whole;
  PictureRect place;

  static constexpr double kOffset = 0.25;  // block pixels
  static constexpr int kLevels = 3;

  // A channel of the enlarged screen, linearly between block pixels, clamped at the edges.
  double Channel(double u, double v, int shift) const {
    const int big_w = kScreenWidth * whole, big_h = kScreenHeight * whole;
    u = std::clamp(u, 0.0, big_w - 1.0);
    v = std::clamp(v, 0.0, big_h - 1.0);
    const int i0 = static_cast<int>(u), j0 = static_cast<int>(v);
    const int i1 = std::min(i0 + 1, big_w - 1), j1 = std::min(j0 + 1, big_h - 1);
    const double a = u - i0, b = v - j0;
    auto at = [&](int i, int j) {
      return static_cast<double>((screen.Pixel(i / whole, j / whole) >> shift) & 0xFF);
    };
    return (1 - b) * ((1 - a) * at(i0, j0) + a * at(i1, j0)) +
           b * ((1 - a) * at(i0, j1) + a * at(i1, j1));
  }

  // The positions of one axis around `t` where the blend may have been taken.
  static std::vector<double> Around(double t) {
    std::vector<double> at = {t - kOffset, t, t + kOffset};
    for (double i = std::ceil(t - kOffset); i < t + kOffset; ++i) at.push_back(i);
    return at;
  }

  // Whether the output pixel x, y (of the picture, from its corner) may show `colour`.
  bool Allows(int x, int y, e2e::Colour colour) const {
    const double sx = static_cast<double>(kScreenWidth * whole) / place.w;
    const double sy = static_cast<double>(kScreenHeight * whole) / place.h;
    const double u = (x + 0.5) * sx - 0.5, v = (y + 0.5) * sy - 0.5;
    // Inside a block of one colour, with all its neighbours within reach: that colour.
    const int big_w = kScreenWidth * whole, big_h = kScreenHeight * whole;
    const int i0 = std::clamp(static_cast<int>(std::floor(u - kOffset)), 0, big_w - 1) / whole;
    const int i1 = std::clamp(static_cast<int>(std::floor(u + kOffset)) + 1, 0, big_w - 1) / whole;
    const int j0 = std::clamp(static_cast<int>(std::floor(v - kOffset)), 0, big_h - 1) / whole;
    const int j1 = std::clamp(static_cast<int>(std::floor(v + kOffset)) + 1, 0, big_h - 1) / whole;
    const e2e::Colour one = screen.Pixel(i0, j0);
    bool flat = true;
    for (int j = j0; j <= j1 && flat; ++j)
      for (int i = i0; i <= i1 && flat; ++i) flat = screen.Pixel(i, j) == one;
    if (flat) {
      for (const int shift : {16, 8, 0}) {
        const int want = static_cast<int>((one >> shift) & 0xFF);
        if (std::abs(static_cast<int>((colour >> shift) & 0xFF) - want) > kLevels) return false;
      }
      return true;
    }
    // The blend is linear between block pixels, so its extremes lie at the ends of the range
    // or at a block pixel's centre within it.
    const std::vector<double> us = Around(u), vs = Around(v);
    for (const int shift : {16, 8, 0}) {
      double low = 255, high = 0;
      for (const double uu : us)
        for (const double vv : vs) {
          const double value = Channel(uu, vv, shift);
          low = std::min(low, value);
          high = std::max(high, value);
        }
      const int shown = static_cast<int>((colour >> shift) & 0xFF);
      if (shown < std::floor(low) - kLevels || shown > std::ceil(high) + kLevels) return false;
    }
    return true;
  }

  // Whether the output row y shows any of the clock rows.
  bool OnTheClock(int y) const {
    const double v = (y + 0.5) * kScreenHeight / place.h;
    return v >= kClockTop - 2 && v <= kClockBottom + 3;
  }

  // The pixels of the picture in `capture` that it does not allow, and the first of them; the
  // count stops at `enough`.
  int Misplaced(const Capture& capture, std::string* first, int enough = INT_MAX) const {
    int count = 0;
    for (int y = 0; y < place.h && count < enough; ++y) {
      if (OnTheClock(y)) continue;
      for (int x = 0; x < place.w && count < enough; ++x) {
        const e2e::Colour shown = capture.At(place.x + x, place.y + y);
        if (Allows(x, y, shown)) continue;
        if (count++ == 0 && first != nullptr) {
          std::ostringstream out;
          out << "(" << x << "," << y << ") of the picture shows " << std::hex << shown;
          *first = out.str();
        }
      }
    }
    return count;
  }
};

// Pixels outside `place` that are not black.
int LitOutside(const Capture& capture, const PictureRect& place) {
  int count = 0;
  for (int y = 0; y < capture.h; ++y)
    for (int x = 0; x < capture.w; ++x) {
      const bool inside =
          x >= place.x && x < place.x + place.w && y >= place.y && y < place.y + place.h;
      if (!inside && capture.At(x, y) != 0) ++count;
    }
  return count;
}

// A screen of random colours, the hardest for a scaling to keep in place.
e2e::Screen Noise(unsigned seed) {
  std::mt19937 random(seed);
  e2e::Screen screen;
  screen.pixels.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  for (e2e::Colour& c : screen.pixels) c = random() & 0xFFFFFF;
  return screen;
}

// The picture of `screen` drawn whole by SharpScale, as a capture of a display of its size.
Capture DrawnWhole(const SharpScale& scale, const e2e::Screen& screen, const PictureRect& place) {
  std::vector<std::uint32_t> words(static_cast<std::size_t>(place.w) * place.h, 0xDEADBEEF);
  scale.Draw(screen.pixels.data(), {0, 0, place.w, place.h}, words.data(), place.w);
  Capture capture{place.w, place.h, {}};
  for (const std::uint32_t word : words) {
    capture.rgb.push_back(static_cast<std::uint8_t>(word >> 16));
    capture.rgb.push_back(static_cast<std::uint8_t>(word >> 8));
    capture.rgb.push_back(static_cast<std::uint8_t>(word));
  }
  return capture;
}

// The window's own image is drawn by SharpScale, in parts: every pixel in place as the check of
// the window in full screen sees it, and a changed part of the screen drawn again alone gives
// the same picture as drawing it all again.
TEST(WindowScalingTest, WindowImageIsScaledSharpAndChangedPartsAlone) {
  const e2e::Screen before = Noise(1);
  for (const auto& [w, h] :
       std::vector<std::pair<int, int>>{{700, 437}, {1366, 768}, {1283, 802}, {400, 250}}) {
    SCOPED_TRACE(::testing::Message() << w << "x" << h);
    const FitPlacement fit = FitPicture(w, h);
    PictureRect place = fit.place;
    SharpScale scale;
    scale.Resize(fit);
    const Capture whole = DrawnWhole(scale, before, place);
    place.x = place.y = 0;
    std::string first;
    // Noise leaves no flat block to check quickly: one size is enough.
    if (w == 700) {
      EXPECT_EQ((Reference{before, fit.whole, place}.Misplaced(whole, &first)), 0) << first;
    }
    std::mt19937 random(7);
    for (int change = 0; change < 5; ++change) {
      ScreenRect changed{static_cast<int>(random() % kScreenWidth),
                         static_cast<int>(random() % kScreenHeight),
                         1 + static_cast<int>(random() % 90), 1 + static_cast<int>(random() % 60)};
      changed.w = std::min(changed.w, kScreenWidth - changed.x);
      changed.h = std::min(changed.h, kScreenHeight - changed.y);
      e2e::Screen after = before;
      for (int y = changed.y; y < changed.y + changed.h; ++y)
        for (int x = changed.x; x < changed.x + changed.w; ++x)
          after.pixels[y * kScreenWidth + x] ^= 0x808080;
      // The old picture, its touched part drawn from the new screen.
      std::vector<std::uint32_t> words(static_cast<std::size_t>(place.w) * place.h);
      scale.Draw(before.pixels.data(), {0, 0, place.w, place.h}, words.data(), place.w);
      const PictureRect touched = scale.Touched(changed);
      ASSERT_GT(touched.w, 0);
      ASSERT_GT(touched.h, 0);
      scale.Draw(after.pixels.data(), touched, words.data(), place.w);
      std::vector<std::uint32_t> all(words.size());
      scale.Draw(after.pixels.data(), {0, 0, place.w, place.h}, all.data(), place.w);
      int differ = 0;
      for (std::size_t i = 0; i < all.size(); ++i) differ += all[i] != words[i];
      EXPECT_EQ(differ, 0) << "after a change at " << changed.x << "," << changed.y << " "
                           << changed.w << "x" << changed.h;
      // Only pixels near the change are touched.
      EXPECT_LE(touched.w, (changed.w + 2) * place.w / kScreenWidth + 2);
      EXPECT_LE(touched.h, (changed.h + 2) * place.h / kScreenHeight + 2);
    }
  }
}

// The game played to stage 1 of the 4 x 4 board at difficulty 1 with a stone picked and its
// blue lamps lit, in the window with xdotool and under the headless driver.
const char* const kToPlayScript =
    "key Space\nkey Space\ntype 4\nkey Return\ntype Y\ntype 1\nkey Return\ntype Y\ntype 2\n"
    "key Return\ntype 1\nkey Return\ntype Y\nkey KP6\nkey KP2\nkey Space\nshot same.png\n";

// Plays there in the window, and waits until it shows the driver's screen in `place`.
void PlayToThePickedStone(child::Game& game, const e2e::Screen& expected,
                          const PictureRect& place) {
  game.Type("space");
  game.Type("space");
  game.Type("4 Return Y 1 Return Y 2 Return 1 Return Y");
  game.Type("Right Down space");
  EXPECT_TRUE(game.Shows(expected, {child::kClockTimes}, {place.x, place.y, place.w, place.h}));
}

struct FullScreenCase {
  int w, h;
  bool integer;
};

class FullScreenTest : public ::testing::TestWithParam<FullScreenCase> {};

TEST_P(FullScreenTest, PictureFillsTheScreenAndEveryPixelIsInPlace) {
  if (!CanOpenDesktop() || !child::Installed("import"))
    GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xprop and ImageMagick";
  const FullScreenCase c = GetParam();
  const e2e::GameRun headless = e2e::RunGame(kToPlayScript, {"--headless", "script.txt"});
  const e2e::Screen expected = e2e::ReadScreen(headless.Dir() / "same.png", "");
  ASSERT_TRUE(expected.HasPicture());

  Desktop desktop(c.w, c.h);
  ASSERT_TRUE(desktop.Up()) << "Xvfb did not start";
  const fs::path dir = FreshDir("full");
  std::vector<std::string> args = {"--fullscreen"};
  if (c.integer) args.push_back("--integer");
  child::Game window(desktop, args, {}, dir);
  Process& game = window.Run();
  ASSERT_FALSE(window.Window().empty()) << "no window: " << game.Errors();
  const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
  ASSERT_EQ(desktop.SizeBecomes(window.Window(), size), size);
  const FitPlacement fit = PlaceScreen(c.w, c.h, c.integer);
  PlayToThePickedStone(window, expected, fit.place);
  const Capture shown = desktop.Take("root", dir / "display.rgb");
  const std::optional<Capture> capture =
      shown.w == c.w && shown.h == c.h ? std::optional<Capture>(shown) : std::nullopt;
  EndGame(game);
  ASSERT_TRUE(capture) << "no picture of the display";
  const std::optional<int> status = window.End();
  ASSERT_TRUE(status) << "did not end";
  EXPECT_EQ(*status, 0) << game.Errors();

  // The play screen is grey to its edges, so what is lit is the picture.
  const PictureRect lit = Lit(*capture);
  EXPECT_EQ(lit, fit.place) << lit.x << "," << lit.y << " " << lit.w << "x" << lit.h;
  EXPECT_EQ(LitOutside(*capture, lit), 0);
  if (c.integer) {
    // Today's picture: the whole scale, every pixel the headless driver's.
    ASSERT_EQ(lit.w, kScreenWidth * fit.whole);
    int differ = 0;
    for (int y = 0; y < lit.h; ++y) {
      const int gy = y / fit.whole;
      if (gy >= kClockTop && gy <= kClockBottom) continue;
      for (int x = 0; x < lit.w; ++x)
        if (capture->At(lit.x + x, lit.y + y) != expected.Pixel(x / fit.whole, gy)) ++differ;
    }
    EXPECT_EQ(differ, 0);
    return;
  }
  // At least 95 % of the screen's height, 8:5 within one pixel.
  EXPECT_GE(lit.h * 100, c.h * 95);
  EXPECT_LE(std::abs(lit.w * 5 - lit.h * 8), 8) << lit.w << "x" << lit.h;

  const Reference reference{expected, fit.whole, fit.place};
  std::string first;
  EXPECT_EQ(reference.Misplaced(*capture, &first), 0) << "first at " << first;

  // The comparison sees a pixel of the screen that is missing or one that is shifted.
  e2e::Screen missing = expected;
  missing.pixels[60 * kScreenWidth + 320] = e2e::kBlack;  // in the message panel
  EXPECT_GT((Reference{missing, fit.whole, fit.place}.Misplaced(*capture, nullptr, 1)), 0);
  e2e::Screen shifted = expected;
  for (int y = 0; y < kScreenHeight; ++y)
    std::rotate(shifted.pixels.begin() + y * kScreenWidth,
                shifted.pixels.begin() + y * kScreenWidth + kScreenWidth - 1,
                shifted.pixels.begin() + (y + 1) * kScreenWidth);
  EXPECT_GT((Reference{shifted, fit.whole, fit.place}.Misplaced(*capture, nullptr, 1)), 0);
}

INSTANTIATE_TEST_SUITE_P(Displays, FullScreenTest,
                         ::testing::Values(FullScreenCase{1366, 768, false},
                                           FullScreenCase{1920, 1080, false},
                                           FullScreenCase{1366, 768, true},
                                           FullScreenCase{1920, 1080, true}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" +
                                  std::to_string(info.param.h) +
                                  (info.param.integer ? "Integer" : "Fit");
                         });

// The icon on the window is the game's stone, pixel for pixel; F12 saves the screen as Print
// Screen does.
TEST(WindowScalingTest, WindowShowsTheStoneAndF12SavesTheScreen) {
  if (!CanOpenDesktop()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
  Desktop desktop;
  ASSERT_TRUE(desktop.Up()) << "Xvfb did not start";
  const fs::path dir = FreshDir("icon");
  const fs::path home = dir / "home";
  fs::create_directories(home / "Pictures");
  child::Game game_window(desktop, {"--scale", "1"},
                          {{"HOME", home.string()}, {"XDG_CONFIG_HOME", ""}}, dir);
  Process& game = game_window.Run();
  const std::string window = game_window.Window();
  ASSERT_FALSE(window.empty()) << "no window: " << game.Errors();

  // _NET_WM_ICON: width, height, then one 0xAARRGGBB word a pixel.
  std::stringstream words(
      desktop.X("xprop -id " + window + " -notype -f _NET_WM_ICON 32c ' $0+' _NET_WM_ICON"));
  std::string name;
  words >> name;
  EXPECT_EQ(name, "_NET_WM_ICON");
  std::vector<std::uint64_t> icon;
  for (std::string word; std::getline(words, word, ',');) icon.push_back(std::stoull(word));
  ASSERT_GE(icon.size(), 2u) << "no icon on the window";
  const int size = static_cast<int>(icon[0]);
  EXPECT_EQ(icon[1], icon[0]);
  const std::vector<Argb> stone = IconPixels(size);
  ASSERT_FALSE(stone.empty()) << "an icon of " << size << " pixels";
  ASSERT_EQ(icon.size(), 2 + stone.size());
  // Its transparency too: the ground around the stone stays the desktop's.
  int differ = 0;
  for (std::size_t i = 0; i < stone.size(); ++i)
    if (icon[2 + i] != stone[i]) ++differ;
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(icon[2], 0u) << "the corner is not transparent";

  // At the first question, with "4" typed.
  const e2e::GameRun headless =
      e2e::RunGame("key Space\nkey Space\ntype 4\nshot same.png\n", {"--headless", "script.txt"});
  const e2e::Screen same = e2e::ReadScreen(headless.Dir() / "same.png", "");
  game_window.Type("space");
  game_window.Type("space");
  game_window.Type("4");
  ASSERT_TRUE(game_window.Shows(same, {}));
  game_window.Type("F12");
  const std::vector<fs::path> saved = child::PicturesOnceSaved(home / "Pictures", 1);
  ASSERT_EQ(saved.size(), 1u) << game.Errors();
  child::WaitUntil([&] { return game.Errors().find("saved in") != std::string::npos; });
  EXPECT_EQ(game.Errors(), "morbane: the screen is saved in " + saved[0].string() + "\n");
  const e2e::Screen shown = e2e::ReadScreen(saved[0], "");
  ASSERT_TRUE(shown.HasPicture()) << "not a 640 x 400 PNG";
  EXPECT_TRUE(e2e::SamePixels(shown, same, {0, 0, e2e::kWidth - 1, e2e::kHeight - 1}));
  EndGame(game);
  const std::optional<int> status = game_window.End();
  ASSERT_TRUE(status) << "did not end";
  EXPECT_EQ(*status, 0) << game.Errors();
}

}  // namespace
}  // namespace morbane
