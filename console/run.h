// Running the game on a backend, and how the run ends.
#pragma once

#include "console/backend.h"
#include "console/screen_model.h"

namespace morbane {

// Makes the run's console over `screen` and `backend`, runs `game` until the program ends and
// returns its exit status: the status of EndProgram (0), or 1 after an error of the platform,
// whose message goes to standard error. The backend is told how the program ended.
int RunOnBackend(ScreenModel& screen, Backend& backend, void (*game)());

}  // namespace morbane
