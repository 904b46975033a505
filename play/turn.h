// The turn loop: cursor mode, the pick, direction mode and the end of a pick.
#pragma once

namespace morbane {

void PlayTurn();

}  // namespace morbane
