// The runs of a platform that keeps real time: each run fresh, its summary line, its final
// screen, and a new run whenever the player asks for one.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "console/screen_model.h"
#include "flow/run_record.h"
#include "host/base/run_parts.h"
#include "host/driver/real_time.h"
#include "solver/stage_solver.h"

namespace morbane {

struct RealTimeRuns {
  RunSource* first_source = nullptr;      // the first run's keys: a quick start or a replay
  RunObserver* first_observer = nullptr;  // the first run's recorder
  std::vector<RunObserver*> observers;    // every run's (the frame trace, the page's status)
  bool hold_final_screen = true;          // the window holds it and may start again; the page
                                          // leaves its last picture as it is
  std::FILE* summary = stdout;            // where each run's summary line goes
  // Hears of each run that has ended, with the par the solver knows (the records keep it).
  std::function<void(const RunOutcome& outcome, const std::optional<ParOfStage>& par)> ended;
  // N's ladder (host/comforts/ladder.h): the level kept, and where a new one is kept. Without
  // them N plays the next stage of the same board size and difficulty.
  std::function<int()> ladder_level;
  std::function<void(int level)> keep_ladder_level;
  // The first run's stage is the ladder's, of this level (the page's, loaded again by N).
  std::optional<int> first_ladder_level;
};

// Runs `game` on `driver` over `screen` until the program ends, and returns its exit status.
// Every run starts as fresh as at the program's start (FreshRun, a fresh screen model and
// console); the summary of each goes to `runs.summary`; the final screen follows the last.
int RunRealTime(ScreenModel& screen, RealTimeDriver& driver, void (*game)(),
                const RealTimeRuns& runs);

}  // namespace morbane
