// The clear view's text: every character of the text layer drawn in a colour of at least
// 4.5 : 1 contrast against the pixels around it in its cell, kept as it is where it already has
// it, otherwise moved towards a dark shade of its own hue or towards white, whichever needs the
// smaller step.
#pragma once

#include <vector>

#include "console/screen_model.h"

namespace morbane {

// The WCAG relative luminance of a colour (0 black .. 1 white) and the contrast ratio of two
// (1 .. 21).
double RelativeLuminance(Rgb colour);
double ContrastRatio(Rgb a, Rgb b);

// The least contrast the view gives text against what lies under it.
inline constexpr double kClearTextContrast = 4.5;

// Draws every character of `screen`'s text layer over `picture` (its composed picture) in its
// clear colour.
void DrawClearText(const ScreenModel& screen, std::vector<Rgb>& picture);

}  // namespace morbane
