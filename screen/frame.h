// The play screen's palette and scenery.
#pragma once

namespace morbane {

void DrawFrame();

}  // namespace morbane
