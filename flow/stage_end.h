// The ways out of play: completion, give-up with the replay, and the farewell.
#pragma once

namespace morbane {

namespace timing {
// One poll of the completion flash: 20 polls a step, 13 steps a sweep, about a second a sweep.
inline constexpr double kFlashPollMs = 4.0;
}  // namespace timing

[[noreturn]] void GiveUp();
[[noreturn]] void StageEnd();
[[noreturn]] void Farewell();

}  // namespace morbane
