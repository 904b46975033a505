// The page as a platform of the real-time driver: shows the picture on the page's canvas, reads
// the page's keyboard and the presses on its screen, sleeps through the browser's event loop,
// rings the bell.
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

#include "console/screen_model.h"
#include "flow/next_stage.h"
#include "flow/run_record.h"
#include "host/base/run_parts.h"
#include "host/driver/clear_view_switch.h"
#include "host/driver/real_time.h"
#include "host/driver/real_time_run.h"
#include "host/web/web_keys.h"

// The page's side, in host/web/page.js: Module.morbanePage. (JavaScript, kept out of clang-format.)
// clang-format off
// The screen's picture as RGBA, 640 x 400, of which `count` rectangles have changed: x, y, w and
// h of each in `parts`.
EM_JS(void, morbane_page_present, (const std::uint8_t* rgba, const std::int32_t* parts, int count), {
  Module.morbanePage.present(HEAPU8.subarray(rgba, rgba + 640 * 400 * 4),
                             HEAP32.subarray(parts >> 2, (parts >> 2) + 4 * count));
});
EM_JS(void, morbane_page_bell, (), { Module.morbanePage.bell(); });
EM_JS(void, morbane_page_ended, (int status), { Module.morbanePage.ended(status); });
// The driver's title: in play the stage, the rolls and the par; the page's own titles otherwise.
EM_JS(void, morbane_page_title, (const char* title), {
  const text = UTF8ToString(title);
  document.title = text.startsWith('MORBANE - F2') ? 'MORBANE' : text;
});
// The stage, the rolls and the par for the side panel ("" before play).
EM_JS(void, morbane_page_play_status, (const char* status), {
  const panel = document.getElementById('play-status');
  if (panel) panel.textContent = UTF8ToString(status);
});
EM_JS(void, morbane_page_clear_view, (int on), { Module.morbanePage.clearView(on !== 0); });
// The page's own actions of the table: a new run, and after the farewell the stage `stage`
// (N-S-D), each by loading the page again, as its New run and Next stage buttons do.
EM_JS(void, morbane_page_new_run, (), { Module.morbanePage.newRun(); });
EM_JS(void, morbane_page_next_stage, (const char* stage), {
  Module.morbanePage.nextStage(UTF8ToString(stage));
});
// Whether the focus is on one of the page's controls, which Space and Return press.
EM_JS(int, morbane_page_control_focused, (), {
  const focused = document.activeElement;
  return focused && focused.matches('button, a[href], input, select, textarea, summary') ? 1 : 0;
});
EM_JS(double, morbane_page_seconds_of_day, (), {
  const now = new Date();
  return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
         now.getMilliseconds() / 1000;
});
// A sleep of at most `ms` (without end when `ms` is negative) that a key or a STOP press ends
// early (morbane_page_wake). The timer wakes the game itself, with no promise in between: the
// flash sleeps a dozen times a second. (An import that sleeps: ASYNCIFY_IMPORTS in CMakeLists.txt.)
EM_JS(void, morbane_page_wait, (double ms), {
  Asyncify.handleSleep(function(wakeUp) {
    // A timer rounds its time down to the millisecond, and a sleep is not to end early.
    const timer = ms >= 0 ? setTimeout(done, Math.ceil(ms)) : null;
    function done() {
      clearTimeout(timer);
      Module.morbaneWake = null;
      wakeUp();
    }
    // Woken by a key, the sleeper resumes only after the key's handler has returned.
    Module.morbaneWake = function() {
      clearTimeout(timer);
      Module.morbaneWake = null;
      queueMicrotask(wakeUp);
    };
  });
});
EM_JS(void, morbane_page_wake, (), {
  if (Module.morbaneWake) Module.morbaneWake();
});
// clang-format on

