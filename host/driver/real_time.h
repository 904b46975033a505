// The driver of every platform that keeps real time (the window, the page): the one Backend of
// both, and what a platform gives it.
//
// The driver paces the busy waits (Pacer), sleeps through idle polls until the next moment
// anything can change, shows pictures on the one cadence (PresentCadence), turns the platform's
// key presses into the game's characters through the one key table, and acts on the platform's
// requests (a new run, a picture of the screen, quit), and hands the host's other keys (full
// screen) to the platform. A platform gives only what
// differs: its time, a wait for its events, showing a changed part of the picture, the bell and
// the title.
//
// Nothing here throws but what console/backend.h allows: a RunCut (NewRunAsked among them)
// leaves GatherInput, SpendTime and SpendIdleTime only. A request that comes anywhere else (on
// the final screen) is a value that the run loop (host/driver/real_time_run.h) acts on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/play_report.h"
#include "console/screen_model.h"
#include "host/base/run_parts.h"
#include "host/comforts/day_stage.h"
#include "host/comforts/key_panel.h"
#include "host/comforts/status_line.h"
#include "host/driver/keys.h"
#include "host/driver/pacer.h"
#include "host/driver/present.h"
#include "host/driver/solver_thread.h"
#include "solver/stage_solver.h"

namespace morbane {

// One thing that happened on a platform.
struct PlatformEvent {
  enum class Kind {
    kKey,      // a key pressed: `press`, with `text` where the platform tells it with the press
    kText,     // text typed, in an event of its own right after its key's press
    kPointer,  // a press of the pointer on `point`, a pixel of the 640 x 400 picture
    kOther,    // any other event: the next text is not the keypad's echo
    kStop,     // the platform's STOP (the page's button, the window's close button)
    kQuit,     // a request to quit (the window's quit request, SIGINT): STOP; a second ends the run
  };
  Kind kind = Kind::kOther;
  KeyPress press;
  std::string text;
  PicturePoint point;
};

// What a platform that keeps real time does for the driver.
class RealTimePlatform {
 public:
  virtual ~RealTimePlatform() = default;

  // Waits for events without end.
  static constexpr double kForever = -1;

  // Milliseconds on a steady clock.
  virtual double NowMs() = 0;
  // The local time of day, seconds since midnight with their fraction.
  virtual double SecondsOfDay() = 0;
  // Waits up to `timeout_ms` (0: only takes what has arrived; kForever) for the first event, and
  // adds it and whatever came along to `events`.
  virtual void WaitForEvents(double timeout_ms, std::vector<PlatformEvent>& events) = 0;
  // A signal asked the program to end (SIGTERM, SIGHUP).
  virtual bool EndingAsked() { return false; }
  // Shows `picture` (640 x 400, whole), of which the parts `changed` (rectangles, which may
  // overlap; none when nothing changed) may differ from what was shown; `again`: all of it is to
  // be drawn again (a new run, full screen, an overlay).
  virtual void Show(const std::vector<Rgb>& picture, const std::vector<ScreenRect>& changed,
                    bool again) = 0;
  // Whether the platform must show the picture again (its window was exposed or resized).
  virtual bool NeedsShowing() { return false; }
  virtual void Bell() = 0;
  virtual void SetTitle(const std::string& /*title*/) {}
  // The status line (host/comforts/status_line.h), for a platform that shows it beside the
  // picture: its parts, none before play.
  virtual void SetStatusLine(const std::vector<std::string>& /*parts*/) {}
  // Saves `picture` (640 x 400, as shown) where the platform keeps pictures of the screen: the
  // file's name, or nothing when it was not saved (or the platform keeps none).
  virtual std::optional<std::string> SavePicture(const std::vector<Rgb>& /*picture*/) {
    return std::nullopt;
  }
  // An action of the host that the platform carries out itself (full screen).
  virtual void CarryOut(HostAction /*action*/) {}
  // The display's refresh, in milliseconds; it may change between calls.
  virtual double FrameMs() = 0;
  // The shortest sleep of a busy wait (see Pacer).
  virtual double ShortestSleepMs() { return FrameMs(); }
  // Whether the busy waits' steps run ahead of their time, up to the shortest sleep, and the
  // pictures they change wait for it (see Pacer): for a platform whose every waking costs far
  // more than a picture.
  virtual bool RunsStepsAhead() { return false; }
  // The run has ended with `status`; its final screen, `screen`, is shown.
  virtual void RunEnded(int /*status*/, const ScreenModel& /*screen*/) {}
  // The platform keeps little memory (the page): the solver keeps its small tables.
  virtual bool SmallMemory() { return false; }
  // Puts a line of text on the system's clipboard (C on the farewell of the day's stage).
  virtual void CopyText(const std::string& /*text*/) {}
};

// What the player chose on the final screen: quit, a new run (F2), the next stage (N), the stage
// of the day (D).
enum class FinalChoice { kQuit, kNewRun, kNextStage, kTodayStage };

class RealTimeDriver final : public Backend {
 public:
  RealTimeDriver(ScreenModel& screen, RealTimePlatform& platform);

