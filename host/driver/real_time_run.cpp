// The run loop of the window and the page.
#include "host/driver/real_time_run.h"

#include <optional>
#include <string>

#include "flow/next_stage.h"
#include "flow/run_record.h"
#include "host/base/run.h"
#include "host/base/run_summary.h"
#include "host/script/quick_start.h"

namespace morbane {

int RunRealTime(ScreenModel& screen, RealTimeDriver& driver, void (*game)(),
                const RealTimeRuns& runs) {
  // N on the farewell: the next run starts in play on the next stage, as --stage does.
  std::optional<QuickStartSource> next_stage;
  RunSource* source = runs.first_source;
  for (bool first = true;; first = false) {
    FreshRun();
    screen = ScreenModel{};
    driver.ClearObservers();
    for (RunObserver* observer : runs.observers) driver.AddObserver(observer);
    if (first && runs.first_observer != nullptr) driver.AddObserver(runs.first_observer);
    driver.StartRun(source, !first);
    source = nullptr;
    const int status = RunOnBackend(screen, driver, game);
    const bool new_run = driver.NewRunAsked();
    const RunOutcome outcome = OutcomeOfRun();
    const std::optional<ParOfStage> par = driver.Solver().FinalPar();
    const std::string summary =
        SummaryLine(FactsOfRun(outcome, status, new_run, driver.SummaryClock(), par)) + "\n";
    std::fwrite(summary.data(), 1, summary.size(), runs.summary);
    std::fflush(runs.summary);
    if (runs.ended) runs.ended(outcome, par);
    driver.ClearObservers();
    if (new_run) continue;
    if (!runs.hold_final_screen) return status;
    const bool farewell = status == 0 && outcome.Farewell();
    const FinalChoice choice = driver.HoldFinalScreen(farewell, farewell && outcome.Played);
    if (choice == FinalChoice::kQuit) return status;
    if (choice == FinalChoice::kNextStage) {
      // The clock at the key draws the number, as the dialog's random stage does.
      if (const std::optional<StagePreset> next = NextStageAfter(outcome, driver.GameClock()))
        source = &next_stage.emplace(*next);
    }
  }
}

}  // namespace morbane
