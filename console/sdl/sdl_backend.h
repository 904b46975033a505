// The game in a window: the SDL backend of the console.
#pragma once

namespace morbane {

// Opens the MORBANE window, runs `game` in it until the program ends, closes the window and
// returns the exit status. When no window can be opened (no display, say) it prints one line
// naming the problem on standard error and returns 1.
int RunInWindow(void (*game)());

}  // namespace morbane