  // Backend.
  void GatherInput(InputSink& sink, bool wait) override;
  void SpendTime(double ms, InputSink& sink) override;
  void SpendIdleTime(double ms, InputSink& sink) override;
  double SecondsOfDay() override;
  void Bell() override;
  void ProgramEnded(int status) override;
  Advisor* StageAdvisor() override { return &solver_; }
  void Reported(const PlayReport& report) override;

  // What the game last reported of its play (a fresh report before a run's first read).
  const PlayReport& Report() const { return report_; }

  // A new run: its source (nullptr: the player alone), and nothing of the last run's picture,
  // keys or requests kept; `flush_keys`: keys typed before it do not reach it. The observers
  // are told. The screen model is the run's fresh one.
  void StartRun(RunSource* source, bool flush_keys);
  void AddObserver(RunObserver* observer) { observers_.push_back(observer); }
  void ClearObservers() { observers_.clear(); }
  // Whether the run just ended was ended by F2.
  bool NewRunAsked() const { return new_run_asked_; }
  // Whether a signal or a second request to quit asks the program to go at once.
  bool QuitNow() const { return quit_requests_ > 1 || platform_.EndingAsked(); }

  // After the final screen: the farewell (`farewell`) stays until a key, any other final screen
  // (the forced quit) a little while, which a key ends sooner. Returns what the player chose;
  // N chooses the next stage on a farewell that `offers_next_stage`.
  FinalChoice HoldFinalScreen(bool farewell, bool offers_next_stage = false);

  // Comforts land here. `overlay` draws over the picture that is shown (never over the screen
  // model).
  void SetOverlay(std::function<void(std::vector<Rgb>& picture)> overlay);
  // `act` carries out the host's `action` from now on (a comfort's: the clear view), in place of
  // the driver or the platform; the whole picture is shown again after it.
  void TakeAction(HostAction action, std::function<void()> act);
  // The overlay draws something else now though the screen model has not changed: the whole
  // picture is shown again when the next picture is due.
  void OverlayChanged() { show_whole_ = true; }
  // The picture as it was last shown, overlay and key panel included.
  const std::vector<Rgb>& ShownPicture() const;
  // Whether the panel of the comfort keys (F1) lies over the picture.
  bool KeyPanelShown() const { return key_panel_; }
  // `best_of` tells the player's fewest rolls on the stage of a report (the records), for the
  // status line once the stage has ended.
  void SetBestOf(std::function<std::optional<int>(const PlayReport&)> best_of) {
    best_of_ = std::move(best_of);
  }
  // `note` gives a last line of the panel of the comfort keys (F1), where it says anything: the
  // records' totals and the days in a row.
  void SetPanelNote(std::function<KeyPanelLine()> note) { panel_note_ = std::move(note); }
  // `today` gives the stage of the day of the local date (kept by the caller from one call to
  // the next of the same day): D on the farewell starts it, the status line names it, and C on
  // its farewell copies its result.
  void SetDayStage(std::function<std::optional<DayStage>()> today) { today_ = std::move(today); }
  std::optional<DayStage> TodayStage() const { return today_ ? today_() : std::nullopt; }
  // The ladder's level of the run's stage, which the status line shows; none for a stage off
  // the ladder.
  void SetLadderLevel(std::optional<int> level) { ladder_level_ = level; }
  // The game's time of day (the observers do not see this reading).
  double GameClock();
  // The time of day that ends a run's summary: the game's, or while a source plays, the time
  // line of the run it replays.
  double SummaryClock();
  // Saves what is shown into the pictures folder (F12, Print Screen), and tells the observers;
  // the key panel is not part of the screen and is left out.
  void SaveScreen();
  // The solver of the stage in play, which works beside the player (on a thread of its own, or
  // in the idle time of play on the page); the title in play shows the stage, the rolls and the
  // par.
  SolverThread& Solver() { return solver_; }

 private:
  // What an event of the platform asks of the driver: nothing more, input for the game, or a
  // request that the driver acts on.
  enum class Request { kNone, kDelivered, kNewRun, kQuit };

