// The one fake platform of the real-time driver's tests: a clock that runs only while the
// driver waits (a wait lasts its timeout, or until the next act), the player's acts at their
// times, and once the player has left (no act for `leave_ms`) a request to quit, twice, as the
// window's close button gives it. It keeps what it was shown, saved and titled.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen_model.h"
#include "flow/start.h"
#include "host/driver/real_time.h"
#include "host/driver/real_time_run.h"
#include "host/script/recorder.h"

namespace morbane::fake {

// What the player does, and when (milliseconds of the platform's clock); kEnding is a signal to
// end (SIGTERM).
struct Act {
  double at = 0;
  enum class Kind { kEvent, kEnding } kind = Kind::kEvent;
  PlatformEvent event;
};

inline PlatformEvent KeyEvent(KeyPlace place, std::string text = "") {
  PlatformEvent event;
  event.kind = PlatformEvent::Kind::kKey;
  event.press.place = place;
  event.text = std::move(text);
  return event;
}
// A key that types `text`.
inline PlatformEvent Typed(std::string text) {
  return KeyEvent(KeyPlace::kOther, std::move(text));
}
// Text in an event of its own, as the window's text input gives it after its key.
inline PlatformEvent TextEvent(std::string text) {
  PlatformEvent event;
  event.kind = PlatformEvent::Kind::kText;
  event.text = std::move(text);
  return event;
}
inline PlatformEvent Plain(PlatformEvent::Kind kind) {
  PlatformEvent event;
  event.kind = kind;
  return event;
}
// `events` a second apart, from the first second on.
inline std::vector<Act> ASecondApart(const std::vector<PlatformEvent>& events) {
  std::vector<Act> acts;
  for (std::size_t i = 0; i < events.size(); ++i)
    acts.push_back({1000.0 * static_cast<double>(i + 1), Act::Kind::kEvent, events[i]});
  return acts;
}

// The lines of a file the run loop wrote its summaries into.
inline std::vector<std::string> Lines(std::FILE* file) {
  std::rewind(file);
  std::vector<std::string> lines;
  std::string line;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  return lines;
}

// A recorder's script, kept in memory, with the number of writes it took.
class StringOut final : public ScriptOut {
 public:
  void Write(std::string_view lines) override {
    text += lines;
    ++writes;
  }
  std::string text;
  int writes = 0;
};

class Platform final : public RealTimePlatform {
 public:
  struct Settings {
    double start_seconds_of_day = 12 * 3600;
    double leave_ms = 60000;              // the player leaves this long after the last act
    bool keep_pictures = false;           // keep every picture shown, with the screen's text
    const ScreenModel* screen = nullptr;  // the screen whose text goes with each picture
  };

  Platform(std::vector<Act> acts, Settings settings) : acts_(std::move(acts)), settings_(settings) {
    std::stable_sort(acts_.begin(), acts_.end(),
                     [](const Act& a, const Act& b) { return a.at < b.at; });
  }
  Platform(std::vector<Act> acts, double start_seconds_of_day)
      : Platform(std::move(acts), Settings{start_seconds_of_day}) {}

  double NowMs() override { return now_; }
  double SecondsOfDay() override {
    return std::fmod(settings_.start_seconds_of_day + now_ / 1000, 86400);
  }
  void WaitForEvents(double timeout_ms, std::vector<PlatformEvent>& events) override {
    if (timeout_ms != 0) ++sleeps;
    now_ += 0.001;
    const double last = acts_.empty() ? 0 : acts_.back().at;
    if (timeout_ms != 0) {
      double until = timeout_ms < 0 ? std::max(now_, last) + settings_.leave_ms : now_ + timeout_ms;
      if (next_ < acts_.size()) until = std::min(until, std::max(now_, acts_[next_].at));
      now_ = std::max(now_, until);
    }
    for (; next_ < acts_.size() && acts_[next_].at <= now_; ++next_) {
      if (acts_[next_].kind == Act::Kind::kEnding)
        ending_ = true;
      else
        events.push_back(acts_[next_].event);
    }
    if (next_ == acts_.size() && now_ >= last + settings_.leave_ms) {
      events.push_back(Plain(PlatformEvent::Kind::kQuit));
      events.push_back(Plain(PlatformEvent::Kind::kQuit));
    }
  }
  bool EndingAsked() override { return ending_; }
  // With keep_pictures and no screen of its own: the text of `screen`, the runs' (Drive).
  void Watch(const ScreenModel& screen) {
    if (settings_.keep_pictures && settings_.screen == nullptr) settings_.screen = &screen;
  }
  void Show(const std::vector<Rgb>& picture, const std::vector<ScreenRect>& changed,
            bool again) override {
    Shown one{now_, {}, BoundingBox(changed), again, {}, sleeps};
    if (settings_.keep_pictures) {
      one.picture = picture;
      if (settings_.screen != nullptr) one.text = settings_.screen->TextAsUtf8();
    }
    shown.push_back(std::move(one));
  }
  void Bell() override {}
  void SetTitle(const std::string& title) override { titles.push_back(title); }
  void SetStatusLine(const std::vector<std::string>& parts) override {
    std::string line;
    for (const std::string& part : parts) line += (line.empty() ? "" : "  ") + part;
    statuses.push_back(line);
  }
  double FrameMs() override { return 1000.0 / 60; }
  double ShortestSleepMs() override { return runs_ahead ? 100 : FrameMs(); }
  bool RunsStepsAhead() override { return runs_ahead; }
  std::optional<std::string> SavePicture(const std::vector<Rgb>& picture) override {
    saved.push_back(picture);
    return "shot-" + std::to_string(saved.size()) + ".png";
  }
  void RunEnded(int, const ScreenModel&) override { run_ended_ms = now_; }

  struct Shown {
    double ms = 0;
    std::vector<Rgb> picture;  // with keep_pictures
    ScreenRect changed;        // the box around the parts that changed
    bool again = false;
    std::string text;  // with keep_pictures and a screen
    int sleeps_before = 0;
  };
  bool runs_ahead = false;  // as the page's steps do
  std::vector<Shown> shown;
  std::vector<std::vector<Rgb>> saved;
  std::vector<std::string> titles;
  std::vector<std::string> statuses;
  int sleeps = 0;           // waits with a timeout
  double run_ended_ms = 0;  // when the last run ended

 private:
  std::vector<Act> acts_;
  Settings settings_;
  std::size_t next_ = 0;
  double now_ = 0;
  bool ending_ = false;
};

// What the runs of the game on a platform left.
struct Ran {
  int status = -1;
  std::vector<std::string> summaries;
  std::string final_text;   // the text of the screen at the end
  double ended_ms = 0;      // when the program ended
  double run_ended_ms = 0;  // when its last run did
};

// The runs of the game on `platform` from `source` (a quick start, a replay, or none), with
// `first_observer` (a recorder) watching the first; nothing is thrown past them.
inline Ran Drive(Platform& platform, RunSource* source, RunObserver* first_observer = nullptr) {
  ScreenModel screen;
  platform.Watch(screen);
  RealTimeDriver driver(screen, platform);
  std::FILE* summary = std::tmpfile();
  RealTimeRuns runs;
  runs.first_source = source;
  runs.first_observer = first_observer;
  runs.summary = summary;
  Ran ran;
  EXPECT_NO_THROW(ran.status = RunRealTime(screen, driver, RunGame, runs));
  ran.summaries = Lines(summary);
  std::fclose(summary);
  ran.final_text = screen.TextAsUtf8();
  ran.ended_ms = platform.NowMs();
  ran.run_ended_ms = platform.run_ended_ms;
  return ran;
}

}  // namespace morbane::fake
