// The browser backend: shows the screen model on the page's canvas, reads the page's keyboard and
// the presses on its screen, sleeps through the browser's event loop, rings the bell.
//
// The game's waits block, and a page must not: the build turns them into pauses of the whole
// call stack (asyncify), so every sleep here hands the thread back to the browser, which runs
// its key handlers, its animation frames and the page's buttons in the meantime.
#include "host/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/screen_model.h"
#include "host/core/pacer.h"
#include "host/core/present.h"
#include "host/core/run_summary.h"
#include "host/run.h"
#include "host/web/web_keys.h"

// The page's side, in host/web/page.js: Module.morbanePage. (JavaScript, kept out of clang-format.)
// clang-format off
// The screen's picture as RGBA, 640 x 400, of which the rectangle x, y, w, h has changed.
EM_JS(void, morbane_page_present, (const std::uint8_t* rgba, int x, int y, int w, int h), {
  Module.morbanePage.present(HEAPU8.subarray(rgba, rgba + 640 * 400 * 4), x, y, w, h);
});
EM_JS(void, morbane_page_request_frame, (), { Module.morbanePage.requestFrame(); });
EM_JS(void, morbane_page_bell, (), { Module.morbanePage.bell(); });
EM_JS(void, morbane_page_ended, (int status), { Module.morbanePage.ended(status); });
EM_JS(double, morbane_page_seconds_of_day, (), {
  const now = new Date();
  return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
         now.getMilliseconds() / 1000;
});
// A sleep of at most `ms` (without end when `ms` is negative) that a key or a STOP press ends
// early (morbane_page_wake).
EM_ASYNC_JS(void, morbane_page_wait, (double ms), {
  await new Promise(function(resolve) {
    const timer = ms >= 0 ? setTimeout(done, ms) : null;
    function done() {
      clearTimeout(timer);
      Module.morbaneWake = null;
      resolve();
    }
    Module.morbaneWake = done;
  });
});
// The sleeper resumes only after the key handler that woke it has returned.
EM_JS(void, morbane_page_wake, (), {
  if (Module.morbaneWake) Module.morbaneWake();
});
// clang-format on

namespace morbane {
namespace {

// A busy wait sleeps at least one display frame at a time (see Pacer): each sleep hands the
// thread to the browser and back, which costs far more than a step. A busy wait that falls
// behind its schedule by more than the pacer's greatest lag (a tab in the background gets its
// timers late) starts a new one instead of rushing to catch up.
constexpr double kFrameMs = 1000.0 / 60;
// Even a busy wait that never gets ahead of its schedule gives the browser its thread this often.
constexpr double kLongestBusyMs = 50.0;
// Waits for a key without end.
constexpr double kForever = -1;

// What the page and its test can read of the run (window.morbaneState in host/web/page.js, in this
// order). A read "finds nothing" when the game reads the keyboard and no key is waiting, which
// means that it has taken every key typed before.
struct PageStatus {
  std::uint32_t typed = 0;        // keys and presses on the screen that reached the game's queue
  std::uint32_t delivered = 0;    // keys and presses handed to the game
  std::uint32_t empty_reads = 0;  // reads that found nothing since the last key was handed over
  std::uint32_t revision = 0;     // the screen model's revision (low 32 bits)
  std::uint32_t shown = 0;        // the revision on the canvas
  std::uint32_t stops = 0;        // STOP presses handed to the game
  std::uint32_t rings = 0;        // bells
  std::uint32_t ended = 0;        // 1 once the program has ended
  std::uint32_t status = 0;       // its exit status
};

// One thing the player did, in the order it happened: STOP, a key, or a press on the screen.
struct PageInput {
  bool stop = false;
  std::string character;  // "" for a press
  int x = 0, y = 0;       // a press: the picture's pixel
};

class WebBackend;
WebBackend* g_backend = nullptr;  // the run in progress, reached by the page's callbacks
ScreenModel* g_screen = nullptr;  // the run's screen, kept after the run for the page to read
PageStatus g_status;

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*);

class WebBackend final : public Backend {
 public:
  explicit WebBackend(ScreenModel& screen)
      : screen_(screen),
        pixels_(kScreenWidth * kScreenHeight, 0),
        rgba_(kScreenWidth * kScreenHeight * 4, 0) {
    g_backend = this;
    last_yield_ = emscripten_get_now();
    // On the document, so that keys count wherever the focus is on the page; a key the game
    // takes does nothing else (Space and the arrows do not scroll).
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnKeyDown);
    Present();
  }
  ~WebBackend() override {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
    g_backend = nullptr;
  }
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  void GatherInput(InputSink& sink, bool wait) override {
    CallIn();
    if (Deliver(sink)) return;
    ++g_status.empty_reads;
    PresentIfDue();
    if (!wait) return;
    // Nothing changes until a key comes; a picture held back is shown by an animation frame.
    do {
      Wait(kForever);
      PresentIfDue();
    } while (!Deliver(sink));
  }

