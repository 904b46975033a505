// The game's icon: its own stone, drawn by the game's drawing routines on a board square. The
// installed icons (data/make_icon.cpp), the window's icon and the page's favicon are all this.
#pragma once

#include <vector>

#include "console/screen_model.h"

namespace morbane {

// The stone picture is this many pixels square.
inline constexpr int kStonePicture = 20;
// The sizes an icon can be drawn at.
inline constexpr int kSmallestIcon = kStonePicture;
inline constexpr int kLargestIcon = 1024;

// The icon of `size` x `size` pixels (kSmallestIcon to kLargestIcon), row by row: the stone
// enlarged by the largest whole factor that fits, so that its pixels stay square, on a border of
// the square's face colour. Empty for a size out of range.
std::vector<Rgb> IconPixels(int size);

}  // namespace morbane
