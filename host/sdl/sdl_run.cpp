// The game in the window: SDL started, the window opened, and the runs of the real-time driver
// on it.
#include <SDL.h>

#include <algorithm>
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
#include "host/keep/records_text.h"
#include "host/keep/run_result.h"
#include "host/script/quick_start.h"
#include "host/script/recorder.h"
#include "host/script/replay.h"
#include "host/script/script_file.h"
#include "host/sdl/sdl_signals.h"
#include "host/sdl/sdl_video.h"
#include "host/sdl/sdl_window.h"
#include "host/sdl/window.h"
#include "host/sdl/window_geometry.h"

namespace morbane {

namespace {

void Say(const std::string& line) {
  if (!line.empty()) std::fprintf(stderr, "morbane: %s\n", line.c_str());
}

// The whole scale of the screen in the window as it is now, with `rows` rows at a scale of one
// (the screen's and the status line's): 0 in full screen, or when it is smaller than the screen.
// The largest kept is 16.
int WindowScaleNow(SDL_Window* window, int rows) {
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) return 0;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return std::clamp(std::min(w / kScreenWidth, h / rows), 0, 16);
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
  start.options.fullscreen = options.fullscreen || start.settings.full_screen;
  if (options.scale == 0 && start.settings.scale > 0) {
    start.options.scale = start.settings.scale;
    start.scale_kept = true;
  }
  return start;
}

int RunInWindow(void (*game)(), const WindowOptions& options) {
  return RunInWindow(game, KeptStart{{}, {}, options, GameLanguage()});
}

int RunInWindow(void (*game)(), const KeptStart& start) {
  NoteStart("run");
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
  WindowOptions opening = options;
  const int rows = kScreenHeight + (options.status_line ? kStatusLineHeight : 0);
  SDL_Rect usable{};
  const bool bounds = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  const int fits = bounds ? StartScale(0, usable.w, usable.h, rows) : 1;
  // A scale kept from a larger display than this one's gives way to the largest that fits.
  if (start.scale_kept && bounds) opening.scale = std::min(opening.scale, fits);
  if (!OpenWindow(opening, video)) return 1;
  // The scale the window opens at out of full screen (and goes back to when it is left).
  const int opened_scale = std::min(opening.scale > 0 ? opening.scale : fits, 16);
  SDL_StartTextInput();
  NoteStart("text-input");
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
  if (options.today) {
    if (const std::optional<DayStage> day = DayStageOf(LocalDate(std::time(nullptr))))
      runs.first_source = &quick_start.emplace(day->preset);
  }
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
  driver.SetPanelNote(
      [&records] { return RecordsPanelLine(records, LocalDate(std::time(nullptr))); });
  // N's ladder keeps its level with the records.
  runs.ladder_level = [&records] { return records.Level(); };
  runs.keep_ladder_level = [&records](int level) {
    std::string error, why;
    if (!records.SetLevel(level, &error, &why)) Say(error);
    Say(why);
  };
  // The stage of the day, found once a day.
  std::optional<DayStage> today;
  driver.SetDayStage([&today]() -> std::optional<DayStage> {
    const std::string date = LocalDate(std::time(nullptr));
    if (!today || today->date != date) today = DayStageOf(date);
    return today;
  });
  // The board size and difficulty of the last stage played, kept with the settings.
  Settings played;
  runs.ended = [&records, &played, &options, &driver](const RunOutcome& outcome,
                                                      const std::optional<ParOfStage>& par) {
    if (outcome.Played) {
      played.board_size = outcome.BoardSize;
      played.difficulty = outcome.Difficulty;
    }
    if (!options.records) return;
    if (const std::optional<StageResult> result =
            ResultOfRun(outcome, par, LocalDate(std::time(nullptr)), driver.Solver().ToGoAsks())) {
      std::string error, why;
      if (!records.Add(*result, &error, &why)) Say(error);
      Say(why);
    }
  };
  NoteStart("game");
  const int status = RunRealTime(screen, driver, game, runs);
  // What the player changed in play is kept for the next start (an option given once is not).
  if (!start.folder.empty()) {
    Settings began = start.settings;
    began.language = start.language;
    began.status_line = options.status_line;
    began.clear_view = options.clear_view;
    began.scale = opened_scale;
    began.full_screen = options.fullscreen;
    Settings ended = played;
    ended.language = GameLanguage();
    ended.status_line = window.StatusShown();
    ended.clear_view = clear_view.On();
    // A size the player gave the window just before the run ended may still wait in the
    // queue (a close right after a resize): taken in first, so that it is the size kept.
    SDL_PumpEvents();
    ended.full_screen = (SDL_GetWindowFlags(video.window) & SDL_WINDOW_FULLSCREEN) != 0;
    ended.scale = ended.full_screen ? 0 : WindowScaleNow(video.window, rows);
    if (played.board_size == 0) {
      ended.board_size = began.board_size;
      ended.difficulty = began.difficulty;
    }
    const Settings kept = KeptAfter(start.settings, began, ended);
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