namespace morbane {
namespace {

// Each sleep hands the thread to the browser and back, an unwinding and rewinding of the game's
// whole stack, which costs far more than a step or a picture: so the busy waits' steps run up
// to this far ahead of their time, and a picture that they change waits for its time (see
// Pacer). The flash, a picture every 80 ms, then wakes the page once a picture. A busy wait
// that falls behind its schedule by more than the pacer's greatest lag (a tab in the background
// gets its timers late) starts a new one instead of rushing to catch up.
constexpr double kLongestRunAheadMs = 100.0;
constexpr double kFrameMs = 1000.0 / 60;
// Even a busy wait that never gets ahead of its schedule gives the browser its thread this often.
constexpr double kLongestBusyMs = 50.0;
constexpr unsigned kBusyReadsALook = 16;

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
  std::uint32_t mode = 0;         // the play report's mode (PlayMode, console/play_report.h)
  std::uint32_t rolls = 0;        // the rolls the player has made, as the play report tells
};

class WebPage;
WebPage* g_page = nullptr;        // the page's platform, reached by the page's callbacks
ScreenModel* g_screen = nullptr;  // the run's screen, kept after the run for the page to read
PageStatus g_status;

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*);

// The page's status, kept by watching the driver.
class StatusKeeper final : public RunObserver {
 public:
  explicit StatusKeeper(const ScreenModel& screen) : screen_(screen) {}
  void Handed(const HandedInput& input) override {
    if (!input.player) return;  // the quick start's answers
    if (input.kind == HandedInput::Kind::kStop) {
      ++g_status.stops;
      return;
    }
    ++g_status.delivered;
    g_status.empty_reads = 0;
  }
  void StopWhileSpending() override { ++g_status.stops; }
  void ReadFoundNothing() override {
    ++g_status.empty_reads;
    CalledIn();
  }
  void CalledIn() override { g_status.revision = static_cast<std::uint32_t>(screen_.Revision()); }
  void Reported(const PlayReport& report) override {
    g_status.mode = static_cast<std::uint32_t>(report.mode);
    g_status.rolls = static_cast<std::uint32_t>(report.rolls);
  }
  void Shown(std::uint64_t revision, bool /*changed*/) override {
    g_status.revision = static_cast<std::uint32_t>(revision);
    g_status.shown = static_cast<std::uint32_t>(revision);
  }

 private:
  const ScreenModel& screen_;
};

