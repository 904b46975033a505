// The game in the window: SDL started, the window opened, and the runs of the real-time driver
// on it.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/screen_model.h"
#include "flow/run_record.h"
#include "flow/texts.h"
#include "host/base/platform.h"
#include "host/driver/clear_view_switch.h"
#include "host/driver/frame_trace.h"
#include "host/driver/real_time.h"
#include "host/driver/real_time_run.h"
#include "host/keep/records.h"
#include "host/script/quick_start.h"
#include "host/script/recorder.h"
#include "host/script/replay.h"
#include "host/script/script_file.h"
#include "host/sdl/sdl_signals.h"
#include "host/sdl/sdl_video.h"
#include "host/sdl/sdl_window.h"
#include "host/sdl/window.h"

namespace morbane {

namespace {

void Say(const std::string& line) {
  if (!line.empty()) std::fprintf(stderr, "morbane: %s\n", line.c_str());
}

// What the records keep of a run that ended on the farewell of a stage.
std::optional<StageResult> ResultOf(const RunOutcome& outcome,
                                    const std::optional<ParOfStage>& par) {
  if (!outcome.Played || !outcome.Farewell()) return std::nullopt;
  StageResult result;
  result.number = outcome.StageNumber;
  result.size = outcome.BoardSize;
  result.difficulty = outcome.Difficulty;
  result.solved = outcome.StageEnding == RunRecord::Ending::kSolved;
  result.given_up = outcome.StageEnding == RunRecord::Ending::kGivenUp;
  result.rolls = outcome.Rolls;
  result.hints = outcome.Hints;
  result.undos = outcome.Undos;
  if (par) {
    result.par = par->rolls;
    result.par_proven = par->proven;
  }
  result.date = LocalDate(std::time(nullptr));
  return result;
}

}  // namespace

KeptStart StartFromKept(const WindowOptions& options, const std::optional<Language>& language) {
  KeptStart start;
  std::string note;
  start.folder = StateFolder();
  start.settings = LoadSettings(start.folder, &note);
  Say(note);
  // What the command line gives wins over what is kept.
  start.options = options;
  start.language = language ? *language : StartLanguage(start.settings, LanguageOfEnvironment());
  if (!options.status_line_given) start.options.status_line = start.settings.status_line;
  start.options.clear_view = options.clear_view || start.settings.clear_view;
  return start;
}

int RunInWindow(void (*game)(), const WindowOptions& options) {
  return RunInWindow(game, KeptStart{{}, {}, options, GameLanguage()});
}

int RunInWindow(void (*game)(), const KeptStart& start) {
  const WindowOptions& options = start.options;
  // The record and the replay are opened before anything starts, so that a file that cannot
  // be had ends the program as a bad option does.
  std::optional<ScriptFile> record;
  std::unique_ptr<ScriptSource> replay;
  std::string error;
  if (!options.record.empty() && !(record = ScriptFile::Create(options.record, &error))) {
    std::fprintf(stderr, "morbane: %s\n", error.c_str());
    return 2;
  }
  if (!options.replay.empty() && !(replay = OpenScriptFile(options.replay, &error))) {
    std::fprintf(stderr, "morbane: %s\n", error.c_str());
    return 2;
  }

  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");     // square pixels, nearest neighbour
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // a puzzle may sit idle for long
  // Drawing in software goes straight into the window's own image, not through a texture of an
  // accelerated renderer: the screen is small and changes seldom, and so the window starts
  // sooner and loads no graphics drivers, which would take tens of megabytes.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  CatchEndingSignals();
  if (!StartVideo()) return 1;
  SdlSession session;
  SignalWaker waker;
  Video video;
  if (!OpenWindow(options, video)) return 1;
  SDL_StartTextInput();
  // Ctrl+C in the console the program was started from is the close button too.
  OnConsoleInterrupt([] {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });

  FrameTrace trace(std::getenv("MORBANE_TRACE_FRAMES"));
  SdlWindow window(video, options.integer, options.status_line, trace);
  ScreenModel screen;
  RealTimeDriver driver(screen, window);
  // The first run may start on a stage, play a script or be recorded; every new run starts
  // from the introduction with everything as fresh as at program start.
  std::optional<QuickStartSource> quick_start;
  std::optional<ReplaySource> replaying;
  std::optional<Recorder> recorder;
  RealTimeRuns runs;
  if (options.stage) runs.first_source = &quick_start.emplace(*options.stage);
  if (replay) runs.first_source = &replaying.emplace(std::move(replay));
  if (record)
    runs.first_observer = &recorder.emplace(*record, [&window] { return window.NowMs(); });
  if (trace.On()) runs.observers.push_back(&trace);
  ClearViewSwitch clear_view(driver, screen, options.clear_view);
  runs.observers.push_back(&clear_view);
  // The records: each stage ended on its farewell, and the player's best for the status line.
  std::string note;
  Records records =
      start.folder.empty()
          ? Records()
          : Records::Load(start.folder, &note,
                          options.records ? Records::Keeping::kWrite : Records::Keeping::kReadOnly);
  Say(note);
  driver.SetBestOf([&records](const PlayReport& report) -> std::optional<int> {
    const StageRecord* stage =
        records.Find(report.stage_number, report.board_size, report.difficulty);
    if (stage == nullptr) return std::nullopt;
    return stage->best_rolls;
  });
  driver.SetPanelNote([&records]() -> KeyPanelLine {
    const Totals all = records.Overall();
    if (all.played == 0) return {};
    const int days = records.Streak(LocalDate(std::time(nullptr)));
    return {"Records",
            std::to_string(all.solved) + " of " + std::to_string(all.played) + " solved, " +
                std::to_string(all.solved_at_par) + " at par; " + std::to_string(days) +
                (days == 1 ? " day" : " days") + " in a row",
            true};
  });
  if (options.records)
    runs.ended = [&records](const RunOutcome& outcome, const std::optional<ParOfStage>& par) {
      if (const std::optional<StageResult> result = ResultOf(outcome, par)) {
        std::string error, why;
        if (!records.Add(*result, &error, &why)) Say(error);
        Say(why);
      }
    };
  const int status = RunRealTime(screen, driver, game, runs);
  // What the player changed in play is kept for the next start (an option given once is not).
  if (!start.folder.empty()) {
    Settings kept = start.settings;
    if (window.StatusShown() != options.status_line) kept.status_line = window.StatusShown();
    if (clear_view.On() != options.clear_view) kept.clear_view = clear_view.On();
    if (GameLanguage() != start.language) kept.language = GameLanguage();
    if (kept != start.settings) {
      std::string error;
      if (!SaveSettings(start.folder, kept, &error)) Say(error);
    }
  }
  // The window goes at once; the sound, the threads and SDL are closed behind it.
  SDL_HideWindow(video.window);
  // A record cut short by a failed write, even its last one, ends the program as an error does.
  return record && !record->Ok() ? 1 : status;
}

}  // namespace morbane
