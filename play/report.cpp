// The game's play report, filled from the game's own state.
#include "play/report.h"

#include <cstring>

#include "console/console.h"
#include "flow/run_record.h"
#include "play/history.h"
#include "puzzle/board.h"

namespace morbane {

// Gathers the game's globals and the extra notes kept here into the report each time the console
// runs the installed filler. Fill only copies the two step lists, so NoteSteps has to run after a
// change of history for them to be current.
ReportNotes Notes;

namespace {

PlayEnding EndingOf(RunRecord::Ending ending) {
  switch (ending) {
    case RunRecord::Ending::kSolved:
      return PlayEnding::kSolved;
    case RunRecord::Ending::kGivenUp:
      return PlayEnding::kGivenUp;
    case RunRecord::Ending::kStopped:
      return PlayEnding::kStopped;
    case RunRecord::Ending::kNone:
      break;
  }
  return PlayEnding::kNone;
}

void Fill(PlayReport& report) {
  report.mode = Notes.Mode;
  report.stage_number = G.StageNumber;
  report.board_size = G.BoardSize;
  report.difficulty = G.Difficulty;
  report.started = !Record.StartClock.empty();
  report.start_clock = Record.StartClock;
  std::memcpy(report.board, G.Board, sizeof report.board);
  std::memcpy(report.start, G.StartBoard, sizeof report.start);
  std::memcpy(report.goal, G.Goal, sizeof report.goal);
  report.cursor_x = G.CursorX;
  report.cursor_y = G.CursorY;
  std::memcpy(report.lamps, Notes.Lamps, sizeof report.lamps);
  // The report may still hold the rolls of an earlier fill. CanRoll is indexed one up:
  // CanRoll[2][0] is direction (1, -1).
  report.picked_rolls.clear();
  if (Notes.Mode == PlayMode::kPicked) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (G.CanRoll[dx + 1][dy + 1] == 1)
          report.picked_rolls.push_back({G.CursorX, G.CursorY, dx, dy});
  }
  // Notes.Hint keeps its last roll after the hint ends, so other modes report an empty one.
  report.hint = Notes.Mode == PlayMode::kHint ? Notes.Hint : Roll{};
  report.rolls = History.Tally.Rolls;
  report.undos = History.Tally.Undos;
  report.hints = History.Tally.Hints;
  report.ending = EndingOf(Record.StageEnding);
  // The lists are compared first, so an unchanged one is not copied again at each read.
  if (report.solution != Notes.Solution) report.solution = Notes.Solution;
  if (report.back_to_start != Notes.BackToStart) report.back_to_start = Notes.BackToStart;
}

}  // namespace

void EnterMode(PlayMode mode) {
  Notes.Mode = mode;
}

void NoteSteps() {
  // The give-up replay: the scrambling rolls undone, the last one first.
  Notes.Solution.clear();
  // Entries without a direction hold no roll. A recorded roll from (2, 3) by (1, 0) becomes one
  // from (4, 3) by (-1, 0).
  for (int k = kRollRecordSize - 1; k >= 1; --k) {
    if (G.RollDX[k] == 0 && G.RollDY[k] == 0) continue;
    Notes.Solution.push_back(
        {G.RollX[k] + 2 * G.RollDX[k], G.RollY[k] + 2 * G.RollDY[k], -G.RollDX[k], -G.RollDY[k]});
  }
  Notes.BackToStart = RollsBackToStart();
}

void StartPlayReport() {
  Con().SetReportFiller(Fill);
}

}  // namespace morbane
