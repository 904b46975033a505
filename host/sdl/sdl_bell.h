// The bell of the window: a short beep on the sound device, played off the game's thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace morbane {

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
  int rings_ = 0;
  bool quit_ = false;
  bool silent_ = false;    // no sound device: give up for good
  bool playing_ = false;   // a ring is queued or playing
  bool sound_up_ = false;  // SDL's sound runs; the game's thread alone uses this
  std::thread worker_;     // last, so that it starts when the rest is ready
};

}  // namespace morbane
