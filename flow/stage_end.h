// The ways out of play: completion, give-up with the replay, and the farewell.
#pragma once

namespace morbane {

[[noreturn]] void GiveUp();
[[noreturn]] void StageEnd();
[[noreturn]] void Farewell();

}  // namespace morbane
