// The real-time cost of the game's busy waits, in one place.
//
// The game times its pauses by counting keyboard polls and steps, as it did on the original
// machine. Each counted step here costs a fixed time, both in the window (which sleeps, so an
// idle game uses almost no processor) and in the headless driver (which advances its clock).
#pragma once

namespace morbane::timing {

// One keyboard poll that finds no key: play, the confirmations, the give-up replay.
inline constexpr double kEmptyPollMs = 1.0;
// One poll of the introduction's wait: 2000 polls make about three seconds.
inline constexpr double kIntroPollMs = 1.5;
// One count of the title's pause: 3000 counts make a second and a half.
inline constexpr double kTitleCountMs = 0.5;
// One poll of the completion flash: 20 polls a step, 13 steps a sweep, about a second a sweep.
inline constexpr double kFlashPollMs = 4.0;

}  // namespace morbane::timing
