// Drawing on a composed 640 x 400 picture, for what the host lays over it.
#pragma once

#include <algorithm>
#include <vector>

#include "console/screen_model.h"

namespace morbane {

// Fills the rectangle from (x1, y1) to (x2, y2), both corners included, cut to the picture.
inline void FillPicture(std::vector<Rgb>& picture, int x1, int y1, int x2, int y2, Rgb colour) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  y2 = std::min(y2, kScreenHeight - 1);
  for (int y = y1; y <= y2; ++y)
    std::fill(picture.begin() + y * kScreenWidth + x1, picture.begin() + y * kScreenWidth + x2 + 1,
              colour);
}

}  // namespace morbane
