// Writing a picture of the screen to a PNG file (8-bit RGB, no alpha).
#pragma once

#include <string>
#include <vector>

#include "console/screen_model.h"

namespace morbane {

// Writes `width` x `height` pixels, row by row from the top left, to `path`. On failure returns
// false and, when `error` is given, puts a one-line reason there.
bool WritePng(const std::string& path, const std::vector<Rgb>& pixels, int width, int height,
              std::string* error);

}  // namespace morbane
