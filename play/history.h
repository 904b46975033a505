// The player's rolls kept for undo, redo and restart, and the count of what the player did.
//
// Nothing of this shows on the play screen, and a player who never presses u, r or R plays
// exactly as without it: the history is only written, by the rolls of the turn loop.
#pragma once

#include <cstdint>
#include <vector>

#include "console/play_report.h"

namespace morbane {

// How the stage was played, for the summary at the end of a run.
struct PlayTally {
  int Rolls = 0;     // rolls made by the player (a redo is not counted again)
  int Undos = 0;     // steps taken back with u
  int Redos = 0;     // steps given again with r
  int Restarts = 0;  // start positions put back with R
  int Hints = 0;     // hints shown with ?
};

// One step the player can take back: a roll, or the start position put back.
struct PlayStep {
  bool Restart = false;
  morbane::Roll Roll;             // a roll: the square the stone rolled from, its direction
  std::int8_t Before[9][9] = {};  // a restart: the board it replaced
};

struct PlayHistory {
  std::vector<PlayStep> Done;    // the steps taken, the last one last
  std::vector<PlayStep> Undone;  // the steps taken back, the last one taken back last
  PlayTally Tally;
};

// The run's one history.
extern PlayHistory History;

// Forgets every step and count: the run starts with nothing to take back.
void ClearHistory();
// Notes the roll just made from (CursorX, CursorY) in direction (DirX, DirY); what could be
// redone is forgotten.
void RecordRoll();
// u: takes the last step back. A roll's three squares get their stones back and are drawn
// again, the red lamp goes to the square the stone rolled from, and the completion test runs.
// Nothing happens when there is nothing to take back.
void UndoStep();
// r: gives the last step taken back again, exactly as it was made, and runs the completion
// test. Nothing happens when there is nothing to give again.
void RedoStep();
// R: puts the start position back in one step that u takes back, and runs the completion test.
// Nothing happens when the board is the start position already.
void RestartStage();
// The rolls that take the board back to the start position, as undo would, the first first.
std::vector<Roll> RollsBackToStart();

}  // namespace morbane
