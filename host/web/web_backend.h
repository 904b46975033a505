// The game on a web page: the browser backend of the console.
#pragma once

#include <optional>

#include "host/script/quick_start.h"

namespace morbane {

// Runs `game` on the page's canvas until the program ends and returns its exit status. The
// page's script (host/web/page.js) shows the pictures, rings the bell and offers a new run; while
// the game waits, the backend sleeps and hands the browser back its thread.
// `stage`, from the page's address (?stage=N-S-D), answers the setup dialog of the run;
// `clear_view` (?view=clear) starts in the clear view, which F3 and the page's button switch.
int RunInPage(void (*game)(), const std::optional<StagePreset>& stage = std::nullopt,
              bool clear_view = false);

}  // namespace morbane
