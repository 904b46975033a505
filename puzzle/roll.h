// The roll: the one routine that moves a stone.
#pragma once

namespace morbane {

// Rolls the stone on (CursorX, CursorY) in direction (DirX, DirY): the middle square toggles,
// the target gets the stone, the origin empties; with DrawFlag 1 each is redrawn in that order.
// The roll must be legal; callers test the rule themselves.
void RollStone();

}  // namespace morbane
