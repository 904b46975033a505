// The stone and hole images, the drawing of a square and the goal panel.
#pragma once

namespace morbane {

void MakeStoneImages();
// Draws square (CellX, CellY) of the play board from Board.
void DrawCell();
void DrawGoalPanel();
// Fills the lamp spot of square (x, y) with `colour`: 4 the red cursor lamp, 1 a blue direction
// lamp, ColLamp a lamp put out.
void FillLamp(int x, int y, int colour);

}  // namespace morbane
