// What the game puts into its play report (console/play_report.h): the mode it is in, the
// picked stone or the hint, the lamps, and the steps that lead back to the start.
//
// Only written by the game's own routines, and read by the console's filler at each read; none
// of it draws anything or costs a step.
#pragma once

#include <cstdint>
#include <vector>

#include "console/play_report.h"

namespace morbane {

struct ReportNotes {
  PlayMode Mode = PlayMode::kNone;
  Roll Hint;
  std::int8_t Lamps[8][8] = {};  // the colour each lamp spot was last filled with
  std::vector<Roll> Solution;
  std::vector<Roll> BackToStart;
};

// The run's notes, made fresh with the run.
extern ReportNotes Notes;

// The game enters `mode`.
void EnterMode(PlayMode mode);
// The steps of the play history have changed (a roll, an undo, a redo, a restart, a new stage):
// the rolls back to the start and the give-up replay's solution are worked out again.
void NoteSteps();
// Installs the filler of the play report in the run's console.
void StartPlayReport();

}  // namespace morbane
