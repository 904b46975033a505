// The screen scaled sharp into the window's own image, part by part: plain arithmetic on pixels,
// no display needed.
//
// Each pixel of the picture blends at most four pixels of the screen enlarged `whole` times with
// square blocks (FitPicture), sampled linearly at its centre; the enlarged screen itself is never
// made, since its pixel i is the screen's pixel i / whole. A change of part of the screen changes
// only the picture's pixels that blend a changed one, and those alone are drawn again.
#pragma once

#include <cstdint>
#include <vector>

#include "console/screen_model.h"
#include "host/sdl/window_geometry.h"

namespace morbane {

class SharpScale {
 public:
  // For the picture at `fit` (its place's size matters, not its corner).
  void Resize(const FitPlacement& fit);

  // The picture's pixels (from its corner) that blend a pixel of `changed`; empty when none.
  PictureRect Touched(const ScreenRect& changed) const;

  // Writes the picture's pixels of `area` (from its corner) from `screen` (640 x 400 0xRRGGBB
  // words) into `out`, the picture's corner, whose rows are `pitch` words apart. The words get
  // 0xRRGGBB, with `top_byte` in the top byte.
  void Draw(const Rgb* screen, const PictureRect& area, std::uint32_t* out, int pitch,
            std::uint32_t top_byte = 0) const;

 private:
  // One axis: for each pixel of the picture, the two pixels of the screen it blends and the
  // weight of the second, from 0 to 256.
  struct Axis {
    std::vector<int> first, second, weight;
    void Make(int screen, int whole, int size);
    // The picture's pixels whose blend takes one of the screen's pixels from..to (included).
    void Range(int from, int to, int* begin, int* end) const;
  };
  Axis columns_, rows_;
  int whole_ = 0;
  int w_ = 0, h_ = 0;
};

}  // namespace morbane
