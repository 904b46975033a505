// The hint and what the game tells the host's solver.
#include "play/hint.h"

#include "console/advisor.h"
#include "console/console.h"
#include "play/history.h"
#include "play/turn.h"
#include "puzzle/board.h"
#include "screen/stones.h"

namespace morbane {
namespace {

bool BoardIsGoal() {
  for (int x = G.Margin; x <= 7 - G.Margin; ++x)
    for (int y = G.Margin; y <= 7 - G.Margin; ++y)
      if (G.Board[x][y] != G.Goal[x][y]) return false;
  return true;
}

}  // namespace

// CursorMode calls this on entry and after each undo, redo or restart key, so that a hint is
// worked out for the board as it now stands.
void TellAdvisor() {
  Advisor* advisor = Con().StageAdvisor();
  if (advisor == nullptr) return;
  StageInPlay stage;
  stage.board_size = G.BoardSize;
  stage.stage_number = G.StageNumber;
  stage.difficulty = G.Difficulty;
  stage.start = &G.StartBoard;
  stage.goal = &G.Goal;
  stage.board = &G.Board;
  stage.rolls = History.Tally.Rolls;
  // The give-up replay: the scrambling rolls undone, the last one first.
  for (int k = kRollRecordSize - 1; k >= 1; --k) {
    // A legal roll has a direction, so 0, 0 marks an entry that holds no roll.
    if (G.RollDX[k] == 0 && G.RollDY[k] == 0) continue;
    // A scrambling roll from (2, 3) in direction (1, 0) ended on (4, 3), so it is undone from (4,
    // 3) in direction (-1, 0).
    stage.replay.push_back(
        {G.RollX[k] + 2 * G.RollDX[k], G.RollY[k] + 2 * G.RollDY[k], -G.RollDX[k], -G.RollDY[k]});
  }
  // Played before the replay, these reach the start position, from which the replay leads to the
  // goal.
  for (const BackRoll& roll : RollsBackToStart())
    stage.back_to_start.push_back({roll.X, roll.Y, roll.DX, roll.DY});
  advisor->Tell(stage);
}

void AdvisorStageEnded() {
  if (Advisor* advisor = Con().StageAdvisor()) advisor->StageEnded();
}

std::string ShowHint() {
  Console& con = Con();
  Advisor* advisor = con.StageAdvisor();
  if (advisor == nullptr || BoardIsGoal()) return "";
  const std::optional<AdvisedRoll> roll = advisor->NextRoll();
  if (!roll) return "";
  const int target_x = roll->x + 2 * roll->dx, target_y = roll->y + 2 * roll->dy;
  // Only a legal roll of this board is shown.
  if (!InActiveSquare(roll->x, roll->y) || !InActiveSquare(target_x, target_y) ||
      G.Board[roll->x][roll->y] != kStone || G.Board[target_x][target_y] != kEmpty)
    return "";
  // Counted only past the checks above, so a press that shows nothing leaves the tally alone.
  ++History.Tally.Hints;
  G.CursorX = roll->x;
  G.CursorY = roll->y;
  MoveCursorLamp();
  FillLamp(target_x, target_y, 1);
  std::string key;
  for (int poll = 1; poll <= 250 && key.empty(); ++poll) key = con.PollKey(timing::kHintPollMs);
  // Put out before returning, because CursorMode acts on the key at once.
  FillLamp(target_x, target_y, G.ColLamp);
  return key;
}

}  // namespace morbane
