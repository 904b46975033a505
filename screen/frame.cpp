// The play screen's palette, its four bevelled panels, the board squares and the clock box.
#include "screen/frame.h"

#include "console/console.h"
#include "flow/data.h"
#include "play/report.h"
#include "puzzle/board.h"

namespace morbane {

void DrawFrame() {
  Console& con = Con();
  con.SetTextColour(7);
  con.ClearScreen();

  G.ColPanel = 3;
  con.SetPaletteEntry(G.ColPanel, 0xBBD);
  G.ColSquare = 5;
  con.SetPaletteEntry(G.ColSquare, 0xCED);
  G.ColRightEdge = 8;
  con.SetPaletteEntry(G.ColRightEdge, 0x999);
  G.ColBottomEdge = 9;
  con.SetPaletteEntry(G.ColBottomEdge, 0x444);
  G.ColLamp = 10;
  con.SetPaletteEntry(G.ColLamp, 0x111);
  G.ColHoleLight = 11;
  con.SetPaletteEntry(G.ColHoleLight, 0x444);
  G.ColHoleShade = 12;
  con.SetPaletteEntry(G.ColHoleShade, 0x222);
  G.ColStone = 13;
  con.SetPaletteEntry(G.ColStone, 0xEEA);
  G.ColStoneLight = 14;
  con.SetPaletteEntry(G.ColStoneLight, 0xFFC);

  // Panels: a face with a three-pixel edge down the right and along the bottom.
  for (int panel = 0; panel < 4; ++panel) {
    const int x1 = ReadDataNumber();
    const int y1 = ReadDataNumber();
    const int x2 = ReadDataNumber();
    const int y2 = ReadDataNumber();
    con.FillBox(x1, y1, x2, y2, G.ColRightEdge);
    con.FillBox(x1, y1, x2 - 3, y2, G.ColBottomEdge);
    con.FillBox(x1, y1, x2 - 3, y2 - 3, G.ColPanel);
  }

  // All 64 squares, whatever the board size, each with its unlit lamp spot.
  for (int x = 0; x <= 7; ++x) {
    for (int y = 0; y <= 7; ++y) {
      const int x1 = 102 + 30 * x, y1 = 142 + 30 * y, x2 = 128 + 30 * x, y2 = 168 + 30 * y;
      con.FillBox(x1, y1, x2, y2, G.ColRightEdge);
      con.FillBox(x1, y1, x2 - 2, y2, G.ColBottomEdge);
      con.FillBox(x1, y1, x2 - 2, y2 - 2, G.ColSquare);
      con.FillBox(x1, y1, x1 + 3, y1 + 3, G.ColLamp);
      Notes.Lamps[x][y] = static_cast<std::int8_t>(G.ColLamp);
    }
  }

  con.FillBox(440, 335, 520, 370, 1);
}

}  // namespace morbane