  void SpendTime(double ms, InputSink& sink) override {
    CallIn();
    double sleep = pacer_.Step(ms, emscripten_get_now());
    bool delivered = Deliver(sink);
    PresentIfDue();
    // A key ends the sleep so that the game sees it at once; the schedule makes up for it.
    while (sleep > 0 && !delivered) {
      Wait(sleep);
      delivered = Deliver(sink);
      PresentIfDue();
      sleep = pacer_.Remaining(emscripten_get_now());
    }
    if (emscripten_get_now() - last_yield_ >= kLongestBusyMs) Wait(0);
  }

  void SpendIdleTime(double /*ms*/, InputSink& sink) override {
    CallIn();
    // The game polls in a loop that nothing times: what it shows changes only with a key, a
    // STOP press or the next second of the clock. It sleeps until the first of them, and the
    // next counted pause starts a schedule of its own.
    pacer_.Restart();
    if (Deliver(sink)) return;
    PresentIfDue();
    Wait(MillisUntilClockTicks(SecondsOfDay()) + 1);
    Deliver(sink);
    PresentIfDue();
  }

  double SecondsOfDay() override {
    const double t = morbane_page_seconds_of_day();
    return t >= 0 && t < 86400 ? t : 0;
  }

  void Bell() override {
    ++g_status.rings;
    morbane_page_bell();
  }

  void ProgramEnded(int status) override {
    Present();
    g_status.ended = 1;
    g_status.status = static_cast<std::uint32_t>(status);
    morbane_page_ended(status);
  }

  // From the page's key handler and its STOP button.
  void Take(const KeyMeaning& meaning) {
    if (meaning.stop) inputs_.push_back({true, ""});
    for (const std::string& character : meaning.characters) {
      inputs_.push_back({false, character});
      ++g_status.typed;
    }
    morbane_page_wake();
  }

  // From the page's pointer handler: a press on picture pixel (x, y).
  void TakePress(int x, int y) {
    inputs_.push_back({false, "", x, y});
    ++g_status.typed;
    morbane_page_wake();
  }

  // An animation frame of the page: the picture held back, when the model has changed since.
  void Frame() {
    frame_asked_ = false;
    if (screen_.Revision() != shown_) Present();
  }

 private:
  // A key or STOP press delivered at an earlier call is answered by the picture of this one.
  void CallIn() {
    if (answer_owed_) cadence_.KeyDelivered();
    answer_owed_ = false;
  }

  bool Deliver(InputSink& sink) {
    if (inputs_.empty()) return false;
    answer_owed_ = true;
    while (!inputs_.empty()) {
      const PageInput input = std::move(inputs_.front());
      inputs_.pop_front();
      if (input.stop) {
        sink.PressStop();
        ++g_status.stops;
      } else if (input.character.empty()) {
        sink.PressPointer(input.x, input.y);
        ++g_status.delivered;
      } else {
        sink.PushKey(input.character);
        ++g_status.delivered;
      }
    }
    g_status.empty_reads = 0;
    return true;
  }

  // The answer to a key at once, any other change at most once a display refresh: shown now
  // when it is due, else by the next animation frame.
  void PresentIfDue() {
    g_status.revision = static_cast<std::uint32_t>(screen_.Revision());
    if (screen_.Revision() == shown_) return;
    if (cadence_.Due(true, emscripten_get_now())) {
      Present();
      return;
    }
    if (frame_asked_) return;
    frame_asked_ = true;
    morbane_page_request_frame();
  }

