// Stage setup: the outside squares, the goal and scramble, the start position.
#pragma once

namespace morbane {

// The first column and row of the active square of a board size: 2, 1 or 0.
inline int MarginOf(int board_size) {
  return (board_size < 8 ? 1 : 0) + (board_size < 6 ? 1 : 0);
}

// The one stage builder: the stage of a number, board size and difficulty, made on G exactly as
// the setup dialog makes it (the board size, its margin and the answers set, the generator
// seeded by the number, the outside squares marked, the goal and the scramble made). Draws
// nothing; the start position is in StartBoard, and in Board once ShowStartPosition has run.
void BuildStage(float number, int board_size, float difficulty);

// Phase 1: every square outside the active square becomes kOutside in Board.
void MarkOutsideSquares();
// Phase 3: drops the goal's stones and scrambles Board with recorded rolls; keeps StartBoard.
void MakeStage();
// Phase 4: copies StartBoard into Board over the active square and draws every square.
void ShowStartPosition();

}  // namespace morbane
