// The turn loop: cursor mode, the pick, direction mode and the end of a pick.
#pragma once

namespace morbane {

void PlayTurn();
// Puts out the lamp of (PrevCursorX, PrevCursorY), lights the red lamp on the cursor square and
// makes that square the previous one.
void MoveCursorLamp();

}  // namespace morbane
