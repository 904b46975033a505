// Writing a picture of the screen to a PNG file (8-bit RGB, no alpha).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "console/screen_model.h"

namespace morbane {

// Writes `width` x `height` pixels, row by row from the top left, to `path`, whole or not at
// all (WriteFileWhole in host/base/safe_file.h: what was at `path` stays when the write fails, and
// only a regular file or a new one is written). On failure returns false and, when `error` is
// given, puts a one-line reason there.
bool WritePng(const std::string& path, const std::vector<Rgb>& pixels, int width, int height,
              std::string* error);

// The same PNG written to the open file `file`, which is left open. On failure returns false
// and, when libpng says why, puts its reason in `reason`.
bool WritePngTo(std::FILE* file, const std::vector<Rgb>& pixels, int width, int height,
                std::string* reason);

}  // namespace morbane
