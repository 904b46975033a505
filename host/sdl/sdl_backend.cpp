// The SDL window backend: shows the screen model, reads the keyboard, sleeps, rings the bell.
#include "host/sdl/sdl_backend.h"

#include <SDL.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/screen_model.h"
#include "host/png_writer.h"
#include "host/run.h"
#include "host/screenshot_path.h"
#include "host/sdl/sdl_bell.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/window_geometry.h"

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
constexpr double kShortestSleepMs = 20.0;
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

// The smallest the player may make the window; below the screen's size it is shrunk to fit.
constexpr int kSmallestWidth = kScreenWidth / 4;
constexpr int kSmallestHeight = kScreenHeight / 4;

// The whole scale the window starts at.
int WindowScale(int requested) {
  SDL_Rect usable{};
  if (requested <= 0 && SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return StartScale(requested, usable.w, usable.h);
}

// The trace of keys and pictures asked for by MORBANE_TRACE_FRAMES, for measuring how soon a
// key shows on the screen. Off unless asked for; a trace that cannot be written is left off.
class FrameTrace {
 public:
  FrameTrace() {
    const char* path = std::getenv("MORBANE_TRACE_FRAMES");
    if (path == nullptr || *path == '\0') return;
    file_ = std::fopen(path, "w");
    if (file_ == nullptr)
      std::fprintf(stderr, "morbane: cannot write the frame trace %s: %s\n", path,
                   std::strerror(errno));
  }
  ~FrameTrace() {
    if (file_ != nullptr) std::fclose(file_);
  }
  FrameTrace(const FrameTrace&) = delete;
  FrameTrace& operator=(const FrameTrace&) = delete;

  // The game calls in: every key handed over before this has reached it.
  void CallIn() { keys_seen_ = keys_; }
  void Key() {
    ++keys_;
    Line("key");
  }
  void Frame() { Line("frame", true); }
  // The display refresh that the pictures are paced by.
  void Refresh(std::chrono::microseconds period) {
    if (file_ != nullptr)
      std::fprintf(file_, "refresh %lld\n", static_cast<long long>(period.count()));
  }

 private:
  void Line(const char* what, bool with_keys = false) {
    if (file_ == nullptr) return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    if (with_keys)
      std::fprintf(file_, "%s %lld %lld\n", what, us, keys_seen_);
    else
      std::fprintf(file_, "%s %lld\n", what, us);
  }

  std::FILE* file_ = nullptr;
  long long keys_ = 0;
  long long keys_seen_ = 0;
};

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
    trace_.CallIn();
    bool delivered = Drain(sink);
    PresentIfDue();
    if (!wait || delivered) return;
    WaitForEvents(kLongestWaitMs, sink);
    PresentIfDue();
  }

  void SpendTime(double ms, InputSink& sink) override {
    trace_.CallIn();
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
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return;
        // The window's own keys still work on the final screen; a modifier alone, which may be
        // the start of one of them, does not end it.
        if (event.type == SDL_KEYDOWN && !WindowKeyDown(event.key) &&
            PressOf(event.key).place != KeyPlace::kModifier && event.key.repeat == 0)
          return;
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
    if (event.type == SDL_QUIT && ++quit_requests_ > 1) throw RunCut{0, ""};
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      sink.PressStop();
      return true;
    }
    NoteWindowEvent(event);
    KeyMeaning meaning;
    if (event.type == SDL_KEYDOWN) {
      if (WindowKeyDown(event.key)) return false;
      meaning = keys_.Press(PressOf(event.key));
    } else if (event.type == SDL_TEXTINPUT) {
      meaning = keys_.Typed(event.text.text);
    } else {
      keys_.Other();
      return false;
    }
    if (meaning.stop) sink.PressStop();
    for (std::string& character : meaning.characters) sink.PushKey(std::move(character));
    const bool delivered = meaning.stop || !meaning.characters.empty();
    if (delivered) trace_.Key();
    return delivered;
  }

  // Carries out a key of the window itself; true when `key` is one, which the game never sees.
  bool WindowKeyDown(const SDL_KeyboardEvent& key) {
    const HostKey what = keys_.Press(PressOf(key)).host;
    if (what == HostKey::kNone) return false;
    if (key.repeat != 0) return true;  // a key held down acts once
    if (what == HostKey::kFullScreen) ToggleFullScreen();
    if (what == HostKey::kSaveScreen) SaveScreen();
    return true;
  }

  // Desktop full screen, so that the display's mode stays as it is; SDL gives the window back
  // its size when full screen is left. The mouse pointer has nothing to do in the game.
  void ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(video_.window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(video_.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      std::fprintf(stderr, "morbane: cannot %s full screen: %s\n", full ? "leave" : "enter",
                   SDL_GetError());
      return;
    }
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    redraw_ = true;
  }

  // The screen as the player sees it, at its own 640 x 400, into the pictures folder under a
  // name with the time; standard error says where.
  void SaveScreen() {
    namespace fs = std::filesystem;
    std::vector<Rgb> picture;
    screen_.Compose(picture);
    const fs::path folder = PicturesFolder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    for (int attempt = 1; attempt <= 100; ++attempt) {
      const fs::path path = folder / ScreenshotName(local, attempt);
      // The name is claimed before it is written, so that neither a file already there nor one
      // that a link there points to is written over.
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) {
        std::fprintf(stderr, "morbane: cannot save the screen as %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return;
      }
      close(fd);
      std::string error;
      if (!WritePng(path.string(), picture, kScreenWidth, kScreenHeight, &error)) {
        std::error_code ignored;
        fs::remove(path, ignored);
        std::fprintf(stderr, "morbane: cannot save the screen: %s\n", error.c_str());
        return;
      }
      std::fprintf(stderr, "morbane: the screen is saved in %s\n", path.c_str());
      return;
    }
    std::fprintf(stderr, "morbane: cannot save the screen: no free name in %s\n", folder.c_str());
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
    trace_.Refresh(std::chrono::duration_cast<std::chrono::microseconds>(frame_));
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
    const bool changed = reupload_ || screen_.Revision() != shown_revision_;
    if (changed) {
      screen_.Compose(pixels_);
      // Compose gives 0xRRGGBB words, which is the texture's own layout.
      SDL_UpdateTexture(video_.texture, nullptr, pixels_.data(),
                        kScreenWidth * static_cast<int>(sizeof(Rgb)));
      shown_revision_ = screen_.Revision();
      reupload_ = false;
    }
    // Black around the screen, which sits at the largest whole scale that fits.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(video_.renderer, &w, &h);
    const PictureRect place = PlacePicture(w, h);
    const SDL_Rect target{place.x, place.y, place.w, place.h};
    SDL_SetRenderDrawColor(video_.renderer, 0, 0, 0, 255);
    SDL_RenderClear(video_.renderer);
    SDL_RenderCopy(video_.renderer, video_.texture, nullptr, &target);
    SDL_RenderPresent(video_.renderer);
    redraw_ = false;
    if (changed) trace_.Frame();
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
  KeyTable keys_;
  FrameTrace trace_;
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

int RunInWindow(void (*game)(), const WindowOptions& options) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");     // square pixels, nearest neighbour
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // a puzzle may sit idle for long
  // The software renderer draws straight into the window's own image, not through a texture of
  // an accelerated renderer: the screen is small and changes seldom, and so the window starts
  // sooner and loads no graphics drivers, which would take tens of megabytes.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!StartVideo()) return 1;
  SdlSession session;

  Video video;
  const int scale = WindowScale(options.scale);
  const Uint32 flags = SDL_WINDOW_RESIZABLE |
                       (options.fullscreen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : Uint32{0});
  video.window = SDL_CreateWindow("MORBANE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  kScreenWidth * scale, kScreenHeight * scale, flags);
  if (video.window == nullptr) return CannotOpen("no window");
  SDL_SetWindowMinimumSize(video.window, kSmallestWidth, kSmallestHeight);
  if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  // Software unless the player chose a renderer with SDL_RENDER_DRIVER; any renderer at all if
  // that fails.
  if (!IsSet("SDL_RENDER_DRIVER"))
    video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_SOFTWARE);
  if (video.renderer == nullptr) video.renderer = SDL_CreateRenderer(video.window, -1, 0);
  if (video.renderer == nullptr) return CannotOpen("no renderer");
  video.texture = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_RGB888,
                                    SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  if (video.texture == nullptr) return CannotOpen("no texture");
  SDL_StartTextInput();

  ScreenModel screen;
  SdlBackend backend(screen, video);
  return RunOnBackend(screen, backend, game);
}

}  // namespace morbane
