// The game on a web page: the browser backend of the console.
#pragma once

namespace morbane {

// Runs `game` on the page's canvas until the program ends and returns its exit status. The
// page's script (host/web/page.js) shows the pictures, rings the bell and offers a new run; while
// the game waits, the backend sleeps and hands the browser back its thread.
int RunInPage(void (*game)());

}  // namespace morbane
