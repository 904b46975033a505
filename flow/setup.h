// The setup dialog: board size, difficulty and stage, then the stage is built.
#pragma once

#include <string>

namespace morbane {

void SetupDialog();
// Prints the title line "MORBANE ver1.2" at row 4, column 14, in its blue; the colour is then 7.
void ShowTitleLine();
// Blanks the message area, rows 2 to 8 from column 33.
void ClearMessageArea();
// Asks "exit?(YorN)"; AskAgain becomes 0 for Y, 1 for N.
void AskConfirm();
// The number of a random stage from the clock's text hh:mm:ss: hours x minutes x seconds, folded
// into 0..32767.
float StageNumberOfClock(const std::string& clock);

}  // namespace morbane
