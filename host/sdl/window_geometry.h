// The size of the window and where the screen goes in it: plain arithmetic, no display needed.
#pragma once

#include <algorithm>
#include <optional>

#include "console/screen_model.h"

namespace morbane {

// A rectangle of window pixels: its top-left corner and its size.
struct PictureRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const PictureRect&) const = default;
};

// The whole scale the window starts at: the one asked for, or else the largest at which the
// window, its frame and title bar included, fits in `usable_w` x `usable_h` desktop pixels;
// at least 1.
inline int StartScale(int requested, int usable_w, int usable_h) {
  if (requested > 0) return requested;
  // Room left for the window's frame and title bar.
  constexpr int kFrameWidth = 16;
  constexpr int kFrameHeight = 64;
  const int scale =
      std::min((usable_w - kFrameWidth) / kScreenWidth, (usable_h - kFrameHeight) / kScreenHeight);
  return std::max(scale, 1);
}

// Where the screen goes in a window of `w` x `h` pixels: at the largest whole scale that fits,
// centred, so that every pixel stays square and the same size. A window smaller than the screen
// gets it shrunk to fit, keeping its shape.
inline PictureRect PlacePicture(int w, int h) {
  const int scale = std::min(w / kScreenWidth, h / kScreenHeight);
  int pw = kScreenWidth * scale;
  int ph = kScreenHeight * scale;
  if (scale < 1) {
    if (w * kScreenHeight <= h * kScreenWidth) {  // the width is the tighter
      pw = w;
      ph = w * kScreenHeight / kScreenWidth;
    } else {
      ph = h;
      pw = h * kScreenWidth / kScreenHeight;
    }
  }
  pw = std::max(pw, 1);
  ph = std::max(ph, 1);
  return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

// Where the screen goes when it fills the window as far as its shape allows: the largest picture
// of 8:5 that fits, centred, its size rounded to the nearest pixel. It is drawn in two stages, so
// that its pixels stay sharp-edged and evenly sized at any size: the screen enlarged `whole`
// times with each pixel a square block, then scaled the rest of the way to `place` with linear
// filtering, which blends only the pixels where two blocks meet. `whole` is the largest whole
// scale that fits; 1 also when the window is smaller than the screen, which is then shrunk.
struct FitPlacement {
  PictureRect place;
  int whole = 1;
  // Whether the second stage does anything: the picture is not just the whole scale.
  bool Blended() const {
    return place.w != kScreenWidth * whole || place.h != kScreenHeight * whole;
  }
  bool operator==(const FitPlacement&) const = default;
};

inline FitPlacement FitPicture(int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  int pw = w;
  int ph = h;
  // 64-bit: a window of tens of thousands of pixels still computes exactly.
  const long long wide = static_cast<long long>(w) * kScreenHeight;
  const long long tall = static_cast<long long>(h) * kScreenWidth;
  if (wide <= tall)  // the width is the tighter
    ph = static_cast<int>((2 * wide + kScreenWidth) / (2 * kScreenWidth));
  else
    pw = static_cast<int>((2 * tall + kScreenHeight) / (2 * kScreenHeight));
  pw = std::clamp(pw, 1, w);
  ph = std::clamp(ph, 1, h);
  const int whole = std::max(1, std::min(pw / kScreenWidth, ph / kScreenHeight));
  return {{(w - pw) / 2, (h - ph) / 2, pw, ph}, whole};
}

// Where the screen goes: filling the window (FitPicture), or at whole scales only
// (PlacePicture), in the pixels the picture is drawn in.
inline FitPlacement PlaceScreen(int w, int h, bool whole_scales_only) {
  if (!whole_scales_only) return FitPicture(w, h);
  const PictureRect place = PlacePicture(w, h);
  return {place, std::max(1, place.w / kScreenWidth)};
}

// A point: of the window, of its drawable, or of the game's screen.
struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// A point of the window, where the mouse is reported, in the pixels of its drawable, which a
// high-DPI display makes larger than the window: `x`, `y` in a window of `window_w` x
// `window_h` drawn at `output_w` x `output_h`. The picture is placed in the drawable's pixels.
inline PixelPoint WindowToOutput(int x, int y, int window_w, int window_h, int output_w,
                                 int output_h) {
  if (window_w <= 0 || window_h <= 0) return {x, y};
  return {static_cast<int>(static_cast<long long>(x) * output_w / window_w),
          static_cast<int>(static_cast<long long>(y) * output_h / window_h)};
}

// The pixel of the game's screen under the output pixel `x`, `y` of a picture placed at `place`,
// or nothing on the black around it.
inline std::optional<PixelPoint> ScreenPixelAt(const PictureRect& place, int x, int y) {
  if (place.w <= 0 || place.h <= 0) return std::nullopt;
  if (x < place.x || y < place.y || x >= place.x + place.w || y >= place.y + place.h)
    return std::nullopt;
  return PixelPoint{
      static_cast<int>(static_cast<long long>(x - place.x) * kScreenWidth / place.w),
      static_cast<int>(static_cast<long long>(y - place.y) * kScreenHeight / place.h)};
}

}  // namespace morbane
