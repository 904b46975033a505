// The pace of the game's busy waits on a platform that keeps real time: one schedule for the
// window and the page. No clock of its own: the platform passes the time in.
#pragma once

namespace morbane {

// A deadline schedule. Each counted step of a busy wait adds its cost to a due time, and the
// platform sleeps through the schedule, so that N steps of c milliseconds take N x c however
// long each sleep really lasts: a sleep that ends late is made up by the steps after it, which
// then do not sleep at all. Since each waking costs the processor more than a step does, the
// platform sleeps at least `shortest_sleep_ms` at a time: once the due time is half of that
// ahead, it sleeps until half of it past the due time. So the steps run in bursts, each step
// within half the shortest sleep of its own time, and a pause ends within that of its length.
// A schedule that has fallen more than `greatest_lag_ms` behind (the process was stopped, a
// browser tab was in the background) starts again from now rather than rushing to catch up.
//
// Where waking costs far more than a picture (the page, whose every sleep unwinds the game's
// stack), the steps run ahead instead (`set_runs_ahead`): the platform sleeps only once the due
// time is the shortest sleep ahead, and then until the due time itself, so no step runs after
// its time and a picture that steps ahead of their time have changed can wait for it
// (`AheadMs`) and be shown exactly then. A busy wait then wakes about once for each picture.
//
// Times are milliseconds on one steady clock, as the platform reads it.
class Pacer {
 public:
  explicit Pacer(double shortest_sleep_ms, double greatest_lag_ms = 100.0)
      : shortest_sleep_ms_(shortest_sleep_ms), greatest_lag_ms_(greatest_lag_ms) {}

  // A counted step that costs `cost_ms`, taken at `now_ms`. Returns how long the platform is to
  // sleep from now (at least the shortest sleep), or 0 when the step is not to sleep.
  double Step(double cost_ms, double now_ms);

  // After the sleep that the last step asked for has been woken at `now_ms` by something other
  // than what the game waits for (a picture to show, an event of the platform): how much of it
  // is left, 0 once it is over. A key ends the sleep for good: the game sees it at once, and
  // the next step's sleep includes whatever of this one was not slept.
  double Remaining(double now_ms) const;

  // A wait whose length does not count (the game polls in a loop that nothing times): the
  // next counted step starts a new schedule from its own time.
  void Restart() {
    scheduled_ = false;
    sleeping_ = false;
  }

  // How far the schedule's due time, the moment the last step ends, lies ahead of `now_ms`: 0
  // when it does not, or when there is no schedule.
  double AheadMs(double now_ms) const;
  // The schedule's due time, or 0 when there is no schedule.
  double DueMs() const { return scheduled_ ? due_ms_ : 0.0; }

  double shortest_sleep_ms() const { return shortest_sleep_ms_; }
  void set_shortest_sleep_ms(double ms) { shortest_sleep_ms_ = ms; }
  bool runs_ahead() const { return runs_ahead_; }
  void set_runs_ahead(bool ahead) { runs_ahead_ = ahead; }

 private:
  double shortest_sleep_ms_;
  double greatest_lag_ms_;
  double due_ms_ = 0;
  double wake_ms_ = 0;  // the end of the sleep asked for
  bool scheduled_ = false;
  bool sleeping_ = false;
  bool runs_ahead_ = false;
};

// How long, in milliseconds, from `seconds_of_day` until the clock as the game shows it (the time
// of day rounded to the nearest second) reads the next second: the next moment at which a game
// that only polls the keyboard and prints the clock can change the screen.
double MillisUntilClockTicks(double seconds_of_day);

}  // namespace morbane
