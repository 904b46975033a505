// The program's start-up sequence, its main loop and the forced quit on STOP.
#include "flow/start.h"

#include "console/console.h"
#include "flow/intro.h"
#include "flow/run_record.h"
#include "flow/setup.h"
#include "flow/texts.h"
#include "play/history.h"
#include "play/report.h"
#include "play/turn.h"
#include "puzzle/board.h"
#include "screen/frame.h"
#include "screen/stones.h"

namespace morbane {

RunRecord Record;

void FreshRun() {
  // RunGame resets the history, record and notes but not G. Without this, a second run would keep
  // the old G.DataPointer, and ReadData would carry on from there instead of from the how-to-play
  // lines.
  G = GameState{};
  ClearHistory();
  Record = RunRecord{};
  Notes = ReportNotes{};
}

RunOutcome OutcomeOfRun() {
  RunOutcome outcome;
  // RunGame fills StartClock only at the START line, so a run stopped in the dialog counts as not
  // played, and the stage fields below may then be only partly answered.
  outcome.Played = !Record.StartClock.empty();
  outcome.StageNumber = G.StageNumber;
  outcome.BoardSize = G.BoardSize;
  outcome.Difficulty = G.Difficulty;
  outcome.StageEnding = Record.StageEnding;
  outcome.Rolls = History.Tally.Rolls;
  outcome.Undos = History.Tally.Undos;
  outcome.Hints = History.Tally.Hints;
  outcome.StartClock = Record.StartClock;
  return outcome;
}

void RunGame() {
  Console& con = Con();
  ClearHistory();  // a run starts with no roll to take back and nothing counted
  con.SetReentryMessage(Text(kReentryMessage));
  Record = RunRecord{};
  Notes = ReportNotes{};
  StartPlayReport();
  // The handler is in place before the trap goes on, so a STOP during the introduction already has
  // ForcedQuit to run.
  con.SetStopHandler(ForcedQuit);
  con.StopTrapOn();
  PrepareScreen();
  EnterMode(PlayMode::kIntroduction);
  ShowIntroduction();
  // The mode is already selected, so this leaves the introduction's palette entries alone.
  PrepareScreen();
  EnterMode(PlayMode::kTitle);
  ShowTitle();
  // Must follow ShowTitle, which reads the data list through "***" and leaves the panel
  // coordinates next.
  DrawFrame();
  MakeStoneImages();
  EnterMode(PlayMode::kDialog);
  SetupDialog();

  // Start of play.
  G.DrawFlag = 1;
  G.CursorX = 2;
  G.CursorY = 2;
  G.PrevCursorX = G.CursorX;
  G.PrevCursorY = G.CursorY;

  con.SetTextColour(0);
  con.PlaceCursor(22, 51);
  con.PrintText(Text(kStartLabel), false);
  con.SetTextColour(6);
  // One clock reading serves both the record and the screen, so the two cannot differ by a second.
  Record.StartClock = con.ClockText();
  con.PrintText(Record.StartClock + "  ", true);
  con.SetTextColour(7);

  FillLamp(G.CursorX, G.CursorY, 4);

  for (;;) PlayTurn();
}

void PrepareScreen() {
  Console& con = Con();
  con.SelectScreenMode(0, 3, 1, 1);
  con.SetTextSize(80, 25);
  con.ClearScreen();
  con.SetTextWindow(1, 25);
}

void ForcedQuit() {
  Console& con = Con();
  // Replaces an ending already set, so STOP during the completion flash turns kSolved into
  // kStopped and NextStageAfter offers no stage.
  Record.StageEnding = RunRecord::Ending::kStopped;
  EnterMode(PlayMode::kForcedQuit);
  con.StopTrapHold();
  con.ClearScreen();
  con.ResetPalette();
  con.SetTextColour(3);
  con.PrintText(Text(kForcedQuitMessage), true);
  con.EndProgram();
}

}  // namespace morbane
