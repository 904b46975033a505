// The recorder: a run played on a real backend (the window) written as a script of the
// headless driver, so that `morbane --headless FILE` shows every screen of the run again and
// ends as it ended.
//
// It observes the real-time driver (host/driver/real_time.h) and writes what the game was handed,
// read by read, in the driver's own terms (host/script/script.h):
//   - a read that finds no key is counted, and the count written as `idle N` before the next
//     key; a key, a STOP press or a pointer press is written as `type`, `key`, `stop` or
//     `click` at the read that took it;
//   - the driver's clock is virtual: it runs from the `clock` line at the start by the cost of
//     each busy-wait step, which is what the backend is asked to spend. Whenever a time that
//     the game reads would show another second under the driver than it does here, a `clock`
//     line puts it right at the read before the reading. When two readings after one read
//     cannot both be put right (the second ticked between them with no time spent, as the
//     stage is built), the game is handed the time the driver will show;
//   - keys and pointer presses that arrive while the backend spends time reach the game at its
//     next read, which is where the driver hands them over too. A STOP press acts at once as
//     ever;
//   - before a key that the game waited for, `idle N` gives the wait in milliseconds: the
//     driver passes over idle reads in a wait, and --replay waits them out, so that a replay
//     keeps the pace of the run;
//   - a picture of the screen saved during the run is noted as `# shot NAME` at the read
//     where the driver would show that same screen (remove the "# " to have it written);
//   - where a read hands over a key after the run's time line (host/script/time_line.h) has
//     fallen a second or more behind the real time (the player took a while in a loop that
//     nothing times, as between the Spaces of the give-up replay), a `clock` line brings it
//     up, so that a replay in the window lasts as long as the run.
//
// Each read's lines are written, and flushed, when the next read begins, so that a crash or a
// kill loses at most the last of them. A record that cannot be written on (a full disk) ends the
// run with exit status 1, its file holding whole lines only, the last of them saying where the
// record was cut.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "host/base/run_parts.h"
#include "host/script/time_line.h"

namespace morbane {

// Where a recorded script goes, a block of whole lines at a time.
class ScriptOut {
 public:
  virtual ~ScriptOut() = default;
  // Writes `lines` (each ended by "\n") and makes them last before returning.
  virtual void Write(std::string_view lines) = 0;
  // The run has ended: what was written is the whole record.
  virtual void Finish() {}
  // Whether every write so far has reached its place.
  virtual bool Ok() const { return true; }
};

// The line that ends a record which its run did not end: while the run goes on, and after a
// crash, a kill or a write that failed, the record is whole lines and then this.
inline constexpr std::string_view kRecordCutLine =
    "# the record was cut here: the rest of the run is not in it\n";

// A script file that did not exist before: it is never written over (nor is a file that a
// link there points to). Each write puts its lines in place of the cut line and the cut line
// after them, in the room the old one had and more; a write that fails puts the cut line back
// where it was, over the room it had, and nothing after it, so that even on a full disk the
// file holds whole lines and says where they stop.
class ScriptFile final : public ScriptOut {
 public:
  // Creates the file; nothing, and the reason in `error`, when it cannot be created.
  static std::optional<ScriptFile> Create(const std::string& path, std::string* error);
  ScriptFile(ScriptFile&& other) noexcept;
  ScriptFile& operator=(ScriptFile&& other) noexcept;
  ~ScriptFile() override;

  void Write(std::string_view lines) override;
  // Takes the cut line away: the record ends with the last lines written.
  void Finish() override;
  // Whether every write so far has reached the file.
  bool Ok() const override { return ok_; }

 private:
  ScriptFile(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  // Cuts the file `size` bytes long.
  bool CutAt(long size);
  std::FILE* file_ = nullptr;
  std::string path_;
  bool ok_ = true;
  long lines_bytes_ = 0;  // the whole lines written; the cut line follows them
};

// The time in milliseconds by a steady clock, which waits are measured by.
double SteadyMilliseconds();

// The recorder, as an observer of the driver.
class Recorder final : public RunObserver {
 public:
  // `real_ms`: the platform's steady clock, which waits are measured by.
  Recorder(ScriptOut& out, std::function<double()> real_ms);

  // Writes the script's opening lines, the time of day at the start among them.
  void RunStarts(double seconds_of_day) override;
  void ReadBegins(bool wait) override;
  void Handed(const HandedInput& input) override;
  void ReadEnds() override;
  void StopWhileSpending() override { stop_while_spending_ = true; }
  void SpendBegins(double ms, bool idle) override;
  void SpendEnds() override { spending_for_poll_ = false; }
  double ClockRead(double seconds_of_day) override;
  void ScreenSaved(const std::string& name) override;
  // Writes what is left, and how the run ended.
  void RunEnded(int status) override;

  // Whether the open read has handed anything over yet.
  bool ReadHasInput() const { return !read_.inputs.empty(); }

 private:
  // The read whose lines are not yet written: lines that run at it (clock, notes), the wait it
  // took, and what it handed over.
  struct Read {
    bool started = false;   // false: the start of the script, before the first read
    bool waiting = false;   // a wait for a key, still going on
    double wait_began = 0;  // when the wait began (real_ms)
    double virtual_ms = 0;  // the driver's virtual time at this read
    std::vector<std::string> before;
    std::int64_t pace = 0;  // the wait in milliseconds, for a wait that ended with input
    std::string end_clock;  // the clock line that ends the run, after the wait
    std::vector<HandedInput> inputs;
  };

  void BeginRead(bool wait);
  void FinishRead();  // writes the open read
  // A clock line at the open read under which the driver shows the second `shown` now, when
  // one can be found: its second, with the driver's clock set by it.
  std::optional<long> AnchorAtRead(long shown);
  void IdleLines(std::int64_t count);  // `idle` lines for `count` reads
  void Flush();
  // The record cannot be written on: the run ends with status 1 (the file said why).
  void CutIfUnwritten() const;
  double DriverClock() const;  // the time of day the driver gives now
  double RealClock() const;    // the real time of day now, by the steady clock
  static std::string LinesOf(const std::vector<HandedInput>& inputs);  // ended by "\n"

  ScriptOut& out_;
  std::function<double()> real_ms_;
  std::string pending_;  // lines waiting for the next Flush

  double virtual_ms_ = 0;  // the driver's virtual time
  double clock_base_ = 0;  // the driver's time of day at clock_set_ms_
  double clock_set_ms_ = 0;
  bool anchor_fixed_ = false;  // a reading since the open read has fixed its clock
  double start_seconds_ = 0;   // the real time of day at the start, and the steady clock then
  double start_ms_ = 0;
  ScriptTimeLine line_;  // the replay's time line, up to the open read

  Read read_;
  std::int64_t idle_ = 0;           // reads that found nothing, before the open read
  bool after_empty_read_ = false;   // the last call was a read that found nothing
  bool in_read_ = false;            // within a read
  bool spending_for_poll_ = false;  // within the time of a poll that found nothing
  bool stop_while_spending_ = false;
};

}  // namespace morbane
