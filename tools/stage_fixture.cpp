// Writes the golden stage SIZE-NUMBER-DIFFICULTY as kept in tests/fixtures/stages/, from the
// game's own stage generation:
//   stage_fixture 4 1 1 > tests/fixtures/stages/4-1-1.txt
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "puzzle/board.h"
#include "puzzle/stage.h"

namespace {

using morbane::G;

void PrintRows(const std::int8_t (&board)[9][9]) {
  for (int y = 0; y <= 7; ++y) {
    for (int x = 0; x <= 7; ++x)
      std::putchar(board[x][y] == morbane::kStone     ? 'o'
                   : board[x][y] == morbane::kOutside ? '#'
                                                      : '.');
    std::putchar('\n');
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: stage_fixture SIZE NUMBER DIFFICULTY\n", stderr);
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size != 4 && size != 6 && size != 8) {
    std::fputs("stage_fixture: the board size is 4, 6 or 8\n", stderr);
    return 2;
  }
  // Built as the setup dialog builds it, from a zeroed state.
  G = morbane::GameState{};
  morbane::BuildStage(static_cast<float>(std::atof(argv[2])), size,
                      static_cast<float>(std::atof(argv[3])));
  std::printf("stone-drops %g\nroll-count %g\ngoal\n", G.StoneDrops, G.RollCount);
  PrintRows(G.Goal);
  std::puts("start");
  PrintRows(G.StartBoard);
  for (int k = 1; k <= static_cast<int>(std::floor(G.RollCount)); ++k)
    std::printf("roll %d %d %d %d\n", G.RollX[k], G.RollY[k], G.RollDX[k], G.RollDY[k]);
  return 0;
}
