// The one question the game asks the host's solver: the next roll of a shortest solution from
// the position on the board. The solver learns the stage and the position from the play report
// (console/play_report.h), never from the game directly.
//
// The game never waits on the answer's work, which the host does when and where it likes (at
// once, in a fixed budget, or in the idle time of play). A backend without a solver gives none,
// and the game then shows no hint.
#pragma once

#include <optional>

#include "console/play_report.h"

namespace morbane {

class Advisor {
 public:
  virtual ~Advisor() = default;
  // The first roll of the shortest solution from the position last reported (or of the best
  // found where no shorter one is proven); none when the board is complete or nothing is known.
  virtual std::optional<Roll> NextRoll() = 0;
};

}  // namespace morbane
