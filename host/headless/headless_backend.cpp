// The headless driver: the script's keys, virtual time, and the screen written to files.
#include "host/headless/headless_backend.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <utility>

#include "host/core/escape.h"
#include "host/core/quick_start.h"
#include "host/png_writer.h"
#include "host/run.h"
#include "host/safe_file.h"

namespace morbane {

// Drives the game from a key script in place of a keyboard, a clock and a window. When the game
// reads input, GatherInput has the script player carry out events up to the next key or press,
// writing the shots and texts met on the way. Time the game spends goes to the same player, and
// the time of day is read back from it. A failed write cuts the run short with an exception and
// leaves a flag, which RunHeadlessScript reads before it writes the final picture and text.
HeadlessBackend::HeadlessBackend(ScreenModel& screen, std::vector<ScriptEvent> events,
                                 ClearView* view)
    : screen_(screen), player_(std::move(events)), view_(view) {}

HeadlessBackend::HeadlessBackend(ScreenModel& screen, std::unique_ptr<ScriptSource> script,
                                 ClearView* view)
    : screen_(screen), player_(std::move(script)), view_(view) {}

void HeadlessBackend::GatherInput(InputSink& sink, bool wait) {
  if (player_.Finished()) throw HeadlessScriptEnd{};
  if (view_ != nullptr) view_->Observe(screen_);
  for (;;) {
    std::int64_t& idle_left = player_.IdleLeft();
    if (idle_left > 0) {
      // A poll uses up one idle read and brings nothing: with 3 left, three polls in a row return
      // at once and a fourth goes on to the events.
      if (!wait) {
        --idle_left;
        return;
      }
      idle_left = 0;  // a waiting read goes through every idle read at once
    }
    if (player_.AtEnd()) return;
    // A poll makes one pass, even when it delivered nothing. A waiting read goes round again,
    // looking afresh at the idle reads and the script's end, until input is delivered.
    if (RunToNextInput(sink) || !wait) return;
  }
}

bool HeadlessBackend::RunToNextInput(InputSink& sink) {
  if (view_ != nullptr) {
    // The wrapper stands between the player and the game's sink for this call, so that the view
    // follows the same keys the game gets.
    ClearViewSink watched(sink, *view_);
    return RunEvents(watched);
  }
  return RunEvents(sink);
}

bool HeadlessBackend::RunEvents(InputSink& sink) {
  return player_.RunToNextInput(sink, [&](const ScriptEvent& event) {
    std::string error;
    // An event of another kind than a shot is taken for a text line here.
    const bool written = event.kind == ScriptEvent::Kind::kShot
                             ? WriteScreenshot(screen_, event.path, &error, view_)
                             : WriteScreenText(screen_, event.path, &error);
    if (!written) Fail(event.line, error);
  });
}

void HeadlessBackend::Fail(int line, const std::string& error) {
  // Set before the throw, because the flag outlives the exception: after the run it makes
  // RunHeadlessScript return 1 without trying the final files.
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
                     const ClearView* view) {
  std::vector<Rgb> pixels;
  screen.Compose(pixels);
  if (view != nullptr) view->Draw(screen, pixels);
  return WritePng(path, pixels, kScreenWidth, kScreenHeight, error);
}

bool WriteScreenText(const ScreenModel& screen, const std::string& path, std::string* error) {
  const std::string text = screen.TextAsUtf8();
  return WriteFileWhole(
      path,
      [&](std::FILE* file, std::string*) {
        // A short write counts as a failure; an empty text succeeds, since 0 bytes are asked for
        // and 0 written.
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
  ClearView view;
  // The backend keeps a reference to the screen and a pointer to the view, so both are declared
  // before it and outlive it.
  HeadlessBackend backend(screen, std::move(script), options.clear_view ? &view : nullptr);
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
  // The final files are written even when the run ended with a status such as 3, for a script that
  // ran out. A failure here replaces that status with 1, and the text is still tried after a
  // failed picture.
  if (!screenshot_path.empty() &&
      !WriteScreenshot(screen, screenshot_path, &error, options.clear_view ? &view : nullptr)) {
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
