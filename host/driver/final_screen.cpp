// The real-time driver's final screen: how long it stays, the farewell's keys, and the title.
#include <algorithm>
#include <cmath>

#include "flow/texts.h"
#include "host/base/run_summary.h"
#include "host/comforts/status_line.h"
#include "host/comforts/title.h"
#include "host/driver/real_time.h"

namespace morbane {
namespace {

// The final screen's wait for a key wakes this often to show what the platform needs.
constexpr double kLongestFinalWaitMs = 100;
// The final screen stays this long unless a key or the close button ends it sooner.
constexpr double kFinalScreenHoldMs = 2000;

constexpr const char* kTitle = "MORBANE";
constexpr const char* kFarewellTitle = "MORBANE - F2: a new run; ESC or close: quit";
constexpr const char* kFarewellNextTitle =
    "MORBANE - F2: a new run; N: the next stage; ESC or close: quit";

// The seconds of the day of a time "hh:mm:ss"; -1 for anything else.
int ClockSeconds(const std::string& clock) {
  int h = 0, m = 0, s = 0;
  if (std::sscanf(clock.c_str(), "%2d:%2d:%2d", &h, &m, &s) != 3) return -1;
  return h * 3600 + m * 60 + s;
}

}  // namespace

void RealTimeDriver::ShowTitle(bool farewell) {
  // The driver asks at every call of the game; the title is made again only when what it tells
  // has changed.
  const std::optional<ParOfStage> par = report_.started ? solver_.Par() : std::nullopt;
  // The solver's word on the board: the hint's, and the rolls left once F5 asked for them.
  const HintNote note = report_.started ? solver_.Note() : HintNote::kNone;
  const bool to_go_asked = report_.started && solver_.ToGoAsked();
  const std::optional<ParOfStage> to_go = to_go_asked ? solver_.ToGo() : std::nullopt;
  const TitleFacts facts{farewell,
                         offers_next_stage_,
                         report_.started,
                         report_.stage_number,
                         report_.board_size,
                         report_.difficulty,
                         report_.rolls,
                         par,
                         note,
                         to_go_asked,
                         to_go};
  // The status line's time goes on with the screen's clock line: it is looked at again when the
  // screen has changed.
  const std::uint64_t revision = screen_->Revision();
  if (title_facts_ == facts && status_revision_ == revision) return;
  status_revision_ = revision;
  ShowStatus(farewell, par);
  if (title_facts_ == facts) return;
  title_facts_ = facts;
  const char* farewell_title = offers_next_stage_ ? kFarewellNextTitle : kFarewellTitle;
  const std::optional<std::string> status = PlayStatus(report_, par, facts.note);
  std::string title = farewell ? farewell_title : status ? "MORBANE - " + *status : kTitle;
  if (title == shown_title_) return;
  shown_title_ = title;
  platform_.SetTitle(title);
}

void RealTimeDriver::ShowStatus(bool farewell, const std::optional<ParOfStage>& par) {
  StatusFacts facts;
  facts.started = report_.started && report_.board_size > 0;
  if (facts.started) {
    facts.stage = StageLabelOf(report_.stage_number, report_.board_size, report_.difficulty);
    facts.rolls = report_.rolls;
    facts.hints = report_.hints;
    facts.par = par;
    facts.hint_note = solver_.Note();
    facts.to_go_asked = solver_.ToGoAsked();
    if (facts.to_go_asked) facts.to_go = solver_.ToGo();
    facts.ending = report_.ending;
    facts.farewell = farewell;
    facts.next_stage = farewell && offers_next_stage_;
    facts.language = GameLanguage();
    facts.level = ladder_level_;
    if (const std::optional<DayStage> day = DayStageInPlay()) facts.today = day->date;
    if (best_of_ && report_.ending != PlayEnding::kNone) facts.best = best_of_(report_);
    // The time since START, until the stage ends.
    const auto elapsed = [this] {
      const int start = ClockSeconds(report_.start_clock);
      return start < 0 ? 0L : (std::lround(GameClock()) - start + 86400) % 86400;
    };
    if (report_.ending == PlayEnding::kNone) {
      status_end_.reset();
      facts.seconds = elapsed();
    } else {
      if (!status_end_) status_end_ = elapsed();
      facts.seconds = *status_end_;
    }
  }
  if (shown_status_facts_ == facts) return;
  shown_status_facts_ = facts;
  platform_.SetStatusLine(StatusParts(facts));
}

std::optional<DayStage> RealTimeDriver::DayStageInPlay() const {
  if (!report_.started || report_.board_size == 0) return std::nullopt;
  std::optional<DayStage> day = TodayStage();
  if (!day || !IsDayStage(*day, report_.stage_number, report_.board_size, report_.difficulty))
    return std::nullopt;
  return day;
}

FinalChoice RealTimeDriver::HoldFinalScreen(bool farewell, bool offers_next_stage) {
  // The player insisted, or a signal asked the program to end: the window goes at once.
  if (QuitNow()) return FinalChoice::kQuit;
  offers_next_stage_ = farewell && offers_next_stage;
  ShowTitle(farewell);
  const FinalChoice choice = WaitOnFinalScreen(farewell);
  offers_next_stage_ = false;
  return choice;
}

FinalChoice RealTimeDriver::WaitOnFinalScreen(bool farewell) {
  // Keys typed before the final screen appeared do not cut it short; the rest still counts.
  events_.clear();
  platform_.WaitForEvents(0, events_);
  std::vector<PlatformEvent> early = std::move(events_);
  for (const PlatformEvent& event : early) {
    if (event.kind == PlatformEvent::Kind::kKey || event.kind == PlatformEvent::Kind::kText)
      continue;
    if (const std::optional<FinalChoice> choice = FinalScreenEvent(event)) return *choice;
  }
  const double until = platform_.NowMs() + kFinalScreenHoldMs;
  while (!platform_.EndingAsked()) {
    const double left = until - platform_.NowMs();
    if (!farewell && left <= 0) break;
    events_.clear();
    platform_.WaitForEvents(
        farewell ? kLongestFinalWaitMs : std::clamp(left, 1.0, kLongestFinalWaitMs), events_);
    std::vector<PlatformEvent> events = std::move(events_);
    for (const PlatformEvent& event : events)
      if (const std::optional<FinalChoice> choice = FinalScreenEvent(event)) return *choice;
    if (Dirty()) Present();
  }
  return FinalChoice::kQuit;
}

std::optional<FinalChoice> RealTimeDriver::FinalScreenEvent(const PlatformEvent& event) {
  using Kind = PlatformEvent::Kind;
  if (KeyPanelTakes(event)) return std::nullopt;
  switch (event.kind) {
    case Kind::kQuit:
    case Kind::kStop:
      return FinalChoice::kQuit;
    case Kind::kKey: {
      if (event.press.repeat) return std::nullopt;
      const KeyMeaning meaning = keys_.Press(event.press, event.text);
      // The window's own actions still work on the final screen; F2 starts a new run, and on a
      // farewell that offers it, N plays on: the next stage.
      if (meaning.host == HostAction::kNewRun) return FinalChoice::kNewRun;
      if (meaning.host == HostAction::kLanguage) {
        SwitchLanguage();
        return FinalChoice::kNewRun;
      }
      if (offers_next_stage_ && meaning.on_farewell == HostAction::kNextStage)
        return FinalChoice::kNextStage;
      // D plays the day's stage from any farewell; C copies the day's result from its own.
      if (offers_next_stage_ && today_ && meaning.on_farewell == HostAction::kTodayStage)
        return FinalChoice::kTodayStage;
      if (offers_next_stage_ && meaning.on_farewell == HostAction::kCopyResult) {
        if (const std::optional<DayStage> day = DayStageInPlay())
          platform_.CopyText(DayResultLine(*day, report_.ending == PlayEnding::kSolved,
                                           report_.rolls, report_.hints));
        return std::nullopt;
      }
      if (meaning.host != HostAction::kNone) {
        Carry(meaning.host);
        return std::nullopt;
      }
      // A modifier alone, which may be the start of one of them, does not end it; any other
      // key does.
      if (event.press.place == KeyPlace::kModifier) return std::nullopt;
      return FinalChoice::kQuit;
    }
    case Kind::kText:
    case Kind::kPointer:
    case Kind::kOther:
      break;
  }
  return std::nullopt;
}

}  // namespace morbane
