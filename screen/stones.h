// The stone and hole images, the drawing of a square and the goal panel.
#pragma once

namespace morbane {

void MakeStoneImages();
// Draws square (CellX, CellY) of the play board from Board.
void DrawCell();
void DrawGoalPanel();

}  // namespace morbane
