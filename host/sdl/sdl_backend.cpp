// The SDL window backend: shows the screen model, reads the keyboard, sleeps, rings the bell.
#include "host/sdl/sdl_backend.h"

#include <SDL.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/screen_model.h"
#include "flow/run_record.h"
#include "host/core/escape.h"
#include "host/core/icon.h"
#include "host/core/pacer.h"
#include "host/core/present.h"
#include "host/core/quick_start.h"
#include "host/core/recorder.h"
#include "host/core/replay.h"
#include "host/core/run_summary.h"
#include "host/headless/headless_backend.h"
#include "host/platform.h"
#include "host/png_writer.h"
#include "host/run.h"
#include "host/safe_file.h"
#include "host/screenshot_path.h"
#include "host/sdl/sdl_bell.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/sharp_picture.h"
#include "host/sdl/window_geometry.h"
#include "puzzle/board.h"

namespace morbane {
namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

// The final screen's wait for a key wakes this often to show what the window needs.
constexpr int kLongestWaitMs = 100;
// A busy wait sleeps at least a display refresh at a time, and never less than this (see Pacer):
// waking up is what costs a waiting game its processor time, and a counted pause ends within
// half of a sleep of its length. A key or a STOP press ends a sleep at once, and a changed
// screen is still shown at the next refresh.
constexpr double kShortestSleepMs = 10.0;
constexpr auto kPumpInterval = std::chrono::milliseconds(1);
// The final screen stays this long unless a key or the close button ends it sooner.
constexpr auto kFinalScreenHold = std::chrono::seconds(2);
// A signal to end lets the game's forced quit run this long before the run is cut short.
constexpr auto kEndingGrace = std::chrono::milliseconds(500);

// The signal that asked the program to end (SIGTERM from `kill`, `timeout` or a shutdown, SIGHUP
// when the session ends), or 0. Unlike SIGINT, which SDL turns into a quit request (the STOP
// key), these end the program within a second at any screen (SdlBackend::NoteEnding).
volatile std::sig_atomic_t ending_signal = 0;

bool EndingAsked() {
  return ending_signal != 0;
}

// The event that wakes the window's wait when such a signal comes (the bell sends it too).
constexpr Uint32 kWakeEvent = SDL_USEREVENT;

#ifndef _WIN32
// The signal handler writes a byte here, which is all it may safely do; SignalWaker reads it.
int wake_pipe[2] = {-1, -1};

extern "C" void NoteEndingSignal(int signal) {
  ending_signal = signal;
  if (wake_pipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
  }
}
#endif

// Before SDL starts, which then leaves these signals to us. (Windows has neither.)
void CatchEndingSignals() {
#ifndef _WIN32
  if (pipe2(wake_pipe, O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = NoteEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
#endif
}

// While SDL runs, a thread that turns the signal's byte into an event, since a wait for events
// that lasts until the next one is not cut short by a signal.
class SignalWaker {
 public:
  SignalWaker() {
#ifndef _WIN32
    if (wake_pipe[0] < 0) return;
    thread_ = std::thread([this] {
      char byte;
      while (read(wake_pipe[0], &byte, 1) < 0 && errno == EINTR) {
      }
      if (closing_) return;
      SDL_Event wake{};
      wake.type = kWakeEvent;
      SDL_PushEvent(&wake);
    });
#endif
  }
  ~SignalWaker() {
#ifndef _WIN32
    if (!thread_.joinable()) return;
    closing_ = true;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
    thread_.join();
#endif
  }
  SignalWaker(const SignalWaker&) = delete;
  SignalWaker& operator=(const SignalWaker&) = delete;

 private:
  std::atomic<bool> closing_{false};
  std::thread thread_;
};
// The window's title, and on the farewell screen, which stays.
constexpr const char* kTitle = "MORBANE";
constexpr const char* kFarewellTitle = "MORBANE - F2: a new run; ESC or close: quit";

// The window and what draws into it, released in reverse order: either an accelerated renderer
// with its one texture, or (drawing in software) the window's own image, into which the
// screen's picture, `frame`, is copied and scaled.
struct Video {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Surface* frame = nullptr;

  Video() = default;
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;
  ~Video() {
    if (frame != nullptr) SDL_FreeSurface(frame);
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
    file_ = OpenFile(path, "w");
    if (file_ == nullptr)
      std::fprintf(stderr, "morbane: cannot write the frame trace %s: %s\n", Escaped(path).c_str(),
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

// Milliseconds on the steady clock, for the pacer and the cadence.
double NowMs() {
  return Millis(Clock::now().time_since_epoch()).count();
}

// A wait of `ms` as SDL takes it: whole milliseconds, at least 1, rounded up.
int WaitMs(double ms) {
  return static_cast<int>(std::clamp(std::ceil(ms), 1.0, 86400e3));
}

// Waits for events forever.
constexpr int kForever = -1;

class SdlBackend final : public Backend {
 public:
  SdlBackend(ScreenModel& screen, Video& video, bool whole_scales_only)
      : screen_(screen),
        video_(video),
        picture_(whole_scales_only),
        pixels_(kScreenWidth * kScreenHeight, 0) {
    if (video_.renderer == nullptr)
      video_.frame = SDL_CreateRGBSurfaceWithFormatFrom(
          pixels_.data(), kScreenWidth, kScreenHeight, 32,
          kScreenWidth * static_cast<int>(sizeof(Rgb)), SDL_PIXELFORMAT_RGB888);
    UpdateFrameTime();
    Present();
  }

  void GatherInput(InputSink& sink, bool wait) override {
    CallIn();
    waiting_ = wait;
    bool delivered = Drain(sink);
    PresentIfDue();
    if (!wait || delivered) return;
    // A blocked wait for a key: nothing changes until an event comes, unless a picture is due.
    WaitForEvents(kForever, sink);
    PresentIfDue();
  }

  void SpendTime(double ms, InputSink& sink) override {
    CallIn();
    waiting_ = false;
    double sleep = pacer_.Step(ms, NowMs());
    bool delivered = Drain(sink);
    PresentIfDue();
    // A key ends the sleep so that the game sees it at once; the schedule makes up for it.
    while (sleep > 0 && !delivered) {
      delivered = WaitForEvents(WaitMs(sleep), sink);
      PresentIfDue();
      sleep = pacer_.Remaining(NowMs());
    }
  }

  void SpendIdleTime(double /*ms*/, InputSink& sink) override {
    CallIn();
    waiting_ = false;
    // The game polls in a loop that nothing times: whatever it shows changes only with a key, a
    // STOP press, an event of the window, or the next second of the clock. It sleeps until the
    // first of them, and the next counted pause starts a schedule of its own.
    pacer_.Restart();
    const bool delivered = Drain(sink);
    PresentIfDue();
    if (delivered) return;
    // A millisecond past the tick, since the time of day and the steady clock drift apart.
    WaitForEvents(WaitMs(MillisUntilClockTicks(SecondsOfDay()) + 1), sink);
    PresentIfDue();
  }

  double SecondsOfDay() override { return LocalSecondsOfDay(); }

  void Bell() override { bell_.Ring(); }

  void ProgramEnded(int /*status*/) override {
    Present();
    WriteFinalText();
  }

  // After the final screen: true when the player asks for a new run. The farewell stays until
  // a key: F2 starts a new run, ESC, the close button or any other key quits. Any other final
  // screen (the forced quit) stays a little while, and a key ends that sooner.
  bool HoldFinalScreen(bool farewell) {
    // The player insisted, or a signal asked the program to end: the window goes at once.
    if (quit_requests_ > 1 || EndingAsked()) return false;
    if (farewell) SDL_SetWindowTitle(video_.window, kFarewellTitle);
    // Keys typed before the final screen appeared do not cut it short.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    const auto until = Clock::now() + kFinalScreenHold;
    while ((farewell || Clock::now() < until) && !EndingAsked()) {
      SDL_Event event;
      const int wait =
          farewell ? kLongestWaitMs : std::clamp(MillisUntil(until), 1, kLongestWaitMs);
      if (SDL_WaitEventTimeout(&event, wait) != 0) {
        if (event.type == SDL_QUIT) return false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
          return false;
        if (farewell && event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
            keys_.Press(PressOf(event.key)).host == HostKey::kNewRun)
          return true;
        // The window's own keys still work on the final screen; a modifier alone, which may be
        // the start of one of them, does not end it.
        if (event.type == SDL_KEYDOWN && !WindowKeyDown(event.key) &&
            PressOf(event.key).place != KeyPlace::kModifier && event.key.repeat == 0)
          return false;
        NoteWindowEvent(event);
      }
      if (redraw_) Present();
    }
    return false;
  }

  // A new run on a fresh screen model: nothing of the last run's picture, keys or requests to
  // quit is kept.
  void StartRun() {
    SDL_SetWindowTitle(video_.window, kTitle);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    quit_requests_ = 0;
    new_run_asked_ = false;
    answer_owed_ = false;
    reupload_ = true;
    redraw_ = true;
    pacer_.Restart();
    Present();
  }

  // Whether F2 starts a new run (not while a replay plays), and whether it did.
  void AllowNewRun(bool allow) { new_run_allowed_ = allow; }
  bool NewRunAsked() const { return new_run_asked_; }
  // Called with the file's name whenever Print Screen has saved the screen.
  void OnScreenSaved(std::function<void(const std::string&)> saved) {
    on_saved_ = std::move(saved);
  }

 private:
  // Delivers one event; true when a key, a pointer press or a STOP press reached the sink.
  bool Handle(const SDL_Event& event, InputSink& sink) {
    if (event.type == kWakeEvent) return false;  // NoteEnding sees to the signal
    // The close button and SIGINT are the STOP key (one click of the close button
    // brings a window event and a quit event). A STOP press made while the game waits for a key
    // acts only once the key is typed, so a second request to quit ends the run at once.
    if (event.type == SDL_QUIT && ++quit_requests_ > 1) throw RunCut{0, ""};
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      sink.PressStop();
      answer_owed_ = true;
      return true;
    }
    NoteWindowEvent(event);
    NotePointer(event);
    if (event.type == SDL_MOUSEBUTTONDOWN) {
      keys_.Other();
      const bool pressed = PressPointer(event.button, sink);
      answer_owed_ = answer_owed_ || pressed;  // answered at once, as a key is
      return pressed;
    }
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
    if (delivered) {
      trace_.Key();
      answer_owed_ = true;
    }
    return delivered;
  }

  // A press of the left button, or of a finger (which SDL gives as the left button), on the
  // picture pixel under it; a press on the black border around the picture is none.
  bool PressPointer(const SDL_MouseButtonEvent& button, InputSink& sink) {
    if (button.button != SDL_BUTTON_LEFT) return false;
    int w = 0, h = 0, out_w = 0, out_h = 0;
    SDL_GetWindowSize(video_.window, &w, &h);
    // The pixels the picture is drawn on, where Present places it: more than the window's points
    // on a high-DPI display.
    if (video_.renderer != nullptr) {
      SDL_GetRendererOutputSize(video_.renderer, &out_w, &out_h);
    } else if (const SDL_Surface* out = SDL_GetWindowSurface(video_.window)) {
      out_w = out->w;
      out_h = out->h;
    }
    if (out_w <= 0 || out_h <= 0) return false;
    const PixelPoint at = WindowToOutput(button.x, button.y, w, h, out_w, out_h);
    const std::optional<PixelPoint> point =
        ScreenPixelAt(picture_.Place(out_w, out_h).place, at.x, at.y);
    if (!point) return false;
    sink.PressPointer(point->x, point->y);
    trace_.Key();
    return true;
  }

  // Full screen hides the mouse pointer while the keys play; moving the mouse shows it, and a
  // key hides it again.
  void NotePointer(const SDL_Event& event) {
    if ((SDL_GetWindowFlags(video_.window) & SDL_WINDOW_FULLSCREEN) == 0) return;
    const bool moved =
        (event.type == SDL_MOUSEMOTION && (event.motion.xrel != 0 || event.motion.yrel != 0)) ||
        event.type == SDL_MOUSEBUTTONDOWN;
    if (moved) SDL_ShowCursor(SDL_ENABLE);
    if (event.type == SDL_KEYDOWN) SDL_ShowCursor(SDL_DISABLE);
  }

  // Carries out a key of the window itself; true when `key` is one, which the game never sees.
  bool WindowKeyDown(const SDL_KeyboardEvent& key) {
    const HostKey what = keys_.Press(PressOf(key)).host;
    if (what == HostKey::kNone) return false;
    if (key.repeat != 0) return true;  // a key held down acts once
    if (what == HostKey::kFullScreen) ToggleFullScreen();
    if (what == HostKey::kSaveScreen) SaveScreen();
    if (what == HostKey::kNewRun && new_run_allowed_) {
      new_run_asked_ = true;
      throw morbane::NewRunAsked{};
    }
    return true;
  }

  // Desktop full screen, so that the display's mode stays as it is; SDL gives the window back
  // its size when full screen is left. The mouse pointer is hidden until the mouse is used.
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
    std::vector<Rgb> picture;
    screen_.Compose(picture);
    const std::string folder = PicturesFolder();
    const std::tm local = LocalTime(std::time(nullptr));
    const FileWriter png = [&picture](std::FILE* file, std::string* reason) {
      return WritePngTo(file, picture, kScreenWidth, kScreenHeight, reason);
    };
    for (int attempt = 1; attempt <= 100; ++attempt) {
      const std::string name = ScreenshotName(local, attempt);
      const std::string path = PathInFolder(folder, name);
      // The name is claimed and written through the claim, so that neither a file already there
      // nor one that a link there points to is ever written over.
      std::string error;
      const NewFileResult result = WriteNewFile(path, png, &error);
      if (result == NewFileResult::kTaken) continue;
      if (result == NewFileResult::kFailed) {
        std::fprintf(stderr, "morbane: cannot save the screen: %s\n", error.c_str());
        return;
      }
      std::fprintf(stderr, "morbane: the screen is saved in %s\n", Escaped(path).c_str());
      if (on_saved_) on_saved_(name);
      return;
    }
    std::fprintf(stderr, "morbane: cannot save the screen: no free name in %s\n",
                 Escaped(folder).c_str());
  }

  // SIGTERM or SIGHUP: the STOP key first, which at most screens ends the game at once through
  // its forced quit, with that screen and text; where the game waits for a key, which a STOP
  // press waits for too, or when the ending takes longer than kEndingGrace, the run is cut short
  // there. True when the STOP press has been delivered now.
  bool NoteEnding(InputSink& sink) {
    if (!EndingAsked()) return false;
    const auto now = Clock::now();
    if (!ending_since_) {
      ending_since_ = now;
      sink.PressStop();
      return true;
    }
    if (waiting_ || now - *ending_since_ >= kEndingGrace) throw RunCut{0, ""};
    return false;
  }

  // Delivers what has arrived. Asking the display server costs time and an idle game polls a
  // thousand times a second, so the server is asked at most once a millisecond; events already
  // fetched are delivered at once.
  bool Drain(InputSink& sink) {
    if (NoteEnding(sink)) return true;
    bell_.Tend();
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

  // Sleeps up to `timeout_ms` (at least 1, or kForever), waking for the first event and
  // delivering it with whatever came along; a changed screen cuts the sleep short when its
  // picture is due. True when a key or a STOP press reached the sink.
  bool WaitForEvents(int timeout_ms, InputSink& sink) {
    if (Dirty()) {
      const int due = WaitMs(cadence_.WaitMs(NowMs()));
      timeout_ms = timeout_ms == kForever ? due : std::min(timeout_ms, due);
    }
    SDL_Event event;
    const bool woken =
        (timeout_ms == kForever ? SDL_WaitEvent(&event)
                                : SDL_WaitEventTimeout(&event, std::max(timeout_ms, 1))) != 0;
    last_pump_ = Clock::now();
    if (!woken) return NoteEnding(sink);
    const bool delivered = Handle(event, sink);
    return Drain(sink) || delivered;
  }

  void NoteWindowEvent(const SDL_Event& event) {
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
      redraw_ = true;
      reupload_ = true;
      picture_.Lost();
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
    cadence_.SetFrame(1000.0 / hz);
    pacer_.set_shortest_sleep_ms(std::max(1000.0 / hz, kShortestSleepMs));
    trace_.Refresh(std::chrono::microseconds(1000000 / hz));
  }

  bool Dirty() const { return reupload_ || redraw_ || screen_.Revision() != shown_revision_; }

  // A key or STOP press delivered at an earlier call is answered by the picture of this one.
  void CallIn() {
    trace_.CallIn();
    if (answer_owed_) cadence_.KeyDelivered();
    answer_owed_ = false;
  }

  // The answer to a key at once, any other change at most once a display refresh.
  void PresentIfDue() {
    if (cadence_.Due(Dirty(), NowMs())) Present();
  }

  // Shows what changed: the changed part of the screen is composed again and sent, and only
  // that part of the window is updated when the window's own image is drawn in software.
  void Present() {
    // The refreshes are counted from the start of a picture, so that its cost does not slow
    // the pace.
    cadence_.Presented(NowMs());
    ScreenRect changed = screen_.TakeChanged();
    if (reupload_) changed = kWholeScreen;
    if (!changed.Empty()) screen_.Compose(pixels_, changed);
    shown_revision_ = screen_.Revision();
    reupload_ = false;
    if (video_.renderer != nullptr)
      PresentWithRenderer(changed);
    else
      PresentInWindowImage(changed);
    redraw_ = false;
    if (!changed.Empty()) trace_.Frame();
  }

  void PresentWithRenderer(const ScreenRect& changed) {
    if (!changed.Empty()) {
      const SDL_Rect area{changed.x, changed.y, changed.w, changed.h};
      // Compose gives 0xRRGGBB words, which is the texture's own layout.
      SDL_UpdateTexture(video_.texture, &area, &pixels_[changed.y * kScreenWidth + changed.x],
                        kScreenWidth * static_cast<int>(sizeof(Rgb)));
    }
    // Black around the screen, which fills the window kept sharp (or sits at the largest whole
    // scale that fits), in the pixels of the drawable.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(video_.renderer, &w, &h);
    SDL_SetRenderDrawColor(video_.renderer, 0, 0, 0, 255);
    SDL_RenderClear(video_.renderer);
    picture_.Draw(video_.renderer, video_.texture, w, h, !changed.Empty());
    SDL_RenderPresent(video_.renderer);
  }

  // Copies the changed part, scaled, into the window's image and sends that part alone to the
  // display; the whole window when it has to be drawn again or the scale is not a whole one.
  // A picture beyond its whole scale is drawn sharp (SharpPicture) and sent whole.
  void PresentInWindowImage(const ScreenRect& changed) {
    SDL_Surface* out = SDL_GetWindowSurface(video_.window);
    if (out == nullptr || video_.frame == nullptr) return;
    const FitPlacement fit = picture_.Place(out->w, out->h);
    const PictureRect place = fit.place;
    const int scale = place.w / kScreenWidth;
    const bool whole_scale =
        scale >= 1 && place.w == kScreenWidth * scale && place.h == kScreenHeight * scale;
    // A new image (the window changed size) holds nothing yet.
    const bool fresh = out != shown_surface_ || out->w != shown_w_ || out->h != shown_h_;
    shown_surface_ = out;
    shown_w_ = out->w;
    shown_h_ = out->h;
    if (picture_.Smooths(fit)) {
      SDL_Rect sent{};
      if (!picture_.DrawInto(video_.frame, out, changed, redraw_ || fresh, &sent)) return;
      if (redraw_ || fresh)
        SDL_UpdateWindowSurface(video_.window);
      else if (sent.w > 0 && sent.h > 0)
        SDL_UpdateWindowSurfaceRects(video_.window, &sent, 1);
      return;
    }
    if (redraw_ || fresh || !whole_scale) {
      SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
      SDL_Rect target{place.x, place.y, place.w, place.h};
      SDL_BlitScaled(video_.frame, nullptr, out, &target);
      SDL_UpdateWindowSurface(video_.window);
      return;
    }
    if (changed.Empty()) return;
    SDL_Rect source{changed.x, changed.y, changed.w, changed.h};
    SDL_Rect target{place.x + changed.x * scale, place.y + changed.y * scale, changed.w * scale,
                    changed.h * scale};
    if (scale == 1)
      SDL_BlitSurface(video_.frame, &source, out, &target);
    else
      SDL_BlitScaled(video_.frame, &source, out, &target);
    SDL_UpdateWindowSurfaceRects(video_.window, &target, 1);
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
  SharpPicture picture_;  // released before the renderer, which goes with video_
  KeyTable keys_;
  FrameTrace trace_;
  BellPlayer bell_;
  std::vector<Rgb> pixels_;  // the screen's picture, 640 x 400
  std::uint64_t shown_revision_ = 0;
  bool reupload_ = true;
  bool redraw_ = true;
  bool answer_owed_ = false;  // a key or STOP press was delivered since the last call-in
  Pacer pacer_{kShortestSleepMs};
  PresentCadence cadence_{1000.0 / 60};
  const SDL_Surface* shown_surface_ = nullptr;
  int shown_w_ = 0, shown_h_ = 0;
  Clock::time_point last_pump_{};
  int quit_requests_ = 0;
  bool waiting_ = false;                           // the game waits for a key
  std::optional<Clock::time_point> ending_since_;  // when NoteEnding pressed STOP
  bool new_run_allowed_ = true;
  bool new_run_asked_ = false;
  std::function<void(const std::string&)> on_saved_;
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
#ifdef _WIN32
  // Windows has its one video driver and no display to name.
  const char* display = "(the desktop)";
#else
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
#endif
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (chosen || display != nullptr)
      std::fprintf(stderr, "morbane: cannot open the window on display %s: %s\n",
                   display != nullptr ? Escaped(display).c_str() : "(none)", SDL_GetError());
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

// Whether the machine has a graphics processor of its own that a renderer could use: a device
// of the kernel's display drivers (or the proprietary NVIDIA driver's), and OpenGL not forced
// to draw in software.
bool MayHaveGpu() {
  const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (forced != nullptr && *forced != '\0' && std::string_view(forced) != "0") return false;
  std::error_code ignored;
  for (const char* device : {"/dev/dri", "/dev/nvidiactl"})
    if (std::filesystem::exists(device, ignored)) return true;
  return false;
}

// Whether `renderer` draws through OpenGL in software (Mesa's llvmpipe, softpipe, swrast), which
// costs more than drawing into the window's image.
bool DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  const std::string_view name = info.name != nullptr ? info.name : "";
  if (name.rfind("opengl", 0) != 0) return false;  // opengl, opengles2: ask OpenGL
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* what = get_string != nullptr ? get_string(kGlRenderer) : nullptr;
  if (what == nullptr) return true;
  const std::string_view gl = reinterpret_cast<const char*>(what);
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (gl.find(soft) != std::string_view::npos) return true;
  return false;
}

// The renderer: none (the window's own image, drawn in software) when the player chose
// SDL_RENDER_DRIVER=software or the machine has no graphics processor to speak of; otherwise
// an accelerated renderer, unless it turns out to draw in software all the same. A renderer the
// player chose by SDL_RENDER_DRIVER is taken as it comes. False when none can be had.
bool ChooseRenderer(Video& video) {
  const char* chosen = std::getenv("SDL_RENDER_DRIVER");
  if (chosen != nullptr && *chosen != '\0') {
    if (std::string_view(chosen) == "software") return true;
    video.renderer = SDL_CreateRenderer(video.window, -1, 0);
  } else if (MayHaveGpu()) {
    video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_ACCELERATED);
    if (video.renderer != nullptr && DrawsInSoftware(video.renderer)) {
      SDL_DestroyRenderer(video.renderer);
      video.renderer = nullptr;
    }
    if (video.renderer == nullptr) return true;
  } else {
    return true;
  }
  if (video.renderer == nullptr) return false;
  video.texture = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_RGB888,
                                    SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  return video.texture != nullptr;
}

// The game's own stone as the window's icon, the same picture as the installed icon, so that it
// shows also when the game is not installed.
void ShowIcon(SDL_Window* window) {
  constexpr int kIconSize = 64;
  std::vector<Rgb> pixels = IconPixels(kIconSize);
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kIconSize, kIconSize, 32,
                                                         kIconSize * static_cast<int>(sizeof(Rgb)),
                                                         SDL_PIXELFORMAT_RGB888);
  if (icon == nullptr) return;  // the desktop's own icon then
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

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
  const int scale = WindowScale(options.scale);
  // A high-DPI display draws the picture in its own pixels, where the platform offers them.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (options.fullscreen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : Uint32{0});
  video.window = SDL_CreateWindow("MORBANE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  kScreenWidth * scale, kScreenHeight * scale, flags);
  if (video.window == nullptr) return CannotOpen("no window");
  SDL_SetWindowMinimumSize(video.window, kSmallestWidth, kSmallestHeight);
  ShowIcon(video.window);
  if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  if (!ChooseRenderer(video))
    return CannotOpen(video.renderer == nullptr ? "no renderer" : "no texture");
  SDL_StartTextInput();
  // Ctrl+C in the console the program was started from is the close button too.
  OnConsoleInterrupt([] {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });

  ScreenModel screen;
  SdlBackend window(screen, video, options.integer);
  // The first run may start on a stage, be recorded or play a script; every new run starts
  // from the introduction with everything as fresh as at program start.
  for (bool first = true;; first = false) {
    if (!first) {
      G = GameState{};
      screen = ScreenModel{};
      window.StartRun();
    }
    Backend* backend = &window;
    std::optional<QuickStartBackend> quick_start;
    std::optional<ReplayBackend> replaying;
    std::optional<RecordingBackend> recorder;
    if (first && options.stage) backend = &quick_start.emplace(*backend, *options.stage);
    if (first && replay) {
      window.AllowNewRun(false);
      backend =
          &replaying.emplace(*backend, std::move(replay), [&window] { window.AllowNewRun(true); });
    }
    if (first && record) {
      backend = &recorder.emplace(*backend, *record);
      window.OnScreenSaved([&recorder](const std::string& name) {
        if (recorder) recorder->NoteScreenSaved(name);
      });
    }
    const int status = RunOnBackend(screen, *backend, game);
    window.OnScreenSaved({});
    window.AllowNewRun(true);
    const bool new_run = window.NewRunAsked();
    const std::string summary =
        SummaryLine(FactsOfRun(status, new_run, backend->SecondsOfDay())) + "\n";
    std::fwrite(summary.data(), 1, summary.size(), stdout);
    std::fflush(stdout);
    if (new_run) continue;
    const bool farewell = status == 0 && (Record.StageEnding == RunRecord::Ending::kSolved ||
                                          Record.StageEnding == RunRecord::Ending::kGivenUp);
    if (!window.HoldFinalScreen(farewell)) return status;
  }
}

}  // namespace morbane