  // Shows what changed: that part is composed again and put on the canvas.
  void Present() {
    cadence_.Presented(emscripten_get_now());
    const ScreenRect changed = screen_.TakeChanged();
    if (!changed.Empty()) {
      screen_.Compose(pixels_, changed);
      for (int y = changed.y; y < changed.y + changed.h; ++y) {
        std::uint8_t* out = &rgba_[(y * kScreenWidth + changed.x) * 4];
        const Rgb* in = &pixels_[y * kScreenWidth + changed.x];
        for (int x = 0; x < changed.w; ++x) {
          const Rgb rgb = in[x];
          *out++ = static_cast<std::uint8_t>(rgb >> 16);
          *out++ = static_cast<std::uint8_t>(rgb >> 8);
          *out++ = static_cast<std::uint8_t>(rgb);
          *out++ = 0xFF;
        }
      }
      morbane_page_present(rgba_.data(), changed.x, changed.y, changed.w, changed.h);
    }
    shown_ = screen_.Revision();
    g_status.revision = static_cast<std::uint32_t>(shown_);
    g_status.shown = static_cast<std::uint32_t>(shown_);
  }

  // Hands the thread to the browser for up to `ms` (kForever: until a key).
  void Wait(double ms) {
    morbane_page_wait(ms);
    last_yield_ = emscripten_get_now();
  }

  ScreenModel& screen_;
  std::vector<Rgb> pixels_;
  std::vector<std::uint8_t> rgba_;
  std::deque<PageInput> inputs_;
  std::uint64_t shown_ = 0;
  bool frame_asked_ = false;
  bool answer_owed_ = false;  // a key or STOP press was delivered since the last call-in
  Pacer pacer_{kFrameMs};
  PresentCadence cadence_{kFrameMs};
  double last_yield_ = 0;
};

// The page's one keyboard: its keys and those of its keypad.
KeyTable g_keys;

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  if (g_backend == nullptr) return EM_FALSE;
  const PageKey key{event->key,         event->code,         event->ctrlKey != 0,
                    event->altKey != 0, event->metaKey != 0, event->repeat != 0};
  const KeyMeaning meaning = g_keys.Press(PressOf(key), key.key);
  // Keys the page has no use for stay the browser's (its own full screen and screenshots too).
  if (meaning.Empty() || meaning.host != HostKey::kNone) return EM_FALSE;
  g_backend->Take(meaning);
  return EM_TRUE;
}

}  // namespace

int RunInPage(void (*game)(), const std::optional<StagePreset>& stage) {
  // The screen outlives the run: the final picture stays, and the page can still read it.
  static ScreenModel screen;
  g_screen = &screen;
  WebBackend backend(screen);
  std::optional<QuickStartBackend> quick_start;
  Backend& run_on = stage ? static_cast<Backend&>(quick_start.emplace(backend, *stage)) : backend;
  const int status = RunOnBackend(screen, run_on, game);
  // The summary goes to the browser's console, as the window's goes to the terminal.
  std::printf("%s\n", SummaryLine(FactsOfRun(status, false, backend.SecondsOfDay())).c_str());
  return status;
}

}  // namespace morbane

// Called by the page (host/web/page.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void morbane_frame() {
  if (morbane::g_backend != nullptr) morbane::g_backend->Frame();
}

EMSCRIPTEN_KEEPALIVE void morbane_press_stop() {
  if (morbane::g_backend == nullptr) return;
  morbane::KeyMeaning stop;
  stop.stop = true;
  morbane::g_backend->Take(stop);
}

// A press of the mouse, a finger or a pen on picture pixel (x, y) of the screen.
EMSCRIPTEN_KEEPALIVE void morbane_press_pointer(int x, int y) {
  if (morbane::g_backend != nullptr) morbane::g_backend->TakePress(x, y);
}

// A key of the page's keypad, named as a keydown names it (`key` as typed, `code` its place),
// which goes to the game as the keyboard's does.
EMSCRIPTEN_KEEPALIVE void morbane_press_key(const char* key, const char* code) {
  if (morbane::g_backend == nullptr || key == nullptr || code == nullptr) return;
  const morbane::PageKey press{key, code};
  const morbane::KeyMeaning meaning = morbane::g_keys.Press(morbane::PressOf(press), press.key);
  if (!meaning.Empty() && meaning.host == morbane::HostKey::kNone)
    morbane::g_backend->Take(meaning);
}

EMSCRIPTEN_KEEPALIVE const morbane::PageStatus* morbane_status() {
  return &morbane::g_status;
}

// The text layer as 25 lines of UTF-8; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* morbane_text() {
  static std::string text;
  text = morbane::g_screen != nullptr ? morbane::g_screen->TextAsUtf8() : std::string();
  return text.c_str();
}

}  // extern "C"
