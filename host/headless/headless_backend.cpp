// The headless driver: the script's keys, virtual time, and the screen written to files (or, at
// the end, to standard output).
#include "host/headless/headless_backend.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string_view>
#include <utility>

#include "host/base/escape.h"
#include "host/base/png_writer.h"
#include "host/base/run.h"
#include "host/base/safe_file.h"
#include "host/script/quick_start.h"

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
        // A short write counts as a failure; an empty text succeeds, since 0 bytes are asked for
        // and 0 written.
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
      },
      error);
}

namespace {

// The name that sends --screenshot or --text to standard output, as "-" reads a script from
// standard input.
constexpr std::string_view kStandardOutput = "-";

bool StandardOutputIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdout)) != 0;
#else
  return isatty(STDOUT_FILENO) != 0;
#endif
}

// Writes with `write` to standard output, flushed at once, in binary so that the bytes are
// those of the file on every system. A reader that has gone away wanted no more, which is no
// failure (as for the window's text); any other failure puts "cannot write standard output:
// REASON" in `error`, and the stream is cleared of it, since it has been told.
bool WriteToStandardOutput(const FileWriter& write, std::string* error) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::string reason;
  errno = 0;
  bool written = write(stdout, &reason);
  int why = written ? 0 : errno;
  errno = 0;
  if (std::fflush(stdout) != 0) {
    written = false;
    if (why == 0) why = errno;
  }
  written = written && !std::ferror(stdout);
  std::clearerr(stdout);
  if (written || why == EPIPE) return true;
  if (reason.empty()) reason = why != 0 ? std::strerror(why) : "the write failed";
  *error = "cannot write standard output: " + reason;
  return false;
}

// The final screen as --screenshot asks for it: to standard output for "-", else to the file.
bool WriteFinalScreenshot(const ScreenModel& screen, const std::string& path, std::string* error,
                          const PlayReport* clear_view) {
  if (path != kStandardOutput) return WriteScreenshot(screen, path, error, clear_view);
  std::vector<Rgb> pixels;
  screen.Compose(pixels);
  if (clear_view != nullptr) DrawClearView(*clear_view, screen, pixels);
  return WriteToStandardOutput(
      [&](std::FILE* out, std::string* reason) {
        return WritePngTo(out, pixels, kScreenWidth, kScreenHeight, reason);
      },
      error);
}

// The final text layer as --text asks for it, the same way.
bool WriteFinalScreenText(const ScreenModel& screen, const std::string& path, std::string* error) {
  if (path != kStandardOutput) return WriteScreenText(screen, path, error);
  const std::string text = screen.TextAsUtf8();
  return WriteToStandardOutput(
      [&](std::FILE* out, std::string*) {
        return std::fwrite(text.data(), 1, text.size(), out) == text.size();
      },
      error);
}

}  // namespace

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
  // A PNG's bytes would garble a terminal, and could drive it.
  if (screenshot_path == kStandardOutput && StandardOutputIsTerminal()) {
    errors << "morbane: --screenshot - writes a PNG, which a terminal cannot show: send it to "
              "a file or a pipe\n";
    return 2;
  }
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
      !WriteFinalScreenshot(screen, screenshot_path, &error, backend.ClearViewReport())) {
    errors << "morbane: " << error << "\n";
    status = 1;
  }
  if (!text_path.empty() && !WriteFinalScreenText(screen, text_path, &error)) {
    errors << "morbane: " << error << "\n";
    status = 1;
  }
  return status;
}

}  // namespace morbane
