// The roll rule written out once for the tests, as the oracle the game is held to: which squares
// are active, which rolls are legal, and what a roll does. Works on any board indexed [x][y].
#pragma once

namespace morbane::oracle {

inline bool Active(int margin, int x, int y) {
  return x >= margin && x <= 7 - margin && y >= margin && y <= 7 - margin;
}

// A stone on (x, y) may roll two squares in direction (dx, dy) onto an empty active square.
template <typename Board>
bool Legal(const Board& b, int margin, int x, int y, int dx, int dy) {
  return (dx != 0 || dy != 0) && Active(margin, x, y) && b[x][y] == 1 &&
         Active(margin, x + 2 * dx, y + 2 * dy) && b[x + 2 * dx][y + 2 * dy] == 0;
}

// The roll: the square rolled over changes, the stone lands two squares on, its square empties.
template <typename Board>
void Roll(Board& b, int x, int y, int dx, int dy) {
  auto& middle = b[x + dx][y + dy];
  middle = middle == 0 ? 1 : 0;
  b[x + 2 * dx][y + 2 * dy] = 1;
  b[x][y] = 0;
}

// Whether any stone of the active square can roll.
template <typename Board>
bool AnyLegal(const Board& b, int margin) {
  for (int x = 0; x <= 7; ++x)
    for (int y = 0; y <= 7; ++y)
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if (Legal(b, margin, x, y, dx, dy)) return true;
  return false;
}

}  // namespace morbane::oracle
