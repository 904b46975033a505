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
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/screen_model.h"
#include "host/run.h"
#include "host/web/web_keys.h"

// The page's side, in host/web/page.js: Module.morbanePage. (JavaScript, kept out of clang-format.)
// clang-format off
EM_JS(void, morbane_page_present, (const std::uint8_t* rgba, int width, int height), {
  Module.morbanePage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, morbane_page_request_frame, (), { Module.morbanePage.requestFrame(); });
EM_JS(void, morbane_page_bell, (), { Module.morbanePage.bell(); });
EM_JS(void, morbane_page_ended, (int status), { Module.morbanePage.ended(status); });
EM_JS(double, morbane_page_seconds_of_day, (), {
  const now = new Date();
  return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
         now.getMilliseconds() / 1000;
});
// A sleep of at most `ms` that a key or a STOP press ends early (morbane_page_wake).
EM_ASYNC_JS(void, morbane_page_wait, (double ms), {
  await new Promise(function(resolve) {
    const timer = setTimeout(done, ms);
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

// A blocked wait for a key sleeps this long at a time unless a key ends the sleep.
constexpr double kWaitSliceMs = 50.0;
// A busy wait that has fallen this far behind its schedule starts a new one instead of rushing
// to catch up (a tab in the background gets its timers late).
constexpr double kGreatestLagMs = 100.0;
// Even a busy wait that never gets ahead of its schedule gives the browser its thread this often.
constexpr double kLongestBusyMs = 50.0;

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
  explicit WebBackend(ScreenModel& screen) : screen_(screen) {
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
    if (Deliver(sink)) return;
    ++g_status.empty_reads;
    AskForFrame();
    if (!wait) return;
    do {
      morbane_page_wait(kWaitSliceMs);
      last_yield_ = emscripten_get_now();
      AskForFrame();
    } while (!Deliver(sink));
  }

  void SpendTime(double ms, InputSink& sink) override {
    double now = emscripten_get_now();
    if (!scheduled_ || now - due_ > kGreatestLagMs) {
      due_ = now;
      scheduled_ = true;
    }
    due_ += ms;
    Deliver(sink);
    AskForFrame();
    // Sleep in whole milliseconds only while the schedule is ahead; the fraction carries over
    // to the next call, so a long run of short steps takes as long as their sum. (The browser
    // may sleep longer than asked; the steps after such a sleep then do not sleep at all.)
    while (due_ - now >= 1.0) {
      Sleep(static_cast<unsigned>(due_ - now));
      now = last_yield_;
      Deliver(sink);
      AskForFrame();
    }
    if (now - last_yield_ >= kLongestBusyMs) Sleep(0);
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

  // An animation frame of the page: the picture, when the model has changed since the last.
  void Frame() {
    frame_asked_ = false;
    if (screen_.Revision() != shown_) Present();
  }

 private:
  bool Deliver(InputSink& sink) {
    if (inputs_.empty()) return false;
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

  // At most one picture an animation frame: a change asks for the next frame.
  void AskForFrame() {
    g_status.revision = static_cast<std::uint32_t>(screen_.Revision());
    if (frame_asked_ || screen_.Revision() == shown_) return;
    frame_asked_ = true;
    morbane_page_request_frame();
  }

  void Present() {
    screen_.Compose(pixels_);
    rgba_.resize(pixels_.size() * 4);
    std::uint8_t* out = rgba_.data();
    for (const Rgb rgb : pixels_) {
      *out++ = static_cast<std::uint8_t>(rgb >> 16);
      *out++ = static_cast<std::uint8_t>(rgb >> 8);
      *out++ = static_cast<std::uint8_t>(rgb);
      *out++ = 0xFF;
    }
    morbane_page_present(rgba_.data(), kScreenWidth, kScreenHeight);
    shown_ = screen_.Revision();
    g_status.revision = static_cast<std::uint32_t>(shown_);
    g_status.shown = static_cast<std::uint32_t>(shown_);
  }

  void Sleep(unsigned ms) {
    emscripten_sleep(ms);
    last_yield_ = emscripten_get_now();
  }

  ScreenModel& screen_;
  std::vector<Rgb> pixels_;
  std::vector<std::uint8_t> rgba_;
  std::deque<PageInput> inputs_;
  std::uint64_t shown_ = 0;
  bool frame_asked_ = false;
  double due_ = 0;
  bool scheduled_ = false;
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

int RunInPage(void (*game)()) {
  // The screen outlives the run: the final picture stays, and the page can still read it.
  static ScreenModel screen;
  g_screen = &screen;
  WebBackend backend(screen);
  return RunOnBackend(screen, backend, game);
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
  if (!meaning.Empty() && meaning.host == morbane::HostKey::kNone) morbane::g_backend->Take(meaning);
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
