// The one line that the terminal gets when a run ends: the stage as the stage line shows it,
// how the run ended, the rolls made, and the time from the START line to the end.
#pragma once

#include <optional>
#include <string>

namespace morbane {

// What the summary tells of a run.
struct RunFacts {
  std::string stage;  // the stage line's numbers, "983ｰ6ｰ3" (UTF-8); empty before the stage
  enum class Ending { kSolved, kGivenUp, kStopped, kNewRun, kError } ending = Ending::kStopped;
  int rolls = 0;
  std::optional<int> undos;  // when the game counts them
  std::string start_clock;   // the START line's time, hh:mm:ss; empty before play
  std::string end_clock;     // the time at the end, hh:mm:ss
};

// For example "Stage 983ｰ6ｰ3: solved, 12 rolls, 0:03:25 from START to the end", or
// "No stage played: stopped before play".
std::string SummaryLine(const RunFacts& facts);

// The facts of the run that has just ended, from what the game left; `status` and
// `new_run` say how it ended as the host saw it (a new run asked for with F2 or the page's
// button), `end_seconds_of_day` when.
RunFacts FactsOfRun(int status, bool new_run, double end_seconds_of_day);

}  // namespace morbane
