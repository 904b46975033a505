// What the records keep of a run: the result of the stage it ended on, as the window and the
// page both hand it over.
#pragma once

#include <optional>
#include <string>

#include "flow/run_record.h"
#include "host/keep/records.h"
#include "solver/stage_solver.h"

namespace morbane {

// The result of a run that ended on the farewell of a stage (solved or given up), with the par
// the solver knows, the local date `date` and the counts of the rolls left the player asked for
// (F5); nothing for any other run.
inline std::optional<StageResult> ResultOfRun(const RunOutcome& outcome,
                                              const std::optional<ParOfStage>& par,
                                              const std::string& date, int to_go = 0) {
  if (!outcome.Played || !outcome.Farewell()) return std::nullopt;
  StageResult result;
  result.number = outcome.StageNumber;
  result.size = outcome.BoardSize;
  result.difficulty = outcome.Difficulty;
  result.solved = outcome.StageEnding == RunRecord::Ending::kSolved;
  result.given_up = outcome.StageEnding == RunRecord::Ending::kGivenUp;
  result.rolls = outcome.Rolls;
  result.hints = outcome.Hints;
  result.to_go = to_go;
  result.undos = outcome.Undos;
  if (par) {
    result.par = par->rolls;
    result.par_proven = par->proven;
  }
  result.date = date;
  return result;
}

}  // namespace morbane