  bool Drain(InputSink& sink, double timeout_ms);
  Request Take(const PlatformEvent& event, InputSink& sink);
  Request Carry(HostAction action);
  void SwitchLanguage();
  void Act(Request request);
  FinalChoice WaitOnFinalScreen(bool farewell);
  std::optional<FinalChoice> FinalScreenEvent(const PlatformEvent& event);
  bool KeyPanelTakes(const PlatformEvent& event);
  void ShowKeyPanel(bool shown);
  bool NoteEnding(InputSink& sink);
  void Hand(InputSink& sink, HandedInput input);
  void HandHeld(InputSink& sink);
  void Spend(double ms, InputSink& sink, bool idle);
  void SleepPaced(double ms, InputSink& sink);
  bool HoldChangedPicture(InputSink& sink);
  void OweAnswer();
  bool HeldBack(double now_ms) const;
  bool Answering() const;
  double PictureWaitMs(double now_ms) const;
  void EndSource();
  void CallIn();
  void PresentIfDue();
  void Present();
  bool Dirty() const;
  void ShowTitle(bool farewell);
  void ShowStatus(bool farewell, const std::optional<ParOfStage>& par);
  bool SolveWhileIdle(InputSink& sink, double until_ms);
  bool ClockShownIsOld();

  ScreenModel* screen_;
  RealTimePlatform& platform_;
  KeyTable keys_;
  Pacer pacer_;
  PresentCadence cadence_;
  std::vector<Rgb> pixels_;          // the screen model's picture
  std::vector<Rgb> shown_;           // what was last shown: the picture with the overlay
  std::vector<ScreenRect> changed_;  // the parts of the picture that the screen model changed
  std::function<void(std::vector<Rgb>&)> overlay_;
  std::vector<std::pair<HostAction, std::function<void()>>> taken_;  // actions of comforts
  std::string shown_title_;
  std::uint64_t status_revision_ = ~std::uint64_t{0};
  std::optional<long> status_end_;  // the seconds from START to the stage's end, once it ended
  std::optional<StatusFacts> shown_status_facts_;
  std::function<std::optional<int>(const PlayReport&)> best_of_;
  std::function<KeyPanelLine()> panel_note_;
  std::function<std::optional<DayStage>()> today_;
  std::optional<int> ladder_level_;
  // The day's stage when it is the report's stage.
  std::optional<DayStage> DayStageInPlay() const;
  std::vector<KeyPanelLine> PanelLines() const;
  // What the title shown tells: the farewell's or play's, the stage, the rolls and the par.
  struct TitleFacts {
    bool farewell = false;
    bool offers_next_stage = false;
    bool started = false;
    float stage_number = 0;
    int board_size = 0;
    float difficulty = 0;
    int rolls = -1;
    std::optional<ParOfStage> par;
    // The solver's word on the board: the hint's, and the rolls left once F5 asked.
    HintNote note = HintNote::kNone;
    bool to_go_asked = false;
    std::optional<ParOfStage> to_go;
    bool operator==(const TitleFacts&) const = default;
  };
  std::optional<TitleFacts> title_facts_;
  PlayReport report_;
  std::uint64_t shown_revision_ = 0;
  bool show_whole_ = true;
  bool answer_owed_ = false;  // a key or STOP press was delivered since the last call-in
  // Steps that run ahead: a key or STOP press came after a read that was due later had run, so
  // the game would have seen it there, and its answer goes at once.
  bool answer_now_ = false;
  double last_read_due_ms_ = 0;  // when the last read was due on the schedule
  // When the clock the game last read shows another second (the steady clock's milliseconds).
  std::optional<double> clock_read_old_ms_;
  bool waiting_ = false;  // the game waits for a key
  bool in_read_ = false;  // within GatherInput: keys go to the game, else they are held
  int quit_requests_ = 0;
  bool new_run_asked_ = false;
  bool key_panel_ = false;              // the panel of the comfort keys lies over the picture
  bool panel_took_key_ = false;         // the key that closed it may still send its text
  bool offers_next_stage_ = false;      // the final screen held is a farewell that N goes on from
  std::optional<double> ending_since_;  // when NoteEnding pressed STOP
  std::vector<HandedInput> held_;       // keys that came while time was spent
  std::vector<PlatformEvent> events_;
  RunSource* source_ = nullptr;
  bool source_shows_ = true;
  double clock_offset_ = 0;  // the game's clock against the platform's, after a source's clock
  std::vector<RunObserver*> observers_;
  SolverThread solver_;
};

}  // namespace morbane
