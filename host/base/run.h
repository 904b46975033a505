// Running the game on a backend, and how the run ends.
#pragma once

#include <iosfwd>

#include "console/backend.h"
#include "console/screen_model.h"

namespace morbane {

// Thrown by a backend, from where a RunCut may be, when the player asks for a new run (F2, the
// page's New run button): the run ends there, and the host starts the next one.
struct NewRunAsked : RunCut {
  NewRunAsked() : RunCut{0, ""} {}
};

// Makes the run's console over `screen` and `backend`, runs `game` until the program ends and
// returns its exit status: 0 after EndProgram, the status of a RunCut the backend threw, or 1
// after an error of the platform. A RunCut's message and a platform error go to `errors`, one
// line each. Whichever way the run ends, the backend's ProgramEnded is called with the status.
int RunOnBackend(ScreenModel& screen, Backend& backend, void (*game)());
int RunOnBackend(ScreenModel& screen, Backend& backend, void (*game)(), std::ostream& errors);

}  // namespace morbane
