// The game in a window: SDL as a platform of the real-time driver.
#pragma once

#include "host/cli/options.h"

namespace morbane {

// Opens the MORBANE window, runs `game` in it until the program ends, closes the window and
// returns the exit status. When no window can be opened (no display, say) it prints one line
// naming the problem on standard error and returns 1. A script to record or replay that cannot
// be had ends it with status 2 before anything starts.
//
// With MORBANE_TRACE_FRAMES=FILE in the environment, FILE receives a line for every key that
// reaches the game ("key TIME") and for every changed picture shown ("frame TIME KEYS", KEYS
// being how many keys the game had been handed before it drew the picture); TIME is in
// microseconds of the real-time clock; "refresh PERIOD" gives the display refresh in
// microseconds, which pictures are paced by. The figures of tools/bench-latency come from it.
int RunInWindow(void (*game)(), const WindowOptions& options);

}  // namespace morbane
