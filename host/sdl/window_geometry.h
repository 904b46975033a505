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
// at least 1. `height` is what the window holds at a scale of one: the screen's 400 rows, and
// the status line's under it when it is shown.
inline int StartScale(int requested, int usable_w, int usable_h, int height = kScreenHeight) {
  if (requested > 0) return requested;
  // Room left for the window's frame and title bar.
  constexpr int kFrameWidth = 16;
  constexpr int kFrameHeight = 64;
  const int scale =
      std::min((usable_w - kFrameWidth) / kScreenWidth, (usable_h - kFrameHeight) / height);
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

// The status line's rows at a scale of one: one row of the game's text, with a margin above and
// below it.
inline constexpr int kStatusLineHeight = 20;

// Where the screen and the status line go. `status` is empty when there is no status line (it is
// hidden, or full screen leaves no border for it); `stacked`: it stands in a column beside the
// picture, a part a row, rather than in a row under it; `status_scale`: the whole scale of its
// text.
struct ScreenLayout {
  FitPlacement screen;
  PictureRect status;
  bool stacked = false;
  int status_scale = 1;
  bool operator==(const ScreenLayout&) const = default;
};

// In a window the screen and the status line under it are one block of 640 x 420 at a scale,
// which fills the window as the screen alone would (or sits at the largest whole scale that
// fits, with `whole_scales_only`), the screen at its top. In full screen the screen stays where
// it is without a status line, and the line goes into the border it leaves: under it where there
// is room for a row, else in a column beside it where one is wide enough, else nowhere.
inline ScreenLayout LayOutScreen(int w, int h, bool whole_scales_only, bool status,
                                 bool full_screen) {
  ScreenLayout layout;
  constexpr int kBlockHeight = kScreenHeight + kStatusLineHeight;
  if (!status || full_screen) {
    layout.screen = PlaceScreen(w, h, whole_scales_only);
    if (!status) return layout;
    const PictureRect& p = layout.screen.place;
    const int scale = std::max(1, layout.screen.whole);
    const int below = h - (p.y + p.h);
    const int beside = w - (p.x + p.w);
    if (below >= kStatusLineHeight * scale) {
      layout.status = {p.x, p.y + p.h, p.w, kStatusLineHeight * scale};
      layout.status_scale = scale;
    } else if (beside >= 12 * 8) {
      // A column of at least ten cells between a cell's margin each side.
      const int column_scale = std::max(1, std::min(scale, beside / (12 * 8)));
      layout.status = {p.x + p.w, p.y, beside, p.h};
      layout.stacked = true;
      layout.status_scale = column_scale;
    }
    return layout;
  }
  w = std::max(w, 1);
  h = std::max(h, 2);
  int bw = w, bh = h;
  if (whole_scales_only) {
    const int scale = std::max(1, std::min(w / kScreenWidth, h / kBlockHeight));
    if (w >= kScreenWidth * scale && h >= kBlockHeight * scale) {
      bw = kScreenWidth * scale;
      bh = kBlockHeight * scale;
    }
  }
  const long long wide = static_cast<long long>(bw) * kBlockHeight;
  const long long tall = static_cast<long long>(bh) * kScreenWidth;
  if (wide <= tall)
    bh = static_cast<int>((2 * wide + kScreenWidth) / (2 * kScreenWidth));
  else
    bw = static_cast<int>((2 * tall + kBlockHeight) / (2 * kBlockHeight));
  bw = std::clamp(bw, 1, w);
  bh = std::clamp(bh, 2, h);
  const int ph = std::clamp(
      static_cast<int>((2LL * bw * kScreenHeight + kScreenWidth) / (2 * kScreenWidth)), 1, bh - 1);
  const int x = (w - bw) / 2, y = (h - bh) / 2;
  layout.screen.place = {x, y, bw, ph};
  layout.screen.whole = std::max(1, std::min(bw / kScreenWidth, ph / kScreenHeight));
  layout.status = {x, y + ph, bw, bh - ph};
  layout.status_scale = std::max(1, (bh - ph) / kStatusLineHeight);
  return layout;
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
