// The roll: the middle square toggles, the stone lands on the target, the origin empties.
#include "puzzle/roll.h"

#include "puzzle/board.h"
#include "screen/stones.h"

namespace morbane {

void RollStone() {
  // Each square is drawn right after its own change, so the player sees the middle square
  // change first and the origin empty last.
  G.CellX = G.CursorX + G.DirX;
  G.CellY = G.CursorY + G.DirY;
  G.Board[G.CellX][G.CellY] = G.Board[G.CellX][G.CellY] == kEmpty ? kStone : kEmpty;
  if (G.DrawFlag == 1) DrawCell();

  G.CellX = G.CursorX + 2 * G.DirX;
  G.CellY = G.CursorY + 2 * G.DirY;
  G.Board[G.CellX][G.CellY] = kStone;
  if (G.DrawFlag == 1) DrawCell();

  G.CellX = G.CursorX;
  G.CellY = G.CursorY;
  G.Board[G.CellX][G.CellY] = kEmpty;
  if (G.DrawFlag == 1) DrawCell();
}

}  // namespace morbane
