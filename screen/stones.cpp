// The stone and hole images, the drawing of one square from the board, and the goal panel.
#include "screen/stones.h"

#include "console/console.h"
#include "play/report.h"
#include "puzzle/board.h"

namespace morbane {
namespace {

// A circle filled from its centre in its own colour: the whole disc, outline included.
void Disc(int cx, int cy, float radius, int colour) {
  Console& con = Con();
  con.DrawCircle(cx, cy, radius, colour);
  con.FillAreaFromPoint(0, 0, colour, colour);
}

}  // namespace

void MakeStoneImages() {
  Console& con = Con();
  // Both pictures are drawn in the screen's top-left corner and stored from there.
  con.FillBox(0, 0, 19, 19, G.ColSquare);
  con.FillBox(0, 0, 1, 1, G.ColLamp);
  Disc(9, 9, 5, 0);
  Disc(10, 10, 4, G.ColHoleShade);
  Disc(11, 11, 3, G.ColHoleLight);
  con.StoreImage(0, 0, 19, 19, G.HoleImage);

  con.FillBox(0, 0, 19, 19, G.ColSquare);
  con.FillBox(0, 0, 1, 1, G.ColLamp);
  Disc(9, 9, 7, G.ColStone);
  Disc(8, 8, 6, G.ColStoneLight);
  Disc(7, 7, 5, 7);
  con.StoreImage(0, 0, 19, 19, G.StoneImage);

  con.FillBox(0, 0, 19, 19, 0);
}

void DrawCell() {
  const ImageRecord& image = G.Board[G.CellX][G.CellY] == kStone ? G.StoneImage : G.HoleImage;
  Con().PutImage(104 + 30 * G.CellX, 144 + 30 * G.CellY, image);
}

void DrawGoalPanel() {
  for (int x = 0; x <= 7; ++x)
    for (int y = 0; y <= 7; ++y)
      Disc(402 + 15 * x, 190 + 15 * y, 2, G.Goal[x][y] == kStone ? 4 : 0);
}

void FillLamp(int x, int y, int colour) {
  if (x >= 0 && x <= 7 && y >= 0 && y <= 7) Notes.Lamps[x][y] = static_cast<std::int8_t>(colour);
  Con().FillBox(102 + 30 * x, 142 + 30 * y, 105 + 30 * x, 145 + 30 * y, colour);
}

}  // namespace morbane
