// The trace of keys and pictures (MORBANE_TRACE_FRAMES=FILE), for measuring how soon a key
// shows on the screen: an observer of the real-time driver.
#pragma once

#include <cstdio>
#include <string>

#include "host/base/run_parts.h"

namespace morbane {

// The moment the program's start has reached `phase` (SDL started, the window opened, ...), for
// the trace: kept until the trace opens, which writes them first as "start PHASE TIME".
void NoteStart(const char* phase);

// FILE gets "key TIME" for every key or press that reaches the driver, "frame TIME KEYS" for
// every changed picture shown (KEYS: how many keys the game had been handed before it drew it)
// "refresh PERIOD", the display refresh the pictures are paced by, and "mode TIME NAME" when the
// game's play report tells of another mode (cursor, picked, hint, flash, ...); times in
// microseconds of the real-time clock. Off unless asked for; a trace that cannot be written is
// left off.
class FrameTrace final : public RunObserver {
 public:
  explicit FrameTrace(const char* path);
  ~FrameTrace() override;
  FrameTrace(const FrameTrace&) = delete;
  FrameTrace& operator=(const FrameTrace&) = delete;

  bool On() const { return file_ != nullptr; }
  void Refresh(double period_ms);

  void CalledIn() override { keys_seen_ = keys_; }
  void Arrived() override {
    ++keys_;
    Line("key");
  }
  void Shown(std::uint64_t /*revision*/, bool changed) override {
    if (changed) Line("frame", true);
  }
  void Reported(const PlayReport& report) override;

 private:
  void Line(const char* what, bool with_keys = false);

  std::FILE* file_ = nullptr;
  long long keys_ = 0;
  long long keys_seen_ = 0;
  long long refresh_us_ = 0;
  PlayMode mode_ = PlayMode::kNone;
};

}  // namespace morbane
