// What plugs into the real-time driver (host/driver/real_time.h): the sources a run's input and
// clock may come from besides the player (the quick start, a replay), and the observers that
// see what the game was handed (the recorder, the frame trace, the page's status).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/play_report.h"

namespace morbane {

// One thing handed to the game: a key (one character), a STOP press or a pointer press.
struct HandedInput {
  enum class Kind { kKey, kStop, kPointer };
  Kind kind = Kind::kKey;
  std::string key;
  PicturePoint point;
  bool player = false;  // from the player, not from a source
};

// What a source gives at one read of the keyboard.
struct SourceRead {
  double wait_ms = 0;  // the time the read takes in the run it replays, before its input
  std::vector<HandedInput> inputs;
};

// Where a run's keys come from before the player's: the quick start's answers, a replay. While
// a source plays, the driver hands the game what the source gives at each read, and its time
// is the source's.
class RunSource {
 public:
  virtual ~RunSource() = default;
  // The game reads the keyboard and no key is waiting (`wait`: it waits for one). Fills `read`
  // and returns true; false once the source has nothing more, when the player takes over at
  // this very read.
  virtual bool Read(bool wait, SourceRead& read) = 0;
  // Whether pictures are shown and time is spent while the source plays. The quick start shows
  // nothing and spends no time, so that its first picture is the play screen.
  virtual bool Shows() const = 0;
  // Whether the player's keys reach the game while the source plays (STOP always does).
  virtual bool TakesPlayerKeys() const = 0;
  // The game's time passes by `ms`: a step of a busy wait, or an idle poll.
  virtual void Spend(double /*ms*/) {}
  // An idle poll costs its time as a step does: the source's time runs by the game's own polls,
  // not by the platform's clock.
  virtual bool PacesIdlePolls() const { return false; }
  // The time of day of the source, when it keeps its own (a replay's script clock). When the
  // source ends, the game's clock carries on from it.
  virtual std::optional<double> SecondsOfDay() { return std::nullopt; }
  // The time of day by the time the replayed run took (its waits included), which ends the
  // summary of a run that ends while the source plays.
  virtual std::optional<double> TimeLineSecondsOfDay() { return SecondsOfDay(); }
};

// Sees what the game is handed and when, without changing it (but for the clock, which the
// recorder may give as its script can show it).
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // A run starts; the time of day then.
  virtual void RunStarts(double /*seconds_of_day*/) {}
  // The game reads the keyboard with no key waiting (`wait`: it waits for one).
  virtual void ReadBegins(bool /*wait*/) {}
  // Handed to the game at the open read.
  virtual void Handed(const HandedInput& /*input*/) {}
  // The read has found nothing to hand over (before it waits, when it waits).
  virtual void ReadFoundNothing() {}
  // The read returns.
  virtual void ReadEnds() {}
  // A STOP press reached the game while time was spent (it acts at once).
  virtual void StopWhileSpending() {}
  // The game spends `ms` (`idle`: an idle poll), and has spent it.
  virtual void SpendBegins(double /*ms*/, bool /*idle*/) {}
  virtual void SpendEnds() {}
  // The game reads the clock: the value it gets.
  virtual double ClockRead(double seconds_of_day) { return seconds_of_day; }
  // A key or press arrived from the platform (whenever the game gets it).
  virtual void Arrived() {}
  // The game called in: every input that arrived before has reached it.
  virtual void CalledIn() {}
  // A picture was shown; `changed`: it differs from the one before.
  virtual void Shown(std::uint64_t /*revision*/, bool /*changed*/) {}
  // A picture of the screen as shown now was saved under `name`.
  virtual void ScreenSaved(const std::string& /*name*/) {}
  // The game's play report has changed: what the game is doing now.
  virtual void Reported(const PlayReport& /*report*/) {}
  // The run has ended with `status`.
  virtual void RunEnded(int /*status*/) {}
};

}  // namespace morbane
