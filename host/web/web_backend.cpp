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
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/screen_model.h"
#include "flow/next_stage.h"
#include "flow/run_record.h"
#include "host/base/run_parts.h"
#include "host/comforts/day_stage.h"
#include "host/comforts/ladder.h"
#include "host/driver/clear_view_switch.h"
#include "host/driver/real_time.h"
#include "host/driver/real_time_run.h"
#include "host/keep/records.h"
#include "host/keep/records_text.h"
#include "host/keep/run_result.h"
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
EM_JS(void, morbane_page_switch_language, (), { Module.morbanePage.switchLanguage(); });
EM_JS(void, morbane_page_next_stage, (const char* stage), {
  Module.morbanePage.nextStage(UTF8ToString(stage));
});
// The day's result shared (C on its farewell): the share sheet where there is one, else the
// clipboard.
EM_JS(void, morbane_page_share, (const char* text), {
  Module.morbanePage.share(UTF8ToString(text));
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
// The records kept in the page's localStorage (page.js): their text's size in UTF-8 bytes, read
// now, or -1 when none are kept; then the text read, copied into `out` of `room` bytes.
EM_JS(int, morbane_page_records_size, (), {
  const text = Module.morbanePage.readRecords();
  Module.morbaneRecordsRead = text;
  return text === null ? -1 : lengthBytesUTF8(text);
});
EM_JS(void, morbane_page_records_copy, (char* out, int room), {
  stringToUTF8(Module.morbaneRecordsRead || "", out, room);
  Module.morbaneRecordsRead = null;
});
// Writes the records' whole text: 0 when the browser refuses it.
EM_JS(int, morbane_page_records_write, (const char* text), {
  return Module.morbanePage.writeRecords(UTF8ToString(text)) ? 1 : 0;
});
// Sets the text last read aside, as unreadable for the reason `why`, and says so.
EM_JS(void, morbane_page_records_set_aside, (const char* why), {
  Module.morbanePage.setRecordsAside(UTF8ToString(why));
});
EM_JS(void, morbane_page_records_changed, (), { Module.morbanePage.recordsChanged(); });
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

// The player's records, kept in the page's localStorage as the window keeps them in its file
// (the same text): read at the start, and after each stage read again, counted into and written
// whole, so that another tab's stages written meanwhile are kept. A text that cannot be read is
// set aside, and play goes on with fresh records. With `writes` false nothing is written, nor set
// aside (?records=off).
class PageRecords {
 public:
  void Start(bool writes) {
    writes_ = writes;
    records_ = Read().value_or(Records());
  }

  const Records& Held() const { return records_; }

  // What is kept now, for reading: another tab may have added to it.
  const Records& Fresh() {
    if (!writes_) return records_;  // what this page counted, which is kept nowhere
    const std::string text = Text();
    std::string reason;
    if (std::optional<Records> read = Records::FromText(text, &reason); read && !text.empty())
      records_ = std::move(*read);
    return records_;
  }

  void Add(const StageResult& result) {
    std::string error;
    if (!writes_) {
      if (!records_.Add(result, &error)) Say(error);
      return;
    }
    Records now = Read().value_or(Records());
    if (!now.Add(result, &error)) {
      Say(error);
      return;
    }
    records_ = std::move(now);
    if (morbane_page_records_write(records_.Text().c_str()) == 0)
      Say("this stage is not kept in the records: the browser's storage refused them");
    morbane_page_records_changed();
  }

  // Keeps the ladder's level (N's), read again and written whole as a stage's result is.
  void SetLevel(int level) {
    std::string error;
    if (!writes_) {
      records_.SetLevel(level, &error);
      return;
    }
    Records now = Read().value_or(Records());
    if (now.Level() == level) return;
    now.SetLevel(level, &error);
    records_ = std::move(now);
    if (morbane_page_records_write(records_.Text().c_str()) == 0)
      Say("the ladder's level is not kept: the browser's storage refused the records");
  }

 private:
  static void Say(const std::string& line) { std::fprintf(stderr, "morbane: %s\n", line.c_str()); }

  // The text kept, "" for none (or when the browser refuses its storage).
  static std::string Text() {
    const int size = morbane_page_records_size();
    if (size < 0) return "";
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    morbane_page_records_copy(text.data(), size + 1);
    text.resize(static_cast<std::size_t>(size));
    return text;
  }

  // The records kept, none for none; an unreadable text is set aside (when this page writes).
  std::optional<Records> Read() {
    const std::string text = Text();
    if (text.empty()) return std::nullopt;
    std::string reason;
    std::optional<Records> read = Records::FromText(text, &reason);
    if (!read && writes_) morbane_page_records_set_aside(reason.c_str());
    return read;
  }

  Records records_;
  bool writes_ = true;
};
PageRecords g_records;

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

// The ladder's level of the stage in play, for a stage N's ladder chose (?level=), and the par
// the solver knew when the run ended.
std::optional<int> g_ladder_level;
std::optional<ParOfStage> g_final_par;

// The stage that N and the Next stage button start after the farewell, the ladder's, as N-S-D
// for ?stage= and its level for ?level= ("N-S-D L"), drawn from the clock now; "" when the run
// did not end on the farewell of a stage. A stage of the ladder moves the level kept (at once,
// and the same however often this is asked: the level after the one it was played at).
std::string NextStageText() {
  if (g_status.ended != 1 || g_status.status != 0) return "";
  const RunOutcome outcome = OutcomeOfRun();
  if (!outcome.Played || !outcome.Farewell()) return "";
  int level = g_records.Fresh().Level();
  if (g_ladder_level) {
    level = LevelAfter(*g_ladder_level, outcome,
                       g_final_par ? std::optional<int>(g_final_par->rolls) : std::nullopt);
    g_records.SetLevel(level);
  }
  const LadderStage next =
      NextLadderStage(level, morbane_page_seconds_of_day(), outcome.StageNumber);
  return next.preset.number + "-" + next.preset.size + "-" + next.preset.difficulty + " " +
         std::to_string(LevelOf(level).level);
}

// The stage of the day of the local date, found once a day.
std::optional<DayStage> TodayStage() {
  static std::optional<DayStage> today;
  const std::string date = LocalDate(std::time(nullptr));
  if (!today || today->date != date) today = DayStageOf(date);
  return today;
}

// After the farewell of a stage: the day's stage as N-S-D for ?stage= (D, the Today button can
// start it at any time), and the day's result as its line when the stage was the day's; "" for
// none.
bool AfterTheFarewell() {
  return g_status.ended == 1 && g_status.status == 0 && OutcomeOfRun().Farewell();
}
std::string TodayStageText() {
  const std::optional<DayStage> today = TodayStage();
  return today ? DayStageText(*today) : "";
}
std::string DayResultText() {
  if (!AfterTheFarewell()) return "";
  const RunOutcome outcome = OutcomeOfRun();
  const std::optional<DayStage> today = TodayStage();
  if (!today || !IsDayStage(*today, outcome.StageNumber, outcome.BoardSize, outcome.Difficulty))
    return "";
  return DayResultLine(*today, outcome.StageEnding == RunRecord::Ending::kSolved, outcome.Rolls,
                       outcome.Hints);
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
  // D: the day's stage; C: the day's result shared, on its farewell alone.
  std::string day;
  if (action == HostAction::kNone && !running && AfterTheFarewell() &&
      (meaning.on_farewell == HostAction::kTodayStage ||
       meaning.on_farewell == HostAction::kCopyResult)) {
    day = meaning.on_farewell == HostAction::kTodayStage ? TodayStageText() : DayResultText();
    if (!day.empty()) action = meaning.on_farewell;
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
    if (action == HostAction::kLanguage) {
      morbane_page_switch_language();
      return true;
    }
    if (action == HostAction::kNextStage) {
      morbane_page_next_stage(next.c_str());
      return true;
    }
    if (action == HostAction::kTodayStage) {
      morbane_page_next_stage(day.c_str());
      return true;
    }
    if (action == HostAction::kCopyResult) {
      morbane_page_share(day.c_str());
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

int RunInPage(void (*game)(), const PageStart& start) {
  const std::optional<StagePreset>& stage = start.stage;
  const bool clear_view = start.clear_view;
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
  // The records: each stage ended on its farewell, and the player's best for the status line.
  g_records.Start(start.records);
  driver.SetBestOf([](const PlayReport& report) -> std::optional<int> {
    const StageRecord* kept =
        g_records.Held().Find(report.stage_number, report.board_size, report.difficulty);
    if (kept == nullptr) return std::nullopt;
    return kept->best_rolls;
  });
  driver.SetDayStage(TodayStage);
  driver.SetPanelNote(
      [] { return RecordsPanelLine(g_records.Fresh(), LocalDate(std::time(nullptr))); });
  g_ladder_level = start.ladder_level;
  runs.first_ladder_level = start.ladder_level;
  runs.ended = [](const RunOutcome& outcome, const std::optional<ParOfStage>& par) {
    g_final_par = par;
    if (const std::optional<StageResult> result =
            ResultOfRun(outcome, par, LocalDate(std::time(nullptr))))
      g_records.Add(*result);
  };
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

// The stage of the day of the date `year`-`month`-`day`, "N-S-D par P", as morbane --day-stage
// prints it but for the date; "" for a day the calendar has not. Valid until the next call.
// (Numbers, not a text: the page calls it while the game sleeps, when it cannot pass one.)
EMSCRIPTEN_KEEPALIVE const char* morbane_day_stage(int year, int month, int day) {
  static std::string text;
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
  const std::optional<morbane::DayStage> stage = morbane::DayStageOf(date);
  text = stage ? morbane::DayStageText(*stage) + " par " + std::to_string(stage->par) : "";
  return text.c_str();
}

// The Today button: the stage of the day of the local date, as N-S-D for ?stage=.
EMSCRIPTEN_KEEPALIVE const char* morbane_today_stage() {
  static std::string text;
  text = morbane::TodayStageText();
  return text.c_str();
}

// The Share button: the day's result as its line, after the farewell of the day's stage; ""
// otherwise.
EMSCRIPTEN_KEEPALIVE const char* morbane_day_result() {
  static std::string text;
  text = morbane::DayResultText();
  return text.c_str();
}

// The records as the Records button shows them: lines of text, one a line; valid until the next
// call.
EMSCRIPTEN_KEEPALIVE const char* morbane_records_summary() {
  static std::string text;
  text.clear();
  for (const std::string& line :
       morbane::RecordsSummary(morbane::g_records.Fresh(), morbane::LocalDate(std::time(nullptr))))
    text += line + "\n";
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
