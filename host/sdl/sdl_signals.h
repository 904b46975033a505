// The signals that ask the program to end (SIGTERM, SIGHUP) while the window is open.
#pragma once

#include <SDL.h>

#include <atomic>
#include <thread>

namespace morbane {

// The event that wakes the window's wait when such a signal comes.
inline constexpr Uint32 kWakeEvent = SDL_USEREVENT;

// Catches the signals; before SDL starts, which then leaves them to us. (Windows has neither.)
void CatchEndingSignals();

// Whether such a signal has come. Unlike SIGINT, which SDL turns into a quit request (the STOP
// key), these end the program within a second at any screen.
bool EndingAsked();

// While SDL runs, a thread that turns the signal into an event, since a wait for events that
// lasts until the next one is not cut short by a signal.
class SignalWaker {
 public:
  SignalWaker();
  ~SignalWaker();
  SignalWaker(const SignalWaker&) = delete;
  SignalWaker& operator=(const SignalWaker&) = delete;

 private:
  std::atomic<bool> closing_{false};
  std::thread thread_;
};

}  // namespace morbane
