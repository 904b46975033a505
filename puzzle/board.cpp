// The run's one shared game state.
#include "puzzle/board.h"

namespace morbane {

GameState G;

}  // namespace morbane
