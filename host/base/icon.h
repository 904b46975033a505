// The game's icon: its own stone, drawn by the game's drawing routines, on a dark rim that sets it
// off from any ground. The installed icons, the Windows icon (data/make_icon.cpp), the window's
// icon and the page's icons and favicon are all this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen_model.h"

namespace morbane {

// A pixel with its opacity: 0xAARRGGBB, alpha 0 transparent (and then 0 in all), 0xFF opaque.
using Argb = std::uint32_t;

// The sizes an icon can be drawn at.
inline constexpr int kSmallestIcon = 16;
inline constexpr int kLargestIcon = 1024;

// The shade of the rim around the stone: a dark olive of the stone's own hue, mid-way in
// luminance between white and black, so that the stone's outline stands out on both.
inline constexpr std::uint16_t kIconRimShade = 0x774;
// The maskable icon's ground: the face of the board square that the stone lies on in the game.
inline constexpr std::uint16_t kIconGroundShade = 0xCED;

// The icon of `size` x `size` pixels (kSmallestIcon to kLargestIcon), row by row, on a
// transparent ground. The stone is a picture of whole pixels enlarged by a whole factor, so that
// its pixels stay square: the game's own stone (radius 7) enlarged as far as it fits, or, where
// that would leave much of the size empty, the stone drawn the same way at the radius that fills
// it. Empty for a size out of range.
std::vector<Argb> IconPixels(int size);

// The fraction of the size that the radius of a maskable icon's safe circle is: what lies
// outside that circle around the centre may be cut away by the platform's mask.
inline constexpr double kSafeCircle = 0.4;

// The maskable icon of `size` x `size` pixels (kSmallestIcon to kLargestIcon): the ground filled
// to the edges, the stone as large as it fits with every one of its pixels inside the safe
// circle. Empty for a size out of range.
std::vector<Argb> MaskableIconPixels(int size);

// The scalable icon, an SVG document: the game's own stone, one square a pixel.
std::string IconSvg();

}  // namespace morbane
