// The run loop of the window and the page.
#include "host/driver/real_time_run.h"

#include <optional>
#include <string>
#include <utility>

#include "flow/next_stage.h"
#include "flow/run_record.h"
#include "host/base/run.h"
#include "host/base/run_summary.h"
#include "host/comforts/ladder.h"
#include "host/script/quick_start.h"

namespace morbane {

int RunRealTime(ScreenModel& screen, RealTimeDriver& driver, void (*game)(),
                const RealTimeRuns& runs) {
  // N on the farewell: the next run starts in play on the next stage, as --stage does.
  std::optional<QuickStartSource> next_stage;
  RunSource* source = runs.first_source;
  // The ladder's level of the run's stage, for a stage N's ladder chose.
  std::optional<int> ladder_level = runs.first_ladder_level;
  for (bool first = true;; first = false) {
    driver.SetLadderLevel(ladder_level);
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
    RunFacts facts = FactsOfRun(outcome, status, new_run, driver.SummaryClock(), par);
    facts.to_go_asks = driver.Solver().ToGoAsks();  // F5, counted apart from the hints
    const std::string summary = SummaryLine(facts) + "\n";
    std::fwrite(summary.data(), 1, summary.size(), runs.summary);
    std::fflush(runs.summary);
    if (runs.ended) runs.ended(outcome, par);
    driver.ClearObservers();
    if (new_run) {
      // A new run starts from the introduction: its stage is the dialog's, off the ladder.
      ladder_level.reset();
      continue;
    }
    if (!runs.hold_final_screen) return status;
    const bool farewell = status == 0 && outcome.Farewell();
    const FinalChoice choice = driver.HoldFinalScreen(farewell, farewell && outcome.Played);
    if (choice == FinalChoice::kQuit) return status;
    const std::optional<int> played_level = std::exchange(ladder_level, std::nullopt);
    if (choice == FinalChoice::kNextStage && runs.ladder_level) {
      // A stage of the ladder solved near its par goes a level up; any other stays where it is.
      int level = runs.ladder_level();
      if (played_level) {
        level = LevelAfter(level, outcome, par ? std::optional<int>(par->rolls) : std::nullopt);
        if (runs.keep_ladder_level) runs.keep_ladder_level(level);
      }
      const LadderStage next = NextLadderStage(level, driver.GameClock(), outcome.StageNumber);
      source = &next_stage.emplace(next.preset);
      ladder_level = LevelOf(level).level;
    } else if (choice == FinalChoice::kNextStage) {
      // The clock at the key draws the number, as the dialog's random stage does.
      if (const std::optional<StagePreset> next = NextStageAfter(outcome, driver.GameClock()))
        source = &next_stage.emplace(*next);
    } else if (choice == FinalChoice::kTodayStage) {
      if (const std::optional<DayStage> today = driver.TodayStage())
        source = &next_stage.emplace(today->preset);
    }
  }
}

}  // namespace morbane