class WebPage final : public RealTimePlatform {
 public:
  WebPage() : rgba_(kScreenWidth * kScreenHeight, 0) {
    g_page = this;
    last_yield_ = emscripten_get_now();
    // On the document, so that keys count wherever the focus is on the page; a key the game
    // takes does nothing else (Space and the arrows do not scroll).
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnKeyDown);
  }
  // The keys stay with the page after the run: N and F2 go on from its final screen.
  ~WebPage() override { g_page = nullptr; }
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  double NowMs() override { return emscripten_get_now(); }

  double SecondsOfDay() override {
    const double t = morbane_page_seconds_of_day();
    return t >= 0 && t < 86400 ? t : 0;
  }

  void WaitForEvents(double timeout_ms, std::vector<PlatformEvent>& events) override {
    // Hands the thread to the browser for up to `timeout_ms`, which a key ends early; a busy
    // wait that never sleeps hands it over all the same now and then.
    // (A busy wait looks at the clock for that every few reads only: each look costs a call out.)
    if (inputs_.empty() &&
        (timeout_ms != 0 || (++busy_reads_ % kBusyReadsALook == 0 &&
                             emscripten_get_now() - last_yield_ >= kLongestBusyMs))) {
      morbane_page_wait(timeout_ms < 0 ? -1 : timeout_ms);
      last_yield_ = emscripten_get_now();
    }
    for (PlatformEvent& event : inputs_) events.push_back(std::move(event));
    inputs_.clear();
  }

  void Show(const std::vector<Rgb>& picture, const std::vector<ScreenRect>& changed,
            bool again) override {
    static const std::vector<ScreenRect> kWhole{kWholeScreen};
    parts_.clear();
    for (const ScreenRect& part : again ? kWhole : changed) {
      if (part.Empty()) continue;
      // The canvas's bytes are red, green, blue and opaque: one word each in WebAssembly's
      // little endian order.
      for (int y = part.y; y < part.y + part.h; ++y) {
        std::uint32_t* out = &rgba_[y * kScreenWidth + part.x];
        const Rgb* in = &picture[y * kScreenWidth + part.x];
        for (int x = 0; x < part.w; ++x) {
          const Rgb rgb = in[x];
          out[x] = 0xFF000000u | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
        }
      }
      parts_.insert(parts_.end(), {part.x, part.y, part.w, part.h});
    }
    if (parts_.empty()) return;
    morbane_page_present(reinterpret_cast<const std::uint8_t*>(rgba_.data()), parts_.data(),
                         static_cast<int>(parts_.size() / 4));
  }

  void Bell() override {
    ++g_status.rings;
    morbane_page_bell();
  }

  void SetTitle(const std::string& title) override { morbane_page_title(title.c_str()); }
  void SetStatusLine(const std::vector<std::string>& parts) override {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : " · ") + part;
    morbane_page_play_status(text.c_str());
  }
  // The solver keeps its small tables: the page is all in a WebAssembly memory.
  bool SmallMemory() override { return true; }

  double FrameMs() override { return kFrameMs; }
  double ShortestSleepMs() override { return kLongestRunAheadMs; }
  bool RunsStepsAhead() override { return true; }

  void RunEnded(int status, const ScreenModel& /*screen*/) override {
    g_status.ended = 1;
    g_status.status = static_cast<std::uint32_t>(status);
    morbane_page_ended(status);
  }

  // From the page's key handler, its keypad and its STOP button.
  void Take(PlatformEvent event, int characters) {
    g_status.typed += static_cast<std::uint32_t>(characters);
    inputs_.push_back(std::move(event));
    morbane_page_wake();
  }

 private:
  std::vector<std::uint32_t> rgba_;  // the picture as the canvas takes it
  std::vector<std::int32_t> parts_;  // the parts of it that changed: x, y, w and h of each
  std::vector<PlatformEvent> inputs_;
  double last_yield_ = 0;
  unsigned busy_reads_ = 0;
};

// The page's one keyboard: its keys and those of its keypad, read to tell which keys the page
// takes from the browser; the driver reads them again through its own table.
KeyTable g_keys;

// The stage that N and the Next stage button start after the farewell, as N-S-D for ?stage=,
// drawn from the clock now; "" when the run did not end on the farewell of a stage.
std::string NextStageText() {
  if (g_status.ended != 1 || g_status.status != 0) return "";
  const std::optional<StagePreset> next =
      NextStageAfter(OutcomeOfRun(), morbane_page_seconds_of_day());
  return next ? next->number + "-" + next->size + "-" + next->difficulty : "";
}

// A key of the page, when the page or the game takes it. The host's actions of the page are
// its own where its buttons do the same (a new run, the next stage: the page again); the rest
// goes to the driver while the game runs.
bool TakeKey(const PageKey& key) {
  const KeyPress press = PressOf(key);
  const KeyMeaning meaning = g_keys.Press(press, key.key);
  const bool running = g_page != nullptr;
  HostAction action = meaning.host;
  // The page's farewell is the final screen of a run that has ended; before it N types N.
  std::string next;
  if (action == HostAction::kNone && !running && meaning.on_farewell == HostAction::kNextStage) {
    next = NextStageText();
    if (!next.empty()) action = HostAction::kNextStage;
  }
  if (action == HostAction::kNone) {
    if (meaning.Empty() || !running) return false;
  } else {
    // Keys the page has no use for stay the browser's (its own full screen and screenshots too).
    if ((EntryOf(action).places & kInPage) == 0) return false;
    // A held key acts once.
    if (press.repeat) return true;
    if (action == HostAction::kNewRun) {
      morbane_page_new_run();
      return true;
    }
    if (action == HostAction::kNextStage) {
      morbane_page_next_stage(next.c_str());
      return true;
    }
    // The panel and the clear view need the game running; once it has ended their keys do
    // nothing, and open nothing of the browser's either (its help, for F1).
    if (!running) return true;
  }
  PlatformEvent event;
  event.kind = PlatformEvent::Kind::kKey;
  event.press = press;
  event.text = std::string(key.key);
  g_page->Take(std::move(event), static_cast<int>(meaning.characters.size()));
  return true;
}

