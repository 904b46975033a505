// The program's start-up sequence, its main loop and the forced quit on STOP.
#pragma once

namespace morbane {

// The whole run: trap armed, introduction, title, play screen, setup dialog, then PlayTurn for
// ever. Ends only by throwing ProgramEnd (through the farewell or the forced quit).
void RunGame();
// Selects the 640 x 400 screen with its 80 x 25 text layer and clears it.
void PrepareScreen();
// The STOP handler: clears the screen, restores the palette, says so and ends the program.
void ForcedQuit();

}  // namespace morbane
