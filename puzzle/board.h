// The game's shared state: the one board, goal, roll record and the values every routine uses.
//
// Every routine of the game takes no parameters and returns nothing: a caller sets the values a
// routine reads in G and then runs it. G starts at zero and is never reset; one stage is played
// per run.
#pragma once

#include <cstdint>
#include <string>

#include "console/random.h"
#include "console/screen_model.h"

namespace morbane {

// Cell codes of the board arrays.
inline constexpr std::int8_t kEmpty = 0;
inline constexpr std::int8_t kStone = 1;
inline constexpr std::int8_t kOutside = 2;  // outside the active square (Board only)

inline constexpr int kRollRecordSize = 251;  // entries 0..250; entry 0 is never used

struct GameState {
  // Board arrays, indexed [x][y]: x the column 0..7 from the left, y the row 0..7 from the top.
  // Row and column 8 exist and are never used.
  std::int8_t Board[9][9] = {};
  std::int8_t StartBoard[9][9] = {};
  std::int8_t Goal[9][9] = {};
  std::int8_t CanRoll[9][9] = {};  // CanRoll[DirX + 1][DirY + 1], only 0..2 used

  // The roll record: entry k (1..RollCount) is the k-th scrambling roll.
  int RollX[kRollRecordSize] = {};
  int RollY[kRollRecordSize] = {};
  int RollDX[kRollRecordSize] = {};
  int RollDY[kRollRecordSize] = {};

  int BoardSize = 0;  // 4, 6 or 8
  int Margin = 0;     // 2, 1 or 0: first column and row of the active square
  // Typed answers may carry a fraction, so these stay single precision as typed.
  float Difficulty = 0;
  float StageMode = 0;
  float StageNumber = 0;
  float RollCount = 0;  // 2 x Difficulty^2
  float StoneDrops = 0;

  int CursorX = 0, CursorY = 0;
  int PrevCursorX = 0, PrevCursorY = 0;
  int DirX = 0, DirY = 0;
  int CellX = 0, CellY = 0;
  int DrawFlag = 0;
  int AskAgain = 0;
  std::string KeyText;  // the last key read, Shift-JIS; empty when none was waiting
  float KeyValue = 0;

  // Colour variables: the palette entries of the play screen's scenery.
  int ColPanel = 0, ColSquare = 0, ColRightEdge = 0, ColBottomEdge = 0, ColLamp = 0;
  int ColHoleLight = 0, ColHoleShade = 0, ColStone = 0, ColStoneLight = 0;

  ImageRecord HoleImage;
  ImageRecord StoneImage;

  RandomGenerator Rng;

  int DataPointer = 0;  // the next item of the game's data list to be read
};

// The run's one instance.
extern GameState G;

// Whether square (x, y) lies in the active square of the board size, Margin <= x, y <= 7 - Margin.
inline bool InActiveSquare(int x, int y) {
  return x >= G.Margin && x <= 7 - G.Margin && y >= G.Margin && y <= 7 - G.Margin;
}

}  // namespace morbane
