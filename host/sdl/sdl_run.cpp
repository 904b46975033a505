// The game in the window: SDL started, the window opened, and the runs of the real-time driver
// on it.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/screen_model.h"
#include "host/driver/clear_view_switch.h"
#include "host/driver/frame_trace.h"
#include "host/script/quick_start.h"
#include "host/driver/real_time.h"
#include "host/driver/real_time_run.h"
#include "host/script/recorder.h"
#include "host/script/replay.h"
#include "host/base/platform.h"
#include "host/script/script_file.h"
#include "host/sdl/sdl_signals.h"
#include "host/sdl/sdl_video.h"
#include "host/sdl/sdl_window.h"
#include "host/sdl/window.h"

namespace morbane {

int RunInWindow(void (*game)(), const WindowOptions& options) {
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
  SdlWindow window(video, options.integer, trace);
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
  const int status = RunRealTime(screen, driver, game, runs);
  // The window goes at once; the sound, the threads and SDL are closed behind it.
  SDL_HideWindow(video.window);
  return status;
}

}  // namespace morbane
