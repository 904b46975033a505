// The headless driver: the script's keys, virtual time, and the screen written to files.
#include "host/headless/headless_backend.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <utility>

#include "host/base/escape.h"
#include "host/script/quick_start.h"
#include "host/base/png_writer.h"
#include "host/base/run.h"
#include "host/base/safe_file.h"

namespace morbane {

HeadlessBackend::HeadlessBackend(ScreenModel& screen, std::vector<ScriptEvent> events,
                                 bool clear_view)
    : screen_(screen), player_(std::move(events)), clear_view_(clear_view) {}

HeadlessBackend::HeadlessBackend(ScreenModel& screen, std::unique_ptr<ScriptSource> script,
                                 bool clear_view)
    : screen_(screen), player_(std::move(script)), clear_view_(clear_view) {}

void HeadlessBackend::Reported(const PlayReport& report) {
  report_ = report;
  solver_.Follow(report_);
}

void HeadlessBackend::GatherInput(InputSink& sink, bool wait) {
  if (player_.Finished()) throw HeadlessScriptEnd{};
  for (;;) {
    std::int64_t& idle_left = player_.IdleLeft();
    if (idle_left > 0) {
      if (!wait) {
        --idle_left;
        return;
      }
      idle_left = 0;  // a waiting read goes through every idle read at once
    }
    if (player_.AtEnd()) return;
    if (RunToNextInput(sink) || !wait) return;
  }
}

bool HeadlessBackend::RunToNextInput(InputSink& sink) {
  return player_.RunToNextInput(sink, [&](const ScriptEvent& event) {
    std::string error;
    const bool written = event.kind == ScriptEvent::Kind::kShot
                             ? WriteScreenshot(screen_, event.path, &error, ClearViewReport())
                             : WriteScreenText(screen_, event.path, &error);
    if (!written) Fail(event.line, error);
  });
}

void HeadlessBackend::Fail(int line, const std::string& error) {
  output_failed_ = true;
  throw HeadlessOutputFailed("script line " + std::to_string(line) + ": " + error);
}

void HeadlessBackend::SpendTime(double ms, InputSink&) {
  player_.Spend(ms);
}

double HeadlessBackend::SecondsOfDay() {
  return player_.SecondsOfDay();
}

bool WriteScreenshot(const ScreenModel& screen, const std::string& path, std::string* error,
                     const PlayReport* clear_view) {
  std::vector<Rgb> pixels;
  screen.Compose(pixels);
  if (clear_view != nullptr) DrawClearView(*clear_view, screen, pixels);
  return WritePng(path, pixels, kScreenWidth, kScreenHeight, error);
}

bool WriteScreenText(const ScreenModel& screen, const std::string& path, std::string* error) {
  const std::string text = screen.TextAsUtf8();
  return WriteFileWhole(
      path,
      [&](std::FILE* file, std::string*) {
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
      },
      error);
}

int RunHeadless(const std::vector<std::string>& args, void (*game)(), std::ostream& errors) {
  const ParsedOptions parsed = ParseHeadlessOptions(args);
  if (!parsed.error.empty()) {
    errors << "morbane: " << parsed.error << "\n";
    return 2;
  }
  return RunHeadlessScript(parsed.options.headless, game, errors);
}

int RunHeadlessScript(const HeadlessOptions& options, void (*game)(), std::ostream& errors) {
  const std::string& script_path = options.script;
  const std::string& screenshot_path = options.screenshot;
  const std::string& text_path = options.text;
  std::string why;
  std::unique_ptr<ScriptSource> script = OpenScriptFile(script_path, &why);
  if (!script) {
    errors << "morbane: " << why << "\n";
    return 2;
  }

  ScreenModel screen;
  HeadlessBackend backend(screen, std::move(script), options.clear_view);
  int status = 0;
  if (options.stage) {
    QuickStartBackend quick_start(backend, *options.stage);
    status = RunOnBackend(screen, quick_start, game, errors);
  } else {
    status = RunOnBackend(screen, backend, game, errors);
  }
  if (backend.OutputFailed()) return 1;
  // A malformed line of a script read from a pipe, met as the game ran: nothing more is written.
  if (backend.ScriptUnreadable()) return 2;

  std::string error;
  if (!screenshot_path.empty() &&
      !WriteScreenshot(screen, screenshot_path, &error, backend.ClearViewReport())) {
    errors << "morbane: " << error << "\n";
    status = 1;
  }
  if (!text_path.empty() && !WriteScreenText(screen, text_path, &error)) {
    errors << "morbane: " << error << "\n";
    status = 1;
  }
  return status;
}

}  // namespace morbane
