// The real-time driver: the waits, the pictures, the keys and the requests of the window and
// the page, and their final screen.
#include "host/driver/real_time.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "flow/texts.h"
#include "host/base/run.h"

namespace morbane {
namespace {

// The solver's work in the idle time of play where it has no thread of its own (the page):
// slices of this long, of chunks of this many nodes, so that a slice ends within 2 ms of work (a
// node takes some 15 microseconds, one that builds a region's table up to half a millisecond).
constexpr double kSolverSliceMs = 1;
constexpr std::uint64_t kSolverChunkNodes = 8;

// A signal to end lets the game's forced quit run this long before the run is cut short.
constexpr double kEndingGraceMs = 500;

double Wrapped(double seconds_of_day) {
  const double t = std::fmod(seconds_of_day, 86400.0);
  return t < 0 ? t + 86400.0 : t;
}

}  // namespace

RealTimeDriver::RealTimeDriver(ScreenModel& screen, RealTimePlatform& platform)
    : screen_(&screen),
      platform_(platform),
      pacer_(platform.ShortestSleepMs()),
      cadence_(platform.FrameMs()),
      pixels_(kScreenWidth * kScreenHeight, 0),
      solver_(StageSolver::Background(platform.SmallMemory()), true) {
  pacer_.set_runs_ahead(platform.RunsStepsAhead());
}

void RealTimeDriver::SetOverlay(std::function<void(std::vector<Rgb>&)> overlay) {
  overlay_ = std::move(overlay);
  show_whole_ = true;
}

void RealTimeDriver::StartRun(RunSource* source, bool flush_keys) {
  quit_requests_ = 0;
  new_run_asked_ = false;
  answer_owed_ = false;
  answer_now_ = false;
  last_read_due_ms_ = 0;
  waiting_ = false;
  in_read_ = false;
  held_.clear();
  key_panel_ = panel_took_key_ = false;
  show_whole_ = true;
  pacer_.Restart();
  source_ = source;
  source_shows_ = source == nullptr || source->Shows();
  clock_offset_ = 0;
  solver_.Forget();
  report_ = PlayReport{};
  clock_read_old_ms_.reset();
  status_end_.reset();
  shown_status_facts_.reset();
  status_revision_ = ~std::uint64_t{0};
  if (flush_keys) {
    // Keys typed before the run began do not reach it.
    events_.clear();
    platform_.WaitForEvents(0, events_);
  }
  ShowTitle(false);
  for (RunObserver* observer : observers_) observer->RunStarts(GameClock());
  // A source that shows nothing (the quick start) leaves the last run's picture in place until
  // its first screen, the play screen, rather than a blank one in between.
  if (source_shows_) Present();
  // The run's first picture follows at once, not a refresh after the blank one.
  cadence_.KeyDelivered();
}

// ---- The backend's calls --------------------------------------------------------------------

void RealTimeDriver::GatherInput(InputSink& sink, bool wait) {
  CallIn();
  last_read_due_ms_ = pacer_.DueMs();
  waiting_ = wait;
  for (RunObserver* observer : observers_) observer->ReadBegins(wait);
  bool handed = false;
  if (source_ != nullptr) {
    SourceRead read;
    if (source_->Read(wait, read)) {
      if (source_shows_) {
        Drain(sink, 0);
        PresentIfDue();
        if (read.wait_ms > 0) SleepPaced(read.wait_ms, sink);
      }
      in_read_ = true;
      for (HandedInput& input : read.inputs) Hand(sink, std::move(input));
      in_read_ = false;
      if (read.inputs.empty())
        for (RunObserver* observer : observers_) observer->ReadFoundNothing();
      for (RunObserver* observer : observers_) observer->ReadEnds();
      return;
    }
    EndSource();
  }
  in_read_ = true;
  handed = !held_.empty();
  HandHeld(sink);
  handed = Drain(sink, 0) || handed;
  // A read that hands the game a key shows nothing: the next picture is the one the game draws
  // for the key, with whatever else has changed (the clock line), at once.
  if (!handed) PresentIfDue();
  if (!handed) {
    for (RunObserver* observer : observers_) observer->ReadFoundNothing();
    if (wait) {
      // A blocked wait for a key: nothing changes until an event comes, unless a picture is due.
      if (!Drain(sink, RealTimePlatform::kForever)) PresentIfDue();
    }
  }
  in_read_ = false;
  for (RunObserver* observer : observers_) observer->ReadEnds();
}

void RealTimeDriver::SpendTime(double ms, InputSink& sink) {
  Spend(ms, sink, false);
}

void RealTimeDriver::SpendIdleTime(double ms, InputSink& sink) {
  Spend(ms, sink, true);
}

void RealTimeDriver::Spend(double ms, InputSink& sink, bool idle) {
  CallIn();
  waiting_ = false;
  for (RunObserver* observer : observers_) observer->SpendBegins(ms, idle);
  if (source_ != nullptr) source_->Spend(ms);
  if (!source_shows_) {
    // The quick start spends no time and shows nothing.
  } else if (idle && !(source_ != nullptr && source_->PacesIdlePolls())) {
    // The game polls in a loop that nothing times: whatever it shows changes only with a key,
    // a STOP press, an event of the platform, or the next second of the clock. It sleeps until
    // the first of them, and the next counted pause starts a schedule of its own.
    const bool held_key = HoldChangedPicture(sink);
    pacer_.Restart();
    const bool delivered = Drain(sink, 0) || held_key;
    PresentIfDue();
    if (!delivered && ClockShownIsOld()) {
      // A counted pause (a hint) spanned the clock's change: the game reads it at once.
    } else if (!delivered) {
      // A millisecond past the tick, since the time of day and the steady clock drift apart.
      // The solver's work on the stage in play takes what it can of the sleep.
      const double until = platform_.NowMs() + MillisUntilClockTicks(GameClock()) + 1;
      if (!SolveWhileIdle(sink, until)) {
        const double left = until - platform_.NowMs();
        if (left > 0) Drain(sink, left);
        PresentIfDue();
      }
    }
  } else {
    // A key ends the sleep so that the game sees it at once; the schedule makes up for it.
    const bool held_key = HoldChangedPicture(sink);
    double sleep = pacer_.Step(ms, platform_.NowMs());
    bool delivered = Drain(sink, 0) || held_key;
    PresentIfDue();
    while (sleep > 0 && !delivered) {
      delivered = Drain(sink, sleep);
      PresentIfDue();
      sleep = pacer_.Remaining(platform_.NowMs());
    }
  }
  for (RunObserver* observer : observers_) observer->SpendEnds();
}

bool RealTimeDriver::SolveWhileIdle(InputSink& sink, double until_ms) {
  while (solver_.HasWork()) {
    // A slice of a few milliseconds, then the platform's events: a key waits no longer than
    // that, and the page's thread goes back to the browser between slices.
    const double now = platform_.NowMs();
    if (now >= until_ms) return false;
    const double slice_end = std::min(until_ms, now + kSolverSliceMs);
    do solver_.Work(kSolverChunkNodes);
    while (solver_.HasWork() && platform_.NowMs() < slice_end);
    const bool delivered = Drain(sink, 1);
    PresentIfDue();
    if (delivered) return true;
  }
  return false;
}

double RealTimeDriver::SecondsOfDay() {
  double t = GameClock();
  // What the game shows of this reading goes out of date at the clock's next change.
  clock_read_old_ms_ = platform_.NowMs() + MillisUntilClockTicks(t);
  for (RunObserver* observer : observers_) t = observer->ClockRead(t);
  return t;
}

bool RealTimeDriver::ClockShownIsOld() {
  // Once for each reading, so that a loop that shows no clock still sleeps.
  if (!clock_read_old_ms_ || *clock_read_old_ms_ > platform_.NowMs()) return false;
  clock_read_old_ms_.reset();
  return true;
}

double RealTimeDriver::GameClock() {
  if (source_ != nullptr)
    if (const std::optional<double> t = source_->SecondsOfDay()) return *t;
  return Wrapped(platform_.SecondsOfDay() + clock_offset_);
}

double RealTimeDriver::SummaryClock() {
  if (source_ != nullptr)
    if (const std::optional<double> t = source_->TimeLineSecondsOfDay()) return *t;
  return GameClock();
}

void RealTimeDriver::Bell() {
  platform_.Bell();
}

void RealTimeDriver::ProgramEnded(int status) {
  Present();
  for (RunObserver* observer : observers_) observer->RunEnded(status);
  platform_.RunEnded(status, *screen_);
}

void RealTimeDriver::Reported(const PlayReport& report) {
  report_ = report;
  solver_.Follow(report_);
  for (RunObserver* observer : observers_) observer->Reported(report_);
}

// ---- Sources ----------------------------------------------------------------------------------

void RealTimeDriver::EndSource() {
  // The source's clock carries on into live play: one time line from START to the end.
  if (const std::optional<double> t = source_->SecondsOfDay())
    clock_offset_ = *t - platform_.SecondsOfDay();
  source_ = nullptr;
  source_shows_ = true;
  pacer_.Restart();
}

void RealTimeDriver::SleepPaced(double ms, InputSink& sink) {
  // A wait of the run the source replays. A STOP press ends it, as the game would see it at once.
  // Steps that run ahead sleep all of it, since nothing follows it that could make it up; what
  // they changed before it is shown at its own time first, not once the wait is over.
  if (HoldChangedPicture(sink)) {
    pacer_.Restart();
    return;
  }
  double sleep = pacer_.Step(ms, platform_.NowMs());
  if (pacer_.runs_ahead()) sleep = pacer_.AheadMs(platform_.NowMs());
  while (sleep > 0) {
    if (Drain(sink, sleep)) break;
    PresentIfDue();
    const double now = platform_.NowMs();
    sleep = pacer_.runs_ahead() ? pacer_.AheadMs(now) : pacer_.Remaining(now);
  }
  pacer_.Restart();
}

bool RealTimeDriver::HoldChangedPicture(InputSink& sink) {
  // Steps that ran ahead of their time changed the picture: it is shown at that time, which is
  // the schedule's due time now, unless a key comes first. Returns whether one came.
  while (Dirty() && HeldBack(platform_.NowMs())) {
    if (Drain(sink, pacer_.AheadMs(platform_.NowMs()))) return true;
  }
  PresentIfDue();
  return false;
}

// ---- Input ------------------------------------------------------------------------------------

void RealTimeDriver::Hand(InputSink& sink, HandedInput input) {
  if (input.kind == HandedInput::Kind::kStop) {
    sink.PressStop();
    for (RunObserver* observer : observers_) {
      if (in_read_)
        observer->Handed(input);
      else
        observer->StopWhileSpending();
    }
    return;
  }
  // Keys that come while time is spent reach the game at its next read, as they would have.
  if (!in_read_) {
    held_.push_back(std::move(input));
    return;
  }
  for (RunObserver* observer : observers_) observer->Handed(input);
  if (input.kind == HandedInput::Kind::kPointer)
    sink.PressPointer(input.point.x, input.point.y);
  else
    sink.PushKey(std::move(input.key));
}

void RealTimeDriver::HandHeld(InputSink& sink) {
  std::vector<HandedInput> held = std::move(held_);
  held_.clear();
  for (HandedInput& input : held) Hand(sink, std::move(input));
}

bool RealTimeDriver::NoteEnding(InputSink& sink) {
  // SIGTERM or SIGHUP: the STOP key first, which at most screens ends the game at once through
  // its forced quit, with that screen and text; where the game waits for a key, which a STOP
  // press waits for too, or when the ending takes longer than the grace, the run is cut short.
  if (!platform_.EndingAsked()) return false;
  const double now = platform_.NowMs();
  if (!ending_since_) {
    ending_since_ = now;
    Hand(sink, {HandedInput::Kind::kStop, "", {}, true});
    return true;
  }
  if (waiting_ || now - *ending_since_ >= kEndingGraceMs) throw RunCut{0, ""};
  return false;
}

bool RealTimeDriver::Drain(InputSink& sink, double timeout_ms) {
  if (NoteEnding(sink)) return true;
  if (timeout_ms != 0 && Dirty()) {
    // A changed picture cuts the sleep short when it is due.
    const double due = PictureWaitMs(platform_.NowMs());
    timeout_ms = timeout_ms < 0 ? due : std::min(timeout_ms, due);
    timeout_ms = std::max(timeout_ms, 1.0);
  }
  events_.clear();
  platform_.WaitForEvents(timeout_ms, events_);
  if (events_.empty()) return timeout_ms != 0 && NoteEnding(sink);
  // The events are taken off the driver's list first: handing one over may throw.
  std::vector<PlatformEvent> events = std::move(events_);
  events_.clear();
  bool delivered = false;
  for (const PlatformEvent& event : events) {
    const Request request = Take(event, sink);
    delivered = delivered || request == Request::kDelivered;
    Act(request);
  }
  return delivered;
}

RealTimeDriver::Request RealTimeDriver::Take(const PlatformEvent& event, InputSink& sink) {
  using Kind = PlatformEvent::Kind;
  if (KeyPanelTakes(event)) return Request::kNone;
  const bool player_keys = source_ == nullptr || source_->TakesPlayerKeys();
  KeyMeaning meaning;
  switch (event.kind) {
    case Kind::kQuit:
      // A STOP press made while the game waits for a key acts only once the key is typed, so a
      // second request to quit ends the run at once.
      if (++quit_requests_ > 1) return Request::kQuit;
      [[fallthrough]];
    case Kind::kStop:
      Hand(sink, {HandedInput::Kind::kStop, "", {}, true});
      OweAnswer();
      return Request::kDelivered;
    case Kind::kOther:
      keys_.Other();
      return Request::kNone;
    case Kind::kPointer:
      keys_.Other();
      if (!player_keys) return Request::kNone;
      for (RunObserver* observer : observers_) observer->Arrived();
      Hand(sink, {HandedInput::Kind::kPointer, "", event.point, true});
      OweAnswer();
      return Request::kDelivered;
    case Kind::kKey:
      meaning = keys_.Press(event.press, event.text);
      if (meaning.host != HostAction::kNone) {
        // A held key acts once; F2 waits until the player has the keys.
        if (event.press.repeat || (meaning.host == HostAction::kNewRun && !player_keys))
          return Request::kNone;
        return Carry(meaning.host);
      }
      break;
    case Kind::kText:
      meaning = keys_.Typed(event.text);
      break;
  }
  if (!player_keys) meaning.characters.clear();
  if (meaning.stop) Hand(sink, {HandedInput::Kind::kStop, "", {}, true});
  for (std::string& character : meaning.characters)
    Hand(sink, {HandedInput::Kind::kKey, std::move(character), {}, true});
  if (!meaning.stop && meaning.characters.empty()) return Request::kNone;
  for (RunObserver* observer : observers_) observer->Arrived();
  OweAnswer();
  return Request::kDelivered;
}

void RealTimeDriver::SwitchLanguage() {
  // The next run speaks the other language; this one ends as F2 ends it.
  SetLanguage(GameLanguage() == Language::kJapanese ? Language::kEnglish : Language::kJapanese);
}

void RealTimeDriver::TakeAction(HostAction action, std::function<void()> act) {
  for (auto& [taken, its_act] : taken_) {
    if (taken != action) continue;
    its_act = std::move(act);
    return;
  }
  taken_.emplace_back(action, std::move(act));
}

RealTimeDriver::Request RealTimeDriver::Carry(HostAction action) {
  // A comfort's action is its own; a new run unwinds the run from the call it came in (Act); a
  // picture of the screen is the driver's, as it shows the picture; any other action is the
  // platform's own.
  for (const auto& [taken, act] : taken_) {
    if (taken != action || !act) continue;
    act();
    show_whole_ = true;
    return Request::kNone;
  }
  switch (action) {
    case HostAction::kNewRun:
      return Request::kNewRun;
    case HostAction::kLanguage:
      SwitchLanguage();
      return Request::kNewRun;
    case HostAction::kSaveScreen:
      SaveScreen();
      break;
    case HostAction::kKeyPanel:
      ShowKeyPanel(true);
      break;
    case HostAction::kToGo:
      // The count shows at once, and its proof when it comes.
      solver_.AskToGo();
      ShowTitle(false);
      break;
    case HostAction::kNone:
    case HostAction::kNextStage:  // the farewell's alone (HoldFinalScreen)
    case HostAction::kTodayStage:
    case HostAction::kCopyResult:
      break;
    case HostAction::kFullScreen:
    case HostAction::kClearView:
    case HostAction::kStatusLine:
      platform_.CarryOut(action);
      show_whole_ = true;
      break;
  }
  return Request::kNone;
}

void RealTimeDriver::Act(Request request) {
  switch (request) {
    case Request::kNewRun:
      new_run_asked_ = true;
      throw morbane::NewRunAsked{};
    case Request::kQuit:
      throw RunCut{0, ""};
    case Request::kNone:
    case Request::kDelivered:
      break;
  }
}

}  // namespace morbane
