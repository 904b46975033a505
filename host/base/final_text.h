// The final screen's text, which goes to standard output as well when the window's run ends.
#pragma once

#include <cstdio>

#include "console/screen_model.h"

namespace morbane {

// Writes the text layer of `screen` to `out`, without its trailing blank lines; nothing when the
// screen holds no text.
void WriteFinalText(const ScreenModel& screen, std::FILE* out);

}  // namespace morbane
