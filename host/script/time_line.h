// The time line of a recorded run, as the replay in the window keeps it and the recorder
// foresees it: the time the game spent, the waits for keys, and the clock lines that bring it
// up to the real time where the player took a while.
#pragma once

namespace morbane {

class ScriptTimeLine {
 public:
  // A clock line no further ahead than this is waited out; one further ahead, or behind, sets
  // the time line without a wait (a hand-written script may set any time).
  static constexpr double kLongestClockWaitSeconds = 600;
  // A clock line behind the time line by less than this is the rounding of the shown second:
  // the time line stays where it is.
  static constexpr double kRoundingSeconds = 2;

  // Time spent: a step of a busy wait, an idle poll, a wait for a key.
  void Spend(double ms) {
    if (ms <= 0) return;
    seconds_ += ms / 1000;
    started_ = true;
  }

  // A clock line sets the time of day to `seconds_of_day`: how long the replay waits for it, in
  // milliseconds. The first clock line before any time is spent only sets it.
  double Clock(double seconds_of_day) {
    double ahead = seconds_of_day - seconds_;
    while (ahead >= 43200) ahead -= 86400;
    while (ahead < -43200) ahead += 86400;
    const bool started = started_;
    started_ = true;
    if (started && ahead > 0 && ahead <= kLongestClockWaitSeconds) {
      seconds_ += ahead;
      return ahead * 1000;
    }
    if (started && ahead <= 0 && ahead > -kRoundingSeconds) return 0;
    seconds_ = seconds_of_day;
    return 0;
  }

  // The time of day on the time line (not wrapped at midnight).
  double SecondsOfDay() const { return seconds_; }

 private:
  double seconds_ = 12 * 3600.0;  // a script's clock before any clock line
  bool started_ = false;
};

}  // namespace morbane
