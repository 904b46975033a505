// The SDL window backend: shows the screen model, reads the keyboard, sleeps, rings the bell.
#include "console/sdl/sdl_backend.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/run.h"
#include "console/screen_model.h"
#include "console/sdl/sdl_bell.h"
#include "console/sdl/sdl_keys.h"

namespace morbane {
namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

// A single wait for events never lasts longer, so that a blocked wait returns regularly.
constexpr int kLongestWaitMs = 100;
// A busy wait that has fallen this far behind its schedule starts a new one instead of
// rushing to catch up.
constexpr Millis kGreatestLag{100.0};
// A busy wait sleeps only once its schedule is this far ahead, since waking up is what costs an
// idle game its processor time. A key or a STOP press ends the sleep at once, and a changed
// screen is still shown at the next refresh.
constexpr double kShortestSleepMs = 10.0;
constexpr auto kPumpInterval = std::chrono::milliseconds(1);
// The final screen stays this long unless a key or the close button ends it sooner.
constexpr auto kFinalScreenHold = std::chrono::seconds(2);

// The window, its renderer and its one texture, released in reverse order.
struct Video {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;

  Video() = default;
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;
  ~Video() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
  }
};

// The largest whole scale at which the window fits on the desktop, at least 1.
int WindowScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  // Leave room for the window's frame and title bar.
  const int scale = std::min((usable.w - 16) / kScreenWidth, (usable.h - 64) / kScreenHeight);
  return std::max(scale, 1);
}

int MillisUntil(Clock::time_point when) {
  const double ms = Millis(when - Clock::now()).count();
  return ms <= 0 ? 0 : static_cast<int>(std::ceil(ms));
}

class SdlBackend final : public Backend {
 public:
  SdlBackend(ScreenModel& screen, Video& video) : screen_(screen), video_(video) {
    UpdateFrameTime();
    Present();
  }

  void GatherInput(InputSink& sink, bool wait) override {
    bool delivered = Drain(sink);
    PresentIfDue();
    if (!wait || delivered) return;
    WaitForEvents(kLongestWaitMs, sink);
    PresentIfDue();
  }

  void SpendTime(double ms, InputSink& sink) override {
    const auto now = Clock::now();
    if (!scheduled_ || now - due_ > kGreatestLag) {
      due_ = now;
      scheduled_ = true;
    }
    due_ += std::chrono::duration_cast<Clock::duration>(Millis(ms));
    Drain(sink);
    PresentIfDue();
    // Sleep in whole milliseconds only while the schedule is well ahead; the rest carries over
    // to the next call, so a long run of short steps takes as long as their sum. A key cuts the
    // sleep short so that the game sees it at once; the schedule makes up for it later.
    bool delivered = false;
    while (!delivered) {
      const double ahead = Millis(due_ - Clock::now()).count();
      if (ahead < kShortestSleepMs) break;
      delivered = WaitForEvents(static_cast<int>(ahead), sink);
      PresentIfDue();
    }
  }

  double SecondsOfDay() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // A leap second counts as the last second of its minute, so the day never reaches 86400.
    const int seconds = local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59);
    return seconds + static_cast<double>(now.tv_nsec) / 1e9;
  }

  void Bell() override { bell_.Ring(); }

  void ProgramEnded(int /*status*/) override {
    Present();
    WriteFinalText();
    if (quit_requests_ > 1) return;  // the player insisted; the window goes at once
    // Keys typed before the final screen appeared do not cut it short.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    const auto until = Clock::now() + kFinalScreenHold;
    while (Clock::now() < until) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, std::clamp(MillisUntil(until), 1, kLongestWaitMs)) != 0) {
        if (event.type == SDL_QUIT) return;
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0) return;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return;
        NoteWindowEvent(event);
      }
      if (redraw_) Present();
    }
  }

 private:
  // Delivers one event; true when a key or a STOP press reached the sink.
  bool Handle(const SDL_Event& event, InputSink& sink) {
    // The close button and SIGINT / SIGTERM are the STOP key (one click of the close button
    // brings a window event and a quit event). A STOP press made while the game waits for a key
    // acts only once the key is typed, so a second request to quit ends the run at once.
    if (event.type == SDL_QUIT && ++quit_requests_ > 1) throw ProgramEnd{0};
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      sink.PressStop();
      return true;
    }
    NoteWindowEvent(event);
    return keys_.Translate(event, sink);
  }

  // Delivers what has arrived. Asking the display server costs time and an idle game polls a
  // thousand times a second, so the server is asked at most once a millisecond; events already
  // fetched are delivered at once.
  bool Drain(InputSink& sink) {
    const auto now = Clock::now();
    if (now - last_pump_ >= kPumpInterval) {
      SDL_PumpEvents();
      last_pump_ = now;
    }
    bool delivered = false;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
      delivered = Handle(event, sink) || delivered;
    return delivered;
  }

  // Sleeps up to `timeout_ms` (at least 1), waking for the first event and delivering it with
  // whatever came along; a changed screen cuts the sleep short at the next refresh. True when
  // a key or a STOP press reached the sink.
  bool WaitForEvents(int timeout_ms, InputSink& sink) {
    if (Dirty()) timeout_ms = std::min(timeout_ms, MillisUntil(NextPresent()));
    SDL_Event event;
    const bool woken = SDL_WaitEventTimeout(&event, std::max(timeout_ms, 1)) != 0;
    last_pump_ = Clock::now();
    if (!woken) return false;
    const bool delivered = Handle(event, sink);
    return Drain(sink) || delivered;
  }

  void NoteWindowEvent(const SDL_Event& event) {
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
      redraw_ = true;
      reupload_ = true;
    }
    if (event.type != SDL_WINDOWEVENT) return;
    switch (event.window.event) {
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        UpdateFrameTime();
        [[fallthrough]];
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESTORED:
        redraw_ = true;
        break;
      default:
        break;
    }
  }

  void UpdateFrameTime() {
    SDL_DisplayMode mode{};
    int hz = 60;
    if (SDL_GetWindowDisplayMode(video_.window, &mode) == 0 && mode.refresh_rate > 0)
      hz = mode.refresh_rate;
    frame_ = std::chrono::duration_cast<Clock::duration>(Millis(1000.0 / hz));
  }

  bool Dirty() const { return reupload_ || redraw_ || screen_.Revision() != shown_revision_; }
  Clock::time_point NextPresent() const { return last_present_ + frame_; }

  // At most one picture a display refresh: a change waits for the next refresh.
  void PresentIfDue() {
    if (Dirty() && Clock::now() >= NextPresent()) Present();
  }

  void Present() {
    // The refreshes are counted from the start of a picture, so that its cost does not slow
    // the pace.
    last_present_ = Clock::now();
    if (reupload_ || screen_.Revision() != shown_revision_) {
      screen_.Compose(pixels_);
      // Compose gives 0xRRGGBB words, which is the texture's own layout.
      SDL_UpdateTexture(video_.texture, nullptr, pixels_.data(),
                        kScreenWidth * static_cast<int>(sizeof(Rgb)));
      shown_revision_ = screen_.Revision();
      reupload_ = false;
    }
    SDL_SetRenderDrawColor(video_.renderer, 0, 0, 0, 255);
    SDL_RenderClear(video_.renderer);
    SDL_RenderCopy(video_.renderer, video_.texture, nullptr, nullptr);
    SDL_RenderPresent(video_.renderer);
    redraw_ = false;
  }

  // The final screen's text goes to standard output as well, without its trailing blank lines.
  void WriteFinalText() {
    std::string text = screen_.TextAsUtf8();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.empty()) return;
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }

  ScreenModel& screen_;
  Video& video_;
  KeyTranslator keys_;
  BellPlayer bell_;
  std::vector<Rgb> pixels_;
  std::uint64_t shown_revision_ = 0;
  bool reupload_ = true;
  bool redraw_ = true;
  Clock::duration frame_{};
  Clock::time_point last_present_{};
  Clock::time_point due_{};
  Clock::time_point last_pump_{};
  bool scheduled_ = false;
  int quit_requests_ = 0;
};

