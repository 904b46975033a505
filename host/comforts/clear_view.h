// The clear view: large lamps, the picked stone marked and text in strong colours, drawn by the
// host over the picture it shows, for players who see the small screen badly.
//
// Nothing here changes the screen model or what the game does: the view is drawn from the game's
// play report (the mode, the lamps, the pick) and the text the model holds, over a composed
// picture.
//
//   - Every lit lamp spot of the play board (the red cursor lamp, the blue direction lamps, the
//     unlit spots while the completion flash makes them glow green) is drawn as a 12 x 12 lamp
//     of its own colour with a dark edge, from the square's top-left corner.
//   - While a stone is picked, its square is outlined in the gap around it (a hint's lamps pick
//     nothing). A picked stone that can roll nowhere lights no lamp, so the game shows nothing:
//     the view marks the stone with a barred ring until the pick ends.
//   - Every square of the board that differs from the goal carries a purple ring inside it, and
//     the goal panel's discs are drawn large: a stone's 13 pixels across in dark red, the others
//     small in dark grey, both at 4.5 : 1 at least against the panel.
//   - Every character of the text layer is drawn in a colour of at least 4.5 : 1 contrast against
//     the pixels around it in its cell, kept as it is where it already has it, otherwise moved
//     towards a dark shade of its own hue (yellow to a dark gold, white to near black) or towards
//     white, whichever needs the smaller step.
#pragma once

#include <vector>

#include "console/play_report.h"
#include "console/screen_model.h"
#include "host/comforts/clear_text.h"

namespace morbane {

// The squares of the board (x * 8 + y) whose stone or hole differs from the goal's.
std::vector<int> SquaresOffTheGoal(const PlayReport& report);

// The square that the mark of a picked stone that can roll nowhere goes on (x * 8 + y), or -1
// when there is none: the one part of the drawing that the screen's own changes do not bring.
int StuckSquare(const PlayReport& report);

// Draws the view of `report` over `picture`, which holds `screen` composed (640 x 400 pixels).
void DrawClearView(const PlayReport& report, const ScreenModel& screen, std::vector<Rgb>& picture);

}  // namespace morbane
