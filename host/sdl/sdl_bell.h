// The bell of the window: a short beep on the sound device, played off the game's thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace morbane {

// The rings the bell holds: those waiting for the sound device and the beeps in its queue, a few
// at most in all. A ring beyond them is dropped, as a real bell struck again and again while it
// rings goes on ringing, not a minute longer for each blow; so what is queued, and the memory it
// takes, stay as small as a few beeps whatever the game asks.
class BellRings {
 public:
  static constexpr int kMostHeld = 3;

  // A ring: kept (true) or dropped.
  bool Ring() {
    if (waiting_ + in_device_ >= kMostHeld) return false;
    ++waiting_;
    return true;
  }
  // Whether a ring waits to be queued; it counts as queued from now on.
  bool Take() {
    if (waiting_ == 0) return false;
    --waiting_;
    ++in_device_;
    return true;
  }
  // The device's queue holds `queued_bytes`, beeps of `beep_bytes` each: a beep partly played
  // still counts.
  void Queued(std::size_t queued_bytes, std::size_t beep_bytes) {
    in_device_ = static_cast<int>((queued_bytes + beep_bytes - 1) / beep_bytes);
  }
  // Nothing waits and nothing is queued: the bell is silent.
  void Drop() { waiting_ = in_device_ = 0; }
  int Waiting() const { return waiting_; }
  int Held() const { return waiting_ + in_device_; }

 private:
  int waiting_ = 0;    // rings not yet queued
  int in_device_ = 0;  // beeps in the device's queue, as last seen
};

// Opens the sound device only while a beep plays, so that an idle game streams no silence.
// Opening a device can take a while, so a worker thread does it and the game never waits; SDL's
// sound itself is started by a ring and stopped by Tend, on the game's thread, which is SDL's.
// Without a sound device the bell is silent.
class BellPlayer {
 public:
  BellPlayer();  // SDL must be running; its sound starts at the first ring
  ~BellPlayer();
  BellPlayer(const BellPlayer&) = delete;
  BellPlayer& operator=(const BellPlayer&) = delete;

  void Ring();  // one beep; returns at once
  // Stops SDL's sound once the beeps have played; the game's thread calls it whenever it looks
  // for events (the worker wakes it with an SDL_USEREVENT when they have).
  void Tend();

 private:
  void Work();
  void Played();  // with mutex_ held: nothing is playing or queued

  std::vector<std::int16_t> beep_;
  std::mutex mutex_;
  std::condition_variable wake_;
  BellRings rings_;
  bool quit_ = false;
  bool silent_ = false;    // no sound device: give up for good
  bool playing_ = false;   // a ring is queued or playing
  bool sound_up_ = false;  // SDL's sound runs; the game's thread alone uses this
  std::thread worker_;     // last, so that it starts when the rest is ready
};

}  // namespace morbane
