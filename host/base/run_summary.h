// The one line that the terminal gets when a run ends: the stage as the stage line shows it,
// how the run ended, the rolls made, and the time from the START line to the end.
#pragma once

#include <optional>
#include <string>

#include "flow/run_record.h"
#include "solver/stage_solver.h"

namespace morbane {

// What the summary tells of a run.
struct RunFacts {
  std::string stage;  // the stage line's numbers, "983ｰ6ｰ3" (UTF-8); empty before the stage
  enum class Ending { kSolved, kGivenUp, kStopped, kNewRun, kError } ending = Ending::kStopped;
  int rolls = 0;
  std::optional<int> undos;  // when the game counts them
  std::string start_clock;   // the START line's time, hh:mm:ss; empty before play
  std::string end_clock;     // the time at the end, hh:mm:ss
  std::optional<ParOfStage> par = std::nullopt;  // where the host's solver found one
  std::optional<int> hints = std::nullopt;       // when the game counts them
  int to_go_asks = 0;  // the times the host was asked for the rolls left (F5), apart from hints
};

// The stage line's numbers, "983ｰ6ｰ3" (UTF-8).
std::string StageLabelOf(float stage_number, int board_size, float difficulty);

// For example "Stage 983ｰ6ｰ3: solved, 9 rolls (par 6), 2 undos, 1 hint, 0:03:12 from START to
// the end", or "No stage played: stopped before play". A fact not known is left out.
std::string SummaryLine(const RunFacts& facts);

// The facts of a run from its outcome as the game left it; `status` and `new_run` say how it
// ended as the host saw it (a new run asked for with F2), `end_seconds_of_day` when, `par` what
// the host's solver knows of the stage's par.
RunFacts FactsOfRun(const RunOutcome& outcome, int status, bool new_run, double end_seconds_of_day,
                    std::optional<ParOfStage> par = std::nullopt);

}  // namespace morbane
