// Running the game on a backend: the run's console, and the ways the run ends.
#include "host/base/run.h"

#include <iostream>

#include "console/console.h"

namespace morbane {
namespace {

// The run's console is only reachable while the run lasts, however it unwinds.
class ConsoleScope {
 public:
  explicit ConsoleScope(Console& console) { SetConsole(&console); }
  ~ConsoleScope() { SetConsole(nullptr); }
  ConsoleScope(const ConsoleScope&) = delete;
  ConsoleScope& operator=(const ConsoleScope&) = delete;
};

}  // namespace

int RunOnBackend(ScreenModel& screen, Backend& backend, void (*game)()) {
  return RunOnBackend(screen, backend, game, std::cerr);
}

int RunOnBackend(ScreenModel& screen, Backend& backend, void (*game)(), std::ostream& errors) {
  Console console(screen, backend);
  int status = 0;
  {
    ConsoleScope scope(console);
    try {
      game();
    } catch (const ProgramEnd& end) {
      status = end.status;
    } catch (const RunCut& cut) {
      status = cut.status;
      if (!cut.message.empty()) errors << "morbane: " << cut.message << '\n';
    } catch (const PlatformError& error) {
      errors << "morbane: " << error.what() << '\n';
      status = 1;
    }
  }
  backend.ProgramEnded(status);
  return status;
}

}  // namespace morbane
