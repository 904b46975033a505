// The window's title (and the page's panel) while a stage is played: the stage, the rolls and
// the par, from the play report.
#pragma once

#include <optional>
#include <string>

#include "console/play_report.h"
#include "solver/stage_solver.h"

namespace morbane {

// "Stage 983ｰ6ｰ3: 4 rolls (par 6)" from the start of play on, the finishing roll counted; none
// before the START line.
// A hint that was not a proven shortest solution's roll says so after it: "... (par ≤ 11) -
// hint: best known, not proven".
std::optional<std::string> PlayStatus(const PlayReport& report,
                                      const std::optional<ParOfStage>& par,
                                      HintNote note = HintNote::kNone);
// The same as the window's title: "MORBANE - Stage 983ｰ6ｰ3: 4 rolls (par 6)".
std::optional<std::string> PlayTitle(const PlayReport& report, const std::optional<ParOfStage>& par,
                                     HintNote note = HintNote::kNone);

}  // namespace morbane
