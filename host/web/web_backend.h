// The game on a web page: the browser backend of the console.
#pragma once

#include <optional>

#include "host/script/quick_start.h"

namespace morbane {

// How the page starts its run, from the page's address.
struct PageStart {
  std::optional<StagePreset> stage;  // ?stage=N-S-D answers the setup dialog of the run
  bool clear_view = false;           // ?view=clear starts in the clear view (F3 switches it)
  bool records = true;               // ?records=off: the records are read and never written
  std::optional<int> ladder_level;   // ?level=L: the stage is N's ladder's, of level L
};

// Runs `game` on the page's canvas until the program ends and returns its exit status. The
// page's script (host/web/page.js) shows the pictures, rings the bell, keeps the records in the
// browser's localStorage and offers a new run; while the game waits, the backend sleeps and hands
// the browser back its thread.
int RunInPage(void (*game)(), const PageStart& start);

}  // namespace morbane
