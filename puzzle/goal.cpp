// The completion test: the board against the goal, over the active square only.
#include "puzzle/goal.h"

#include "flow/stage_end.h"
#include "puzzle/board.h"

namespace morbane {

void TestGoal() {
  // Outside the active square Board holds 2 and Goal 0, so only the active square can match.
  const int last = 7 - G.Margin;
  for (int x = G.Margin; x <= last; ++x) {
    for (int y = G.Margin; y <= last; ++y) {
      if (G.Goal[x][y] != G.Board[x][y]) return;
    }
  }
  StageEnd();
}

}  // namespace morbane