// SDL from SDL_Init to SDL_Quit.
struct SdlSession {
  SdlSession() = default;
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
  ~SdlSession() { SDL_Quit(); }
};

int CannotOpen(const char* what) {
  std::fprintf(stderr, "morbane: cannot open the window: %s: %s\n", what, SDL_GetError());
  return 1;
}

constexpr const char* kNoDisplay =
    "morbane: cannot open the window: no display (DISPLAY is not set)\n";

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Drivers that run without showing anything: the player would face a game that is not there.
bool ShowsNothing(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Starts SDL's video on a driver that shows a window, unless the player chose one with
// SDL_VIDEODRIVER. Prints why not and returns false when there is none.
bool StartVideo() {
  const bool chosen = IsSet("SDL_VIDEODRIVER");
  SDL_version version;
  SDL_GetVersion(&version);
  // A list of drivers to try is understood from SDL 2.0.22 on.
  if (!chosen &&
      SDL_VERSIONNUM(version.major, version.minor, version.patch) >= SDL_VERSIONNUM(2, 0, 22)) {
    // Wayland is left out when it cannot be reached, which also spares the player its
    // complaint about XDG_RUNTIME_DIR.
    const bool wayland = IsSet("WAYLAND_DISPLAY") || IsSet("XDG_RUNTIME_DIR");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
  }
  const char* display = IsSet("DISPLAY") ? std::getenv("DISPLAY") : std::getenv("WAYLAND_DISPLAY");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (chosen || display != nullptr)
      std::fprintf(stderr, "morbane: cannot open the window on display %s: %s\n",
                   display != nullptr ? display : "(none)", SDL_GetError());
    else
      std::fputs(kNoDisplay, stderr);
    return false;
  }
  if (!chosen && ShowsNothing(SDL_GetCurrentVideoDriver())) {
    std::fputs(kNoDisplay, stderr);
    SDL_Quit();
    return false;
  }
  return true;
}

}  // namespace

int RunInWindow(void (*game)()) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");     // square pixels, nearest neighbour
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // a puzzle may sit idle for long
  if (!StartVideo()) return 1;
  SdlSession session;

  Video video;
  const int scale = WindowScale();
  video.window =
      SDL_CreateWindow("MORBANE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
  if (video.window == nullptr) return CannotOpen("no window");
  SDL_SetWindowMinimumSize(video.window, kScreenWidth, kScreenHeight);
  video.renderer = SDL_CreateRenderer(video.window, -1, 0);
  if (video.renderer == nullptr)
    video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_SOFTWARE);
  if (video.renderer == nullptr) return CannotOpen("no renderer");
  // The picture keeps its shape: the largest whole scale that fits, black around it.
  SDL_RenderSetLogicalSize(video.renderer, kScreenWidth, kScreenHeight);
  SDL_RenderSetIntegerScale(video.renderer, SDL_TRUE);
  video.texture = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_RGB888,
                                    SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  if (video.texture == nullptr) return CannotOpen("no texture");
  SDL_StartTextInput();

  ScreenModel screen;
  SdlBackend backend(screen, video);
  return RunOnBackend(screen, backend, game);
}

}  // namespace morbane
