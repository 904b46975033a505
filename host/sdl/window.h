// The game in a window: SDL as a platform of the real-time driver.
#pragma once

#include <optional>
#include <string>

#include "flow/texts.h"
#include "host/cli/options.h"
#include "host/keep/settings.h"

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

// What a window starts with: the options, with what the state folder keeps (host/keep) where the
// command line gives nothing, and the language.
struct KeptStart {
  std::string folder;  // the state folder; "": nothing is kept
  Settings settings;   // as kept there
  WindowOptions options;
  Language language = Language::kJapanese;
  bool scale_kept = false;  // the scale is the one kept, not the command line's
};
// The start of a window for `options` and the language the command line gave, if any: the
// settings kept (the language, the clear view, the status line, the scale, full screen) win
// over the defaults, the command line over both; the first start follows the environment's
// language (LANG).
KeptStart StartFromKept(const WindowOptions& options, const std::optional<Language>& language);
// The same as RunInWindow, from `start`; the language must be set already (SetLanguage). What
// the player changes in play (F3, F4, F9, F11, the window's size, the last board size and
// difficulty played) is kept for the next start.
int RunInWindow(void (*game)(), const KeptStart& start);

}  // namespace morbane
