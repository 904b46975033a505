// The turn loop: cursor mode, the pick, direction mode and the end of a pick.
#include "play/turn.h"

#include <cmath>

#include "console/console.h"
#include "console/line_parser.h"
#include "flow/stage_end.h"
#include "flow/texts.h"
#include "play/help.h"
#include "play/hint.h"
#include "play/history.h"
#include "play/report.h"
#include "puzzle/board.h"
#include "puzzle/goal.h"
#include "puzzle/roll.h"
#include "screen/stones.h"

namespace morbane {
namespace {

// The square of the active square under the pointer press just read: each square's box with
// the half of the gap around it that lies towards it.
bool PressedSquare(int& x, int& y) {
  const PicturePoint p = Con().LastPress();
  if (p.x < 100 || p.y < 140) return false;
  x = (p.x - 100) / 30;
  y = (p.y - 140) / 30;
  return x <= 7 && y <= 7 && InActiveSquare(x, y);
}

void ShowClockLine() {
  Console& con = Con();
  con.SetTextColour(0);
  con.PlaceCursor(23, 53);
  con.PrintText(Text(kNowLabel), false);
  con.SetTextColour(6);
  con.PrintText(con.ClockText() + "  ", true);
  con.SetTextColour(7);
}

// Cursor mode, until Space on a stone starts a pick.
void CursorMode() {
  Console& con = Con();
  EnterMode(PlayMode::kCursor);
  NoteSteps();
  std::string carried;  // the key that ended a hint early, read as if read here
  for (;;) {
    G.KeyText = carried.empty() ? con.PollKey() : std::move(carried);
    carried.clear();
    if (G.KeyText == " ") {
      if (G.Board[G.CursorX][G.CursorY] == kStone) return;
      continue;  // nothing happens, not even the clock
    }
    // A press on a square of the board moves the lamp there, and on a stone picks it as Space.
    int pressed_x = 0, pressed_y = 0;
    const bool pressed = G.KeyText == kPressText && PressedSquare(pressed_x, pressed_y);
    if (pressed && G.Board[pressed_x][pressed_y] == kStone) {
      G.CursorX = pressed_x;
      G.CursorY = pressed_y;
      MoveCursorLamp();
      return;
    }
    ShowClockLine();
    if (pressed) {
      G.CursorX = pressed_x;
      G.CursorY = pressed_y;
      MoveCursorLamp();
      continue;
    }
    if (G.KeyText == "H") GiveUp();
    // Undo, redo and restart: keys that mean nothing else here. The window gives Ctrl+Z and
    // Ctrl+Y as their control characters.
    if (G.KeyText == "u" || G.KeyText == "\x1a") UndoStep();
    if (G.KeyText == "r" || G.KeyText == "\x19") RedoStep();
    if (G.KeyText == "R") RestartStage();
    if (G.KeyText == "u" || G.KeyText == "\x1a" || G.KeyText == "r" || G.KeyText == "\x19" ||
        G.KeyText == "R")
      NoteSteps();
    // The hint: a key that means nothing else here.
    if (G.KeyText == "?") carried = ShowHint();
    if (G.KeyText == "\x1b") ShowHelp();
    G.KeyValue = TextValue(G.KeyText);
    if (std::fmod(std::nearbyint(G.KeyValue), 2.0f) != 0 || G.KeyValue < 2 || G.KeyValue > 8)
      continue;
    const int key = static_cast<int>(G.KeyValue);
    if (key == 4) --G.CursorX;
    if (key == 6) ++G.CursorX;
    if (key == 8) --G.CursorY;
    if (key == 2) ++G.CursorY;
    // A step off the active square lands on (2, 2), which is in it for every board size.
    if (G.CursorX < 0 || G.CursorX > 7 || G.CursorY < 0 || G.CursorY > 7) {
      G.CursorX = 2;
      G.CursorY = 2;
    } else if (G.Board[G.CursorX][G.CursorY] == kOutside) {
      G.CursorX = 2;
      G.CursorY = 2;
    }
    MoveCursorLamp();
  }
}

// Lights a blue lamp on every square the picked stone may roll to.
void Pick() {
  for (G.DirX = -1; G.DirX <= 1; ++G.DirX) {
    for (G.DirY = -1; G.DirY <= 1; ++G.DirY) {
      G.CellX = G.CursorX + 2 * G.DirX;
      G.CellY = G.CursorY + 2 * G.DirY;
      if (InActiveSquare(G.CellX, G.CellY) && G.Board[G.CellX][G.CellY] == kEmpty) {
        FillLamp(G.CellX, G.CellY, 1);
        G.CanRoll[G.DirX + 1][G.DirY + 1] = 1;
      }
    }
  }
  G.DirX = 0;
  G.DirY = 0;
  EnterMode(PlayMode::kPicked);
}

// Direction mode: a digit with a lit lamp rolls the stone; Space cancels. A press on a square
// with a lit lamp rolls there, a press on the picked stone cancels.
void DirectionMode() {
  Console& con = Con();
  for (;;) {
    G.KeyText = con.PollKey();
    if (G.KeyText == " ") return;
    if (G.KeyText == kPressText) {
      int x = 0, y = 0;
      if (!PressedSquare(x, y)) continue;
      if (x == G.CursorX && y == G.CursorY) return;
      const int dx = x - G.CursorX, dy = y - G.CursorY;
      if (dx % 2 != 0 || dy % 2 != 0 || dx < -2 || dx > 2 || dy < -2 || dy > 2) continue;
      G.DirX = dx / 2;
      G.DirY = dy / 2;
    } else {
      G.KeyValue = TextValue(G.KeyText);
      if (G.KeyValue < 1 || G.KeyValue > 9) continue;
      const int key = static_cast<int>(G.KeyValue);
      G.DirX = (key == 1 || key == 4 || key == 7) ? -1 : (key == 3 || key == 6 || key == 9) ? 1 : 0;
      G.DirY = (key >= 7) ? -1 : (key <= 3) ? 1 : 0;
    }
    if (G.CanRoll[G.DirX + 1][G.DirY + 1] != 1) continue;
    RollStone();
    RecordRoll();
    return;
  }
}

void EndOfPick() {
  for (G.DirX = -1; G.DirX <= 1; ++G.DirX) {
    for (G.DirY = -1; G.DirY <= 1; ++G.DirY) {
      G.CellX = G.CursorX + 2 * G.DirX;
      G.CellY = G.CursorY + 2 * G.DirY;
      if (InActiveSquare(G.CellX, G.CellY)) FillLamp(G.CellX, G.CellY, G.ColLamp);
      G.CanRoll[G.DirX + 1][G.DirY + 1] = 0;
    }
  }
  G.DirX = 0;
  G.DirY = 0;
  FillLamp(G.CursorX, G.CursorY, 4);
  NoteSteps();
  EnterMode(PlayMode::kCursor);
  TestGoal();
}

}  // namespace

void MoveCursorLamp() {
  FillLamp(G.PrevCursorX, G.PrevCursorY, G.ColLamp);
  FillLamp(G.CursorX, G.CursorY, 4);
  G.PrevCursorX = G.CursorX;
  G.PrevCursorY = G.CursorY;
}

void PlayTurn() {
  CursorMode();
  Pick();
  DirectionMode();
  EndOfPick();
}

}  // namespace morbane
