// The ways out of play: the completion flash, the give-up replay, and the farewell.
#include "flow/stage_end.h"

#include <cmath>

#include "console/console.h"
#include "flow/run_record.h"
#include "flow/setup.h"
#include "flow/texts.h"
#include "play/report.h"
#include "puzzle/board.h"
#include "puzzle/roll.h"
#include "puzzle/stage.h"
#include "screen/stones.h"

namespace morbane {

void GiveUp() {
  Console& con = Con();
  Record.StageEnding = RunRecord::Ending::kGivenUp;
  EnterMode(PlayMode::kGiveUpReplay);
  // Back to the start position, every square of the active square redrawn.
  ShowStartPosition();
  con.SoundBell();

  // The solution: the scrambling rolls undone, the last one first, one Space each.
  for (int k = kRollRecordSize - 1; k >= 1; --k) {
    if (G.RollDX[k] == 0 && G.RollDY[k] == 0) continue;
    con.PlaceCursor(5, 33);
    con.SetTextColour(7);
    con.PrintText(Text(kReplayHitSpaceKey), true);
    do {
      G.KeyText = con.PollKey();
    } while (G.KeyText != " " && G.KeyText != kPressText);  // a pointer press counts as Space
    con.PlaceCursor(6, 33);
    con.SetTextColour(6);
    // Steps count 1, 2, ... up to the number of rolls made; a fractional difficulty makes
    // RollCount fractional, and the step numbers stay whole all the same.
    con.PrintNumber(std::floor(G.RollCount) - static_cast<float>(k) + 1, false);
    con.PrintText(Text(kReplayTurn), true);
    G.CursorX = G.RollX[k] + 2 * G.RollDX[k];
    G.CursorY = G.RollY[k] + 2 * G.RollDY[k];
    G.DirX = -G.RollDX[k];
    G.DirY = -G.RollDY[k];
    RollStone();
  }

  con.SetTextColour(4);
  con.PlaceCursor(5, 33);
  con.PrintText(Text(kReplayEnd), true);
  do {
    G.KeyText = con.WaitKey();
  } while (G.KeyText != "\r" && G.KeyText != kPressText);  // a press counts as Return
  Farewell();
}

void StageEnd() {
  Console& con = Con();
  Record.StageEnding = RunRecord::Ending::kSolved;
  EnterMode(PlayMode::kFlash);
  ClearMessageArea();
  con.PlaceCursor(5, 33);
  con.PrintText(Text(kCompleteMessage), true);
  con.PlaceCursor(6, 37);
  con.PrintText(Text(kCompleteHitReturnKey), true);

  // The unlit lamps pulse green, rising and falling by turns, until Return.
  for (bool rising = true;; rising = !rising) {
    for (int c = 0; c <= 12; ++c) {
      const int level = rising ? c + 3 : 15 - c;
      con.SetPaletteEntry(G.ColLamp, 16 * level);
      for (int poll = 1; poll <= 20; ++poll) {
        G.KeyText = con.PollKey(timing::kFlashPollMs);
        if (G.KeyText == "\r" || G.KeyText == kPressText) Farewell();  // a press as Return
      }
    }
  }
}

void Farewell() {
  Console& con = Con();
  EnterMode(PlayMode::kFarewell);
  con.ClearScreen();
  con.ResetPalette();
  con.SetTextColour(7);
  con.PrintText(Text(kFarewellThanks), true);
  con.PrintText(Text(kFarewellCredit), true);
  con.EndProgram();
}

}  // namespace morbane
