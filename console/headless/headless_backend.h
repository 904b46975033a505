// The headless driver: runs the game on a script, with virtual time and no window.
// The command line and the script format are described in console/headless/script.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/headless/script.h"
#include "console/screen_model.h"

namespace morbane {

// Thrown out of GatherInput when the script has run out and the game reads the keyboard again
// with no key waiting. Not a std::exception, so that nothing on the way catches it by accident.
struct HeadlessScriptEnd {};

// Thrown out of GatherInput when a shot or text line cannot write its file.
struct HeadlessOutputFailed {
  std::string message;
};

class HeadlessBackend final : public Backend {
 public:
  // The time of day before any clock line.
  static constexpr double kStartSecondsOfDay = 12 * 3600.0;

  HeadlessBackend(ScreenModel& screen, std::vector<ScriptEvent> events);

  void GatherInput(InputSink& sink, bool wait) override;
  void SpendTime(double ms, InputSink& sink) override;
  double SecondsOfDay() override;
  void Bell() override { ++rings_; }
  void ProgramEnded(int status) override {
    ended_ = true;
    status_ = status;
  }

  double VirtualMs() const { return virtual_ms_; }
  int Rings() const { return rings_; }
  bool Ended() const { return ended_; }
  int Status() const { return status_; }
  // How many script events have been carried out, and how many idle reads are still pending.
  std::size_t EventsRun() const { return next_; }
  std::int64_t IdlePending() const { return idle_left_; }

 private:
  // Carries out events up to and including the next input event. Returns whether a key or a
  // STOP press was delivered.
  bool RunToNextInput(InputSink& sink);

  ScreenModel& screen_;
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
  std::int64_t idle_left_ = 0;
  double virtual_ms_ = 0;
  double clock_base_ = kStartSecondsOfDay;  // the time of day at virtual time clock_set_ms_
  double clock_set_ms_ = 0;
  int rings_ = 0;
  bool ended_ = false;
  int status_ = 0;
};

// Writes the screen as the player sees it to a PNG file, or its text layer to a text file.
bool WriteScreenshot(const ScreenModel& screen, const std::string& path, std::string* error);
bool WriteScreenText(const ScreenModel& screen, const std::string& path, std::string* error);

// `morbane --headless`: `args` are the arguments after --headless. Returns the exit status.
// Errors go to `errors`, one line each.
int RunHeadless(const std::vector<std::string>& args, void (*game)(), std::ostream& errors);
int RunHeadless(int argc, char** argv, void (*game)());

}  // namespace morbane
