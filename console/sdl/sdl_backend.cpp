// The SDL window backend: shows the screen model, reads the keyboard, sleeps, rings the bell.
#include "console/sdl/sdl_backend.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/backend.h"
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
    int timeout = kLongestWaitMs;
    if (Dirty()) timeout = std::clamp(MillisUntil(NextPresent()), 1, timeout);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout) != 0) {
      Handle(event, sink);
      Drain(sink);
    }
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
    // Sleep in whole milliseconds only while the schedule is ahead; the fraction carries over
    // to the next call, so a long run of short steps takes as long as their sum.
    while (true) {
      const double ahead = Millis(due_ - Clock::now()).count();
      if (ahead < 1.0) break;
      int timeout = static_cast<int>(ahead);
      if (Dirty()) timeout = std::clamp(MillisUntil(NextPresent()), 1, timeout);
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, timeout) != 0) {
        Handle(event, sink);
        Drain(sink);
      }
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
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      sink.PressStop();  // the close button and SIGINT / SIGTERM are the STOP key
      return true;
    }
    NoteWindowEvent(event);
    return keys_.Translate(event, sink);
  }

  bool Drain(InputSink& sink) {
    bool delivered = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) delivered = Handle(event, sink) || delivered;
    return delivered;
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
    last_present_ = Clock::now();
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
  bool scheduled_ = false;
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

}  // namespace

int RunInWindow(void (*game)()) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");     // square pixels, nearest neighbour
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // a puzzle may sit idle for long
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return CannotOpen("no video");
  SdlSession session;
  // Without sound the bell is silent; that is no reason to stop.
  SDL_InitSubSystem(SDL_INIT_AUDIO);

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
