// Stage setup: the outside squares, the goal and scramble, the start position.
#pragma once

namespace morbane {

// Phase 1: every square outside the active square becomes kOutside in Board.
void MarkOutsideSquares();
// Phase 3: drops the goal's stones and scrambles Board with recorded rolls; keeps StartBoard.
void MakeStage();
// Phase 4: copies StartBoard into Board over the active square and draws every square.
void ShowStartPosition();

}  // namespace morbane
