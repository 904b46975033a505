// The hint and what the game tells the host's solver.
#include "play/hint.h"

#include "console/advisor.h"
#include "console/console.h"
#include "play/history.h"
#include "play/report.h"
#include "play/turn.h"
#include "puzzle/board.h"
#include "screen/stones.h"

namespace morbane {
namespace {

// Shows the roll that the console's advisor suggests, after checking it against the current board.
// The cursor moves to the stone and the target's lamp lights until a key arrives or the polls run
// out. Board itself is never written.
bool BoardIsGoal() {
  for (int x = G.Margin; x <= 7 - G.Margin; ++x)
    for (int y = G.Margin; y <= 7 - G.Margin; ++y)
      if (G.Board[x][y] != G.Goal[x][y]) return false;
  return true;
}

}  // namespace

std::string ShowHint() {
  Console& con = Con();
  Advisor* advisor = con.StageAdvisor();
  if (advisor == nullptr || BoardIsGoal()) return "";
  const std::optional<Roll> roll = advisor->NextRoll();
  if (!roll) return "";
  // A roll from (3, 4) in direction (1, 0) has its target at (5, 4).
  const int target_x = roll->x + 2 * roll->dx, target_y = roll->y + 2 * roll->dy;
  // Only a legal roll of this board is shown.
  if (!InActiveSquare(roll->x, roll->y) || !InActiveSquare(target_x, target_y) ||
      G.Board[roll->x][roll->y] != kStone || G.Board[target_x][target_y] != kEmpty)
    return "";
  ++History.Tally.Hints;
  G.CursorX = roll->x;
  G.CursorY = roll->y;
  MoveCursorLamp();
  FillLamp(target_x, target_y, 1);
  // Set before the mode changes, because the report filler reads Hint as soon as Mode is kHint.
  Notes.Hint = *roll;
  EnterMode(PlayMode::kHint);
  std::string key;
  for (int poll = 1; poll <= 250 && key.empty(); ++poll) key = con.PollKey(timing::kHintPollMs);
  FillLamp(target_x, target_y, G.ColLamp);
  EnterMode(PlayMode::kCursor);
  return key;
}

}  // namespace morbane
