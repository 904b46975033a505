// Undo, redo and restart of the player's rolls.
#include "play/history.h"

#include <cstring>
#include <utility>

#include "play/turn.h"
#include "puzzle/board.h"
#include "puzzle/goal.h"
#include "puzzle/roll.h"
#include "screen/stones.h"

namespace morbane {

PlayHistory History;

namespace {

// Makes the active square of Board what `board` holds, drawing each square that changes.
void PutBoard(const std::int8_t (&board)[9][9]) {
  for (int x = G.Margin; x <= 7 - G.Margin; ++x) {
    for (int y = G.Margin; y <= 7 - G.Margin; ++y) {
      if (G.Board[x][y] == board[x][y]) continue;
      G.Board[x][y] = board[x][y];
      G.CellX = x;
      G.CellY = y;
      DrawCell();
    }
  }
}

bool IsStartPosition() {
  for (int x = G.Margin; x <= 7 - G.Margin; ++x) {
    for (int y = G.Margin; y <= 7 - G.Margin; ++y) {
      if (G.Board[x][y] != G.StartBoard[x][y]) return false;
    }
  }
  return true;
}

// Carries out a step (again), as it was first made.
void MakeStep(PlayStep& step) {
  if (step.Restart) {
    std::memcpy(step.Before, G.Board, sizeof step.Before);
    PutBoard(G.StartBoard);
  } else {
    G.CursorX = step.Roll.x;
    G.CursorY = step.Roll.y;
    G.DirX = step.Roll.dx;
    G.DirY = step.Roll.dy;
    RollStone();
    G.DirX = 0;
    G.DirY = 0;
  }
  MoveCursorLamp();
  TestGoal();
}

}  // namespace

void ClearHistory() {
  History = PlayHistory();
}

void RecordRoll() {
  PlayStep step;
  step.Roll.x = G.CursorX;
  step.Roll.y = G.CursorY;
  step.Roll.dx = G.DirX;
  step.Roll.dy = G.DirY;
  History.Done.push_back(step);
  History.Undone.clear();
  ++History.Tally.Rolls;
}

void UndoStep() {
  if (History.Done.empty()) return;
  History.Undone.push_back(std::move(History.Done.back()));
  History.Done.pop_back();
  ++History.Tally.Undos;
  const PlayStep& step = History.Undone.back();
  if (step.Restart) {
    PutBoard(step.Before);
  } else {
    // The opposite roll from the target rolls back over the same middle square onto the
    // origin, which the roll left empty: the board is as before the roll.
    G.CursorX = step.Roll.x + 2 * step.Roll.dx;
    G.CursorY = step.Roll.y + 2 * step.Roll.dy;
    G.DirX = -step.Roll.dx;
    G.DirY = -step.Roll.dy;
    RollStone();
    G.CursorX = step.Roll.x;
    G.CursorY = step.Roll.y;
    G.DirX = 0;
    G.DirY = 0;
  }
  MoveCursorLamp();
  TestGoal();
}

void RedoStep() {
  if (History.Undone.empty()) return;
  History.Done.push_back(std::move(History.Undone.back()));
  History.Undone.pop_back();
  ++History.Tally.Redos;
  MakeStep(History.Done.back());
}

void RestartStage() {
  if (IsStartPosition()) return;
  PlayStep step;
  step.Restart = true;
  History.Done.push_back(step);
  History.Undone.clear();
  ++History.Tally.Restarts;
  MakeStep(History.Done.back());
}

std::vector<Roll> RollsBackToStart() {
  std::vector<Roll> back;
  for (auto step = History.Done.rbegin(); step != History.Done.rend() && !step->Restart; ++step)
    back.push_back({step->Roll.x + 2 * step->Roll.dx, step->Roll.y + 2 * step->Roll.dy,
                    -step->Roll.dx, -step->Roll.dy});
  return back;
}

}  // namespace morbane
