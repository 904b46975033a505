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
namespace {

constexpr double kSecondsPerDay = 86400.0;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool ReadAll(std::FILE* file, std::string& out) {
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, got);
  return !std::ferror(file);
}

}  // namespace

HeadlessBackend::HeadlessBackend(ScreenModel& screen, std::vector<ScriptEvent> events)
    : screen_(screen), events_(std::move(events)) {}

void HeadlessBackend::GatherInput(InputSink& sink, bool wait) {
  if (idle_left_ == 0 && next_ == events_.size()) throw HeadlessScriptEnd{};
  for (;;) {
    if (idle_left_ > 0) {
      if (!wait) {
        --idle_left_;
        return;
      }
      idle_left_ = 0;  // a waiting read goes through every idle read at once
    }
    if (next_ == events_.size()) return;
    if (RunToNextInput(sink) || !wait) return;
  }
}

bool HeadlessBackend::RunToNextInput(InputSink& sink) {
  while (next_ < events_.size()) {
    const ScriptEvent& event = events_[next_++];
    std::string error;
    switch (event.kind) {
      case ScriptEvent::Kind::kType:
      case ScriptEvent::Kind::kKey:
        for (const std::string& key : event.keys) sink.PushKey(key);
        return true;
      case ScriptEvent::Kind::kStop:
        sink.PressStop();
        return true;
      case ScriptEvent::Kind::kClick:
        sink.PressPointer(event.x, event.y);
        return true;
      case ScriptEvent::Kind::kIdle:
        idle_left_ = event.count - 1;  // this read is the first that finds no key
        return false;
      case ScriptEvent::Kind::kClock:
        clock_base_ = event.seconds_of_day;
        clock_set_ms_ = virtual_ms_;
        break;
      case ScriptEvent::Kind::kShot:
        if (!WriteScreenshot(screen_, event.path, &error)) Fail(event.line, error);
        break;
      case ScriptEvent::Kind::kText:
        if (!WriteScreenText(screen_, event.path, &error)) Fail(event.line, error);
        break;
    }
  }
  return false;
}

void HeadlessBackend::Fail(int line, const std::string& error) {
  output_failed_ = true;
  throw HeadlessOutputFailed("script line " + std::to_string(line) + ": " + error);
}

void HeadlessBackend::SpendTime(double ms, InputSink&) {
  if (ms > 0) virtual_ms_ += ms;
}

double HeadlessBackend::SecondsOfDay() {
  const double t = clock_base_ + (virtual_ms_ - clock_set_ms_) / 1000.0;
  const double wrapped = std::fmod(t, kSecondsPerDay);
  return wrapped < kSecondsPerDay ? wrapped : 0.0;
}

bool WriteScreenshot(const ScreenModel& screen, const std::string& path, std::string* error) {
  std::vector<Rgb> pixels;
  screen.Compose(pixels);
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
  std::string text;
  const bool from_stdin = script_path == "-";
  const std::string script_name = from_stdin ? "<stdin>" : script_path;
  {
    errno = 0;
    File file(from_stdin ? nullptr : std::fopen(script_path.c_str(), "rb"));
    std::FILE* source = from_stdin ? stdin : file.get();
    if (source == nullptr || !ReadAll(source, text)) {
      errors << "morbane: cannot read script " << Escaped(script_name) << ": "
             << std::strerror(errno) << "\n";
      return 2;
    }
  }
  ParsedScript script = ParseScript(text);
  if (script.error) {
    errors << "morbane: " << FormatScriptError(script_name, *script.error) << "\n";
    return 2;
  }

  ScreenModel screen;
  HeadlessBackend backend(screen, std::move(script.events));
  int status = 0;
  if (options.stage) {
    QuickStartBackend quick_start(backend, *options.stage);
    status = RunOnBackend(screen, quick_start, game, errors);
  } else {
    status = RunOnBackend(screen, backend, game, errors);
  }
  if (backend.OutputFailed()) return 1;

  std::string error;
  if (!screenshot_path.empty() && !WriteScreenshot(screen, screenshot_path, &error)) {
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
