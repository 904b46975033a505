// The introduction (the maker's logo) and the title screen with how to play.
#pragma once

namespace morbane {

namespace timing {
// The introduction waits 2000 polls for Space: about three seconds.
inline constexpr double kIntroPollMs = 1.5;
// The title's pause counts to 3000: a second and a half.
inline constexpr double kTitleCountMs = 0.5;
}  // namespace timing

void ShowIntroduction();
void ShowTitle();

}  // namespace morbane
