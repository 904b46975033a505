// What a platform must do for the console: show the screen, deliver keys and pointer presses,
// keep time, ring.
#pragma once

#include <string>

namespace morbane {

// How a backend cuts the run short. Thrown from GatherInput, SpendTime or SpendIdleTime only, never
// from the other calls: the game unwinds as it does from EndProgram (its STOP handler does not
// run), and RunOnBackend tells the backend ProgramEnded(status), writes `message` to its error
// stream when there is one, and returns `status`. Backends derive their own reasons from it.
struct RunCut {
  int status = 0;
  std::string message;
};

class ScreenModel;
class Advisor;
struct PlayReport;

// A pixel of the 640 x 400 picture.
struct PicturePoint {
  int x = 0;
  int y = 0;
};

// Where a backend hands over what the player did.
class InputSink {
 public:
  virtual ~InputSink() = default;
  // One key, as the character it delivers: one byte, or the two bytes of a full-width
  // Shift-JIS character. Space is " ", Return "\r", ESC "\x1b", Backspace "\b".
  virtual void PushKey(std::string character) = 0;
  // A press of the STOP key. It never becomes a character.
  virtual void PressStop() = 0;
  // A press of the pointer (the left mouse button, a finger, a pen) on pixel (x, y) of the
  // 640 x 400 picture. It waits among the keys in the order it came.
  virtual void PressPointer(int x, int y) = 0;
};

// The platform behind the console: the window, the page or the headless driver. It shows the
// screen model it was made with; the console draws into that model and the backend presents it
// on its own schedule, within one display refresh of a change, whenever the console calls in.
//
// A run ends in one of three ways, and the backend hears of each through ProgramEnded: the game
// calls EndProgram (status 0); the backend throws a RunCut; or the console meets an argument out
// of range (PlatformError, status 1). Nothing else is thrown through the game.
class Backend {
 public:
  virtual ~Backend() = default;

  // The game reads the keyboard and no key is waiting. Deliver to `sink` whatever keys, pointer
  // presses and STOP presses have arrived. With `wait` false this returns at once; with `wait` true
  // it may block until something arrives (a STOP press alone is enough to return). It may also
  // return with nothing delivered; the console then asks again.
  virtual void GatherInput(InputSink& sink, bool wait) = 0;

  // One step of a busy wait costs `ms` milliseconds: the window sleeps that long in all (giving
  // the processor away) while it keeps noticing STOP presses; the headless driver advances its
  // virtual clock.
  virtual void SpendTime(double ms, InputSink& sink) = 0;

  // One turn of a loop that polls the keyboard and whose number of turns nothing times (play,
  // the confirmations, the give-up replay), when no key was waiting; it costs `ms` milliseconds
  // as a step of a busy wait would. A backend that keeps real time may instead sleep until the
  // next moment anything can change: a key, a STOP press, an event of its own, or the next
  // second of the clock, which the game may be showing (SecondsOfDay rounded). The headless
  // driver spends `ms` of virtual time, as SpendTime does.
  virtual void SpendIdleTime(double ms, InputSink& sink) { SpendTime(ms, sink); }

  // The time of day in seconds since midnight, with its fraction (0 <= t < 86400).
  virtual double SecondsOfDay() = 0;

  // One short beep; never blocks.
  virtual void Bell() = 0;

  // The program has ended with `status`; the final screen is in the model.
  virtual void ProgramEnded(int status) = 0;

  // The host's solver of the stage in play (console/advisor.h), or none.
  virtual Advisor* StageAdvisor() { return nullptr; }

  // The game's play report has changed (console/play_report.h): called before the next read of
  // the keyboard or step, and at the program's end. `report` lives as long as the console.
  virtual void Reported(const PlayReport& /*report*/) {}
};

}  // namespace morbane
