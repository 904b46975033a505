// The screen scaled sharp into the window's own image, part by part.
#include "host/sdl/sharp_scale.h"

#include <algorithm>

namespace morbane {

// From 640 to 960 pixels at scale 1, pixel 1 has numerator 960 over denominator 1920: it blends
// screen pixels 0 and 1 with weight 128, an even mix.
void SharpScale::Axis::Make(int screen, int whole, int size) {
  first.resize(size);
  second.resize(size);
  weight.resize(size);
  const long long enlarged = static_cast<long long>(screen) * whole;
  for (int o = 0; o < size; ++o) {
    // The centre of picture pixel o in the enlarged screen, less half a pixel:
    // ((2o + 1) * enlarged - size) / (2 * size), exactly.
    const long long numerator = (2LL * o + 1) * enlarged - size;
    const long long denominator = 2LL * size;
    long long i = 0, fraction = 0;
    // Centres before the first enlarged pixel's centre take that pixel unblended; dividing a
    // negative numerator would give a negative remainder.
    if (numerator > 0) {
      i = numerator / denominator;
      fraction = numerator % denominator;
    }
    // Without this clamp, second could point one past the screen's last pixel.
    if (i >= enlarged - 1) {
      i = enlarged - 1;
      fraction = 0;
    }
    // Two neighbours inside one block give the same screen pixel and need no blend: at scale 2,
    // enlarged pixels 2 and 3 are both screen pixel 1.
    first[o] = static_cast<int>(i / whole);
    second[o] = static_cast<int>((i + (fraction > 0 ? 1 : 0)) / whole);
    weight[o] = first[o] == second[o]
                    ? 0
                    : static_cast<int>((fraction * 256 + denominator / 2) / denominator);
    // A weight rounded down to 0 takes nothing from the second pixel, so Range must not count it.
    if (weight[o] == 0) second[o] = first[o];
  }
}

// Neither first nor second ever decreases along the axis, so the pixels found form one run, begin
// included and end not. From 640 to 960, a change of screen pixel 1 alone gives 1 to 4.
void SharpScale::Axis::Range(int from, int to, int* begin, int* end) const {
  const int size = static_cast<int>(first.size());
  int b = 0;
  while (b < size && second[b] < from) ++b;
  int e = b;
  while (e < size && first[e] <= to) ++e;
  *begin = b;
  *end = e;
}

void SharpScale::Resize(const FitPlacement& fit) {
  // DrawInto calls this each time, so the tables are rebuilt only for a new scale or size.
  if (fit.whole == whole_ && fit.place.w == w_ && fit.place.h == h_) return;
  whole_ = fit.whole;
  w_ = fit.place.w;
  h_ = fit.place.h;
  columns_.Make(kScreenWidth, whole_, w_);
  rows_.Make(kScreenHeight, whole_, h_);
}

PictureRect SharpScale::Touched(const ScreenRect& changed) const {
  if (changed.Empty() || w_ <= 0 || h_ <= 0) return {};
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  columns_.Range(changed.x, changed.x + changed.w - 1, &x0, &x1);
  rows_.Range(changed.y, changed.y + changed.h - 1, &y0, &y1);
  // A shrunk picture can skip screen pixels altogether, so a real change may touch nothing.
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

// a + (b - a) * weight / 256 for each of the three colours.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight) {
  if (weight == 0 || a == b) return a;
  const std::uint32_t keep = 256 - weight;
  // Red and blue share one word without running into each other: 255 * 256 plus the rounding 128
  // still fits in 16 bits.
  const std::uint32_t red_blue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight + 0x800080) >> 8;
  const std::uint32_t green = ((a & 0x00FF00) * keep + (b & 0x00FF00) * weight + 0x008000) >> 8;
  return (red_blue & 0xFF00FF) | (green & 0x00FF00);
}

}  // namespace

void SharpScale::Draw(const Rgb* screen, const PictureRect& area, std::uint32_t* out, int pitch,
                      std::uint32_t top_byte) const {
  for (int y = area.y; y < area.y + area.h; ++y) {
    const Rgb* top = screen + rows_.first[y] * kScreenWidth;
    const Rgb* bottom = screen + rows_.second[y] * kScreenWidth;
    const int down = rows_.weight[y];
    std::uint32_t* line = out + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int x = area.x; x < area.x + area.w; ++x) {
      const int i0 = columns_.first[x], i1 = columns_.second[x], across = columns_.weight[x];
      // The mask matters because Mix returns its first colour untouched at weight 0, top byte
      // included.
      const std::uint32_t upper = Mix(top[i0] & 0xFFFFFF, top[i1] & 0xFFFFFF, across);
      const std::uint32_t lower =
          down == 0 ? upper : Mix(bottom[i0] & 0xFFFFFF, bottom[i1] & 0xFFFFFF, across);
      line[x] = top_byte | Mix(upper, lower, down);
    }
  }
}

}  // namespace morbane
