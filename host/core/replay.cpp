// The replay: a script's keys handed to the game in the window, then the player's.
#include "host/core/replay.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "host/core/recorder.h"

namespace morbane {
namespace {

// A wait cut short by a key goes on when more than this of it is left.
constexpr double kWaitSliceMs = 10.0;

}  // namespace

std::optional<std::vector<ScriptEvent>> ReadScriptFile(const std::string& path,
                                                       std::string* error) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::string text;
  bool ok = file != nullptr;
  if (ok) {
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    ok = !std::ferror(file);
    std::fclose(file);
  }
  if (!ok) {
    if (error != nullptr) *error = "cannot read script " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  ParsedScript script = ParseScript(text);
  if (script.error) {
    if (error != nullptr) *error = FormatScriptError(path, *script.error);
    return std::nullopt;
  }
  return std::move(script.events);
}

// What reaches the game while the script plays: STOP presses only.
class ReplayBackend::Filter final : public InputSink {
 public:
  explicit Filter(InputSink& sink) : sink_(sink) {}
  void PushKey(std::string) override {}
  void PressPointer(int, int) override {}
  void PressStop() override { sink_.PressStop(); }

 private:
  InputSink& sink_;
};

ReplayBackend::ReplayBackend(Backend& inner, std::vector<ScriptEvent> events,
                             std::function<void()> done)
    : inner_(inner), events_(std::move(events)), on_done_(std::move(done)) {}

void ReplayBackend::Finish() {
  done_ = true;
  if (on_done_) on_done_();
}

void ReplayBackend::GatherInput(InputSink& sink, bool wait) {
  if (!done_ && idle_left_ == 0 && next_ == events_.size()) Finish();
  if (done_) return inner_.GatherInput(sink, wait);
  Filter filter(sink);
  // The window goes on showing the screen and taking its own keys and STOP.
  inner_.GatherInput(filter, false);
  for (;;) {
    if (idle_left_ > 0) {
      if (!wait) {
        --idle_left_;
        return;
      }
      // A wait of the recorded run, in milliseconds, which the player's keys do not cut short;
      // the game's time does not run meanwhile.
      const double until = SteadyMilliseconds() + static_cast<double>(idle_left_);
      inner_.SpendTime(static_cast<double>(idle_left_), filter);
      while (until - SteadyMilliseconds() > kWaitSliceMs) inner_.SpendTime(0, filter);
      idle_left_ = 0;
    }
    if (next_ == events_.size()) return;
    if (RunToNextInput(sink) || !wait) return;
  }
}

bool ReplayBackend::RunToNextInput(InputSink& sink) {
  while (next_ < events_.size()) {
    const ScriptEvent& event = events_[next_++];
    switch (event.kind) {
      case ScriptEvent::Kind::kType:
      case ScriptEvent::Kind::kKey:
        for (const std::string& key : event.keys) sink.PushKey(key);
        return true;
      case ScriptEvent::Kind::kStop:
        sink.PressStop();
        return true;
      case ScriptEvent::Kind::kClick:
        sink.PressPointer(event.x, event.y);
        return true;
      case ScriptEvent::Kind::kIdle:
        idle_left_ = event.count;  // this read is the first that finds no key
        if (idle_left_ > 0) --idle_left_;
        return false;
      case ScriptEvent::Kind::kClock:
        clock_base_ = event.seconds_of_day;
        clock_set_ms_ = virtual_ms_;
        break;
      case ScriptEvent::Kind::kShot:
      case ScriptEvent::Kind::kText:
        break;
    }
  }
  return false;
}

void ReplayBackend::SpendTime(double ms, InputSink& sink) {
  if (done_) return inner_.SpendTime(ms, sink);
  if (ms > 0) virtual_ms_ += ms;
  Filter filter(sink);
  inner_.SpendTime(ms, filter);
}

void ReplayBackend::SpendIdleTime(double ms, InputSink& sink) {
  if (done_) return inner_.SpendIdleTime(ms, sink);
  if (ms > 0) virtual_ms_ += ms;
  Filter filter(sink);
  inner_.SpendIdleTime(ms, filter);
}

double ReplayBackend::SecondsOfDay() {
  if (done_) return inner_.SecondsOfDay();
  const double t = clock_base_ + (virtual_ms_ - clock_set_ms_) / 1000.0;
  const double wrapped = std::fmod(t, 86400.0);
  return wrapped < 86400.0 ? wrapped : 0.0;
}

}  // namespace morbane
