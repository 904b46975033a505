// The headless driver: runs the game on a script, with virtual time and no window.
// The command line and the script format are described in host/script/script.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/play_report.h"
#include "console/screen_model.h"
#include "host/cli/options.h"
#include "host/comforts/clear_view.h"
#include "host/script/script.h"
#include "host/script/script_file.h"
#include "solver/stage_solver.h"

namespace morbane {

// Thrown out of GatherInput when the script has run out and the game reads the keyboard again
// with no key waiting: the run ends with status 3.
struct HeadlessScriptEnd : RunCut {
  HeadlessScriptEnd() : RunCut{3, ""} {}
};

// Thrown out of GatherInput when a shot or text line cannot write its file: status 1.
struct HeadlessOutputFailed : RunCut {
  explicit HeadlessOutputFailed(std::string why) : RunCut{1, std::move(why)} {}
};

class HeadlessBackend final : public Backend {
 public:
  // The time of day before any clock line.
  static constexpr double kStartSecondsOfDay = kScriptStartSecondsOfDay;

  // With `clear_view`, the shots show the clear view of the game's play report.
  HeadlessBackend(ScreenModel& screen, std::vector<ScriptEvent> events, bool clear_view = false);
  HeadlessBackend(ScreenModel& screen, std::unique_ptr<ScriptSource> script,
                  bool clear_view = false);

  void GatherInput(InputSink& sink, bool wait) override;
  void SpendTime(double ms, InputSink& sink) override;
  double SecondsOfDay() override;
  void Bell() override {}
  void ProgramEnded(int /*status*/) override {}
  // Every answer at once, in a fixed budget: every run of a script is the same.
  Advisor* StageAdvisor() override { return &solver_; }
  StageSolver& Solver() { return solver_; }
  void Reported(const PlayReport& report) override;
  const PlayReport& Report() const { return report_; }
  // The report the shots draw the clear view of; none without the clear view.
  const PlayReport* ClearViewReport() const { return clear_view_ ? &report_ : nullptr; }

  double VirtualMs() const { return player_.VirtualMs(); }
  // How many script events have been carried out, and how many idle reads are still pending.
  std::size_t EventsRun() const { return player_.EventsRun(); }
  std::int64_t IdlePending() const { return player_.IdlePending(); }
  // A shot or text line could not write its file.
  bool OutputFailed() const { return output_failed_; }
  // The script could not be read on: a malformed line, or a failed read.
  bool ScriptUnreadable() const { return player_.Unreadable(); }

 private:
  // Carries out events up to and including the next input event, writing the shot and text
  // lines on the way. Returns whether a key, a pointer press or a STOP press was delivered.
  bool RunToNextInput(InputSink& sink);
  [[noreturn]] void Fail(int line, const std::string& error);

  ScreenModel& screen_;
  ScriptPlayer player_;
  bool clear_view_;
  PlayReport report_;
  bool output_failed_ = false;
  StageSolver solver_{StageSolver::Synchronous()};
};

// Writes the screen as the player sees it to a PNG file (in the clear view when `view` is
// given), or its text layer to a text file.
bool WriteScreenshot(const ScreenModel& screen, const std::string& path, std::string* error,
                     const PlayReport* clear_view = nullptr);
bool WriteScreenText(const ScreenModel& screen, const std::string& path, std::string* error);

// `morbane --headless`: runs `game` on the script of `options` and returns the exit status.
// Errors go to `errors`, one line each.
int RunHeadlessScript(const HeadlessOptions& options, void (*game)(), std::ostream& errors);
// The same from the arguments after --headless, which are refused with status 2 when wrong.
int RunHeadless(const std::vector<std::string>& args, void (*game)(), std::ostream& errors);

}  // namespace morbane