// Space and Return press the button (or follow the link) that has the focus, as anywhere on
// the web, and do not reach the game; every other key the game takes does not press it.
bool PressesFocused(const PageKey& key) {
  return !key.ctrl && !key.alt && !key.meta && (key.key == " " || key.key == "Enter") &&
         morbane_page_control_focused() != 0;
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  const PageKey key{event->key,         event->code,         event->ctrlKey != 0,
                    event->altKey != 0, event->metaKey != 0, event->repeat != 0};
  if (PressesFocused(key)) return EM_FALSE;
  return TakeKey(key) ? EM_TRUE : EM_FALSE;
}

}  // namespace

int RunInPage(void (*game)(), const std::optional<StagePreset>& stage, bool clear_view) {
  // The screen outlives the run: the final picture stays, and the page can still read it.
  static ScreenModel screen;
  g_screen = &screen;
  WebPage page;
  RealTimeDriver driver(screen, page);
  StatusKeeper status(screen);
  std::optional<QuickStartSource> quick_start;
  RealTimeRuns runs;
  if (stage) runs.first_source = &quick_start.emplace(*stage);
  runs.observers.push_back(&status);
  ClearViewSwitch clear(driver, screen, clear_view, [](bool on) { morbane_page_clear_view(on); });
  runs.observers.push_back(&clear);
  if (clear_view) morbane_page_clear_view(1);
  // The page's last picture stays; a new run loads the page again. The summary goes to the
  // browser's console, as the window's goes to the terminal.
  runs.hold_final_screen = false;
  return RunRealTime(screen, driver, game, runs);
}

}  // namespace morbane

// Called by the page (host/web/page.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void morbane_press_stop() {
  if (morbane::g_page == nullptr) return;
  morbane::PlatformEvent stop;
  stop.kind = morbane::PlatformEvent::Kind::kStop;
  morbane::g_page->Take(std::move(stop), 0);
}

// A press of the mouse, a finger or a pen on picture pixel (x, y) of the screen.
EMSCRIPTEN_KEEPALIVE void morbane_press_pointer(int x, int y) {
  if (morbane::g_page == nullptr) return;
  morbane::PlatformEvent press;
  press.kind = morbane::PlatformEvent::Kind::kPointer;
  press.point = {x, y};
  morbane::g_page->Take(std::move(press), 1);
}

// A key of the page's keypad, named as a keydown names it (`key` as typed, `code` its place),
// which goes to the game as the keyboard's does.
EMSCRIPTEN_KEEPALIVE void morbane_press_key(const char* key, const char* code) {
  if (morbane::g_page == nullptr || key == nullptr || code == nullptr) return;
  morbane::TakeKey(morbane::PageKey{key, code});
}

// The Keys button: the panel of the comfort keys over the screen, as the page's F1 lays it.
EMSCRIPTEN_KEEPALIVE void morbane_show_keys() {
  if (morbane::g_page == nullptr) return;
  morbane::TakeKey(morbane::PageKey{"F1", "F1"});
}

// The stage that the Next stage button starts after the farewell, as N-S-D for ?stage=, drawn
// from the clock now; "" when the run did not end on the farewell of a stage.
EMSCRIPTEN_KEEPALIVE const char* morbane_next_stage() {
  static std::string text;
  text = morbane::NextStageText();
  return text.c_str();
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
