// The size of the window and where the screen goes in it: plain arithmetic, no display needed.
#pragma once

#include <algorithm>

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

}  // namespace morbane
