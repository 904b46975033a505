// The summary line of a run.
#include "host/base/run_summary.h"

#include <cstdio>

#include "console/console.h"
#include "console/number_format.h"
#include "console/sjis.h"

namespace morbane {
namespace {

// Turns the outcome of a run into plain facts, and those facts into one line of text. FactsOfRun
// picks the ending and formats the end clock; SummaryLine then reads both clocks back from their
// text to get the time taken. An empty start clock stands for a run that ended before play, and
// the line then gives only the ending.
int SecondsOf(const std::string& clock) {
  int h = 0, m = 0, s = 0;
  // Text that does not yield three numbers counts as 0, midnight; "01:02:03" gives 3723.
  if (std::sscanf(clock.c_str(), "%d:%d:%d", &h, &m, &s) != 3) return 0;
  return h * 3600 + m * 60 + s;
}

std::string Count(int n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

const char* EndingText(RunFacts::Ending ending) {
  switch (ending) {
    case RunFacts::Ending::kSolved:
      return "solved";
    case RunFacts::Ending::kGivenUp:
      return "given up";
    case RunFacts::Ending::kStopped:
      return "stopped";
    case RunFacts::Ending::kNewRun:
      return "left for a new run";
    case RunFacts::Ending::kError:
      return "ended by an error";
  }
  return "";
}

}  // namespace

std::string StageLabelOf(float stage_number, int board_size, float difficulty) {
  const std::string stage = Utf8FromSjis(
      FormatFields(Sjis("#####ｰ#ｰ#"), {stage_number, static_cast<float>(board_size), difficulty}));
  // The dashes of the format ensure that something other than a space is found here.
  return stage.substr(stage.find_first_not_of(' '));
}

std::string SummaryLine(const RunFacts& facts) {
  if (facts.start_clock.empty())
    return std::string("No stage played: ") + EndingText(facts.ending) + " before play";
  std::string line =
      "Stage " + facts.stage + ": " + EndingText(facts.ending) + ", " + Count(facts.rolls, "roll");
  line += ParText(facts.par);
  // An absent count is left out, while a present zero still shows, as "0 undos".
  if (facts.undos) line += ", " + Count(*facts.undos, "undo");
  if (facts.hints) line += ", " + Count(*facts.hints, "hint");
  if (facts.to_go_asks > 0) line += ", " + Count(facts.to_go_asks, "to-go count");
  // A run that goes past midnight is still counted forwards.
  const int took =
      ((SecondsOf(facts.end_clock) - SecondsOf(facts.start_clock)) % 86400 + 86400) % 86400;
  char time[32];
  // From 23:59:50 to 00:00:10 the difference is -86380, which the remainders turn into 20, shown
  // as 0:00:20.
  std::snprintf(time, sizeof time, "%d:%02d:%02d", took / 3600, took / 60 % 60, took % 60);
  return line + ", " + time + " from START to the end";
}

RunFacts FactsOfRun(const RunOutcome& outcome, int status, bool new_run, double end_seconds_of_day,
                    std::optional<ParOfStage> par) {
  RunFacts facts;
  if (outcome.Played) {
    facts.stage = StageLabelOf(outcome.StageNumber, outcome.BoardSize, outcome.Difficulty);
    facts.par = par;
  }
  using Ending = RunRecord::Ending;
  // The order decides: a new run outranks an error status, and both outrank a stage already solved
  // or given up.
  if (status != 0 && !new_run)
    facts.ending = RunFacts::Ending::kError;
  else if (new_run)
    facts.ending = RunFacts::Ending::kNewRun;
  else if (outcome.StageEnding == Ending::kSolved)
    facts.ending = RunFacts::Ending::kSolved;
  else if (outcome.StageEnding == Ending::kGivenUp)
    facts.ending = RunFacts::Ending::kGivenUp;
  else
    facts.ending = RunFacts::Ending::kStopped;
  facts.rolls = outcome.Rolls;
  facts.undos = outcome.Undos;
  facts.hints = outcome.Hints;
  facts.start_clock = outcome.StartClock;
  facts.end_clock = FormatClock(end_seconds_of_day);
  return facts;
}

}  // namespace morbane
