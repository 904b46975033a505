// The introduction (the maker's logo) and the title screen with how to play.
#pragma once

namespace morbane {

void ShowIntroduction();
void ShowTitle();

}  // namespace morbane
