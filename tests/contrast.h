// WCAG 2 relative luminance and contrast ratio of the picture's colours, worked out here on
// their own, for the tests that hold the clear view to 4.5:1.
#pragma once

#include <algorithm>
#include <cmath>

#include "tests/e2e_harness.h"

namespace morbane::e2e {

inline double Luminance(Colour c) {
  const auto channel = [](Colour v) {
    const double s = static_cast<double>(v & 0xFF) / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c >> 16) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c);
}

inline double Contrast(Colour a, Colour b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace morbane::e2e
