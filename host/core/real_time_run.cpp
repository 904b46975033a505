// The run loop of the window and the page.
#include "host/core/real_time_run.h"

#include <string>

#include "flow/run_record.h"
#include "host/core/run_summary.h"
#include "host/run.h"

namespace morbane {

int RunRealTime(ScreenModel& screen, RealTimeDriver& driver, void (*game)(),
                const RealTimeRuns& runs) {
  for (bool first = true;; first = false) {
    FreshRun();
    // Assigned in place, because observers such as the clear view keep a reference to this one
    // screen model across runs.
    screen = ScreenModel{};
    driver.ClearObservers();
    for (RunObserver* observer : runs.observers) driver.AddObserver(observer);
    // The first observer and the first source serve the opening run alone; a run started later
    // gets neither.
    if (first && runs.first_observer != nullptr) driver.AddObserver(runs.first_observer);
    driver.StartRun(first ? runs.first_source : nullptr, !first);
    const int status = RunOnBackend(screen, driver, game);
    const bool new_run = driver.NewRunAsked();
    const RunOutcome outcome = OutcomeOfRun();
    const std::string summary =
        SummaryLine(FactsOfRun(outcome, status, new_run, driver.SummaryClock(),
                               driver.Solver().FinalPar())) +
        "\n";
    std::fwrite(summary.data(), 1, summary.size(), runs.summary);
    // Flushed now, so that the line is out before the final screen is held.
    std::fflush(runs.summary);
    driver.ClearObservers();
    if (new_run) continue;
    if (!runs.hold_final_screen) return status;
    // Any choice but quitting goes round the loop into another run, so the status returned is that
    // of the last run.
    if (driver.HoldFinalScreen(status == 0 && outcome.Farewell()) == FinalChoice::kQuit)
      return status;
  }
}

}  // namespace morbane
