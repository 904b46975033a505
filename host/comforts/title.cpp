// The title while a stage is played.
#include "host/comforts/title.h"

#include "host/base/run_summary.h"

namespace morbane {

// Builds the one-line text for a stage in play from the play report, the par and the hint's note;
// PlayTitle only puts a prefix on what PlayStatus returns, so both give nothing in the same cases.
std::optional<std::string> PlayStatus(const PlayReport& report,
                                      const std::optional<ParOfStage>& par, HintNote note) {
  if (!report.started || report.board_size == 0) return std::nullopt;
  const char* hint = note == HintNote::kBestKnown  ? " - hint: best known, not proven"
                     : note == HintNote::kThinking ? " - hint: thinking…"
                                                   : "";
  // Only a count of exactly 1 reads "roll"; 0 reads "rolls". The hint's note is added only while
  // play has no ending.
  return "Stage " + StageLabelOf(report.stage_number, report.board_size, report.difficulty) + ": " +
         std::to_string(report.rolls) + (report.rolls == 1 ? " roll" : " rolls") + ParText(par) +
         (report.ending == PlayEnding::kNone ? hint : "");
}

std::optional<std::string> PlayTitle(const PlayReport& report, const std::optional<ParOfStage>& par,
                                     HintNote note) {
  const std::optional<std::string> status = PlayStatus(report, par, note);
  if (!status) return std::nullopt;
  return "MORBANE - " + *status;
}

}  // namespace morbane
