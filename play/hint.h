// The hint (?): the next roll of a shortest solution shown with the board's own lamps.
//
// Nothing of this shows unless ? is pressed.
#pragma once

#include <string>

namespace morbane {

namespace timing {
// One poll of the hint's wait: 250 polls, about a second.
inline constexpr double kHintPollMs = 4.0;
}  // namespace timing

// ? in cursor mode: the red lamp goes to the stone to roll and the blue lamp of its target lights
// for about a second, then the board is as it was with the cursor on that stone. Counted. Nothing
// is shown when the board already equals the goal or nothing is known. Returns the key that ended
// the wait early ("" when none did), which the turn loop treats as its own.
std::string ShowHint();

}  // namespace morbane
