// The trace of keys and pictures.
#include "host/driver/frame_trace.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "host/base/escape.h"
#include "host/base/platform.h"

namespace morbane {
namespace {

long long NowUs() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

// The start's phases noted before a trace opened (a few, once each), and the open trace.
std::vector<std::pair<const char*, long long>>& StartPhases() {
  // Built on first use, so a phase can be noted before anything else here has run. The list keeps
  // the pointers, not copies of the text: a phase's name must outlive it, as a string literal
  // does.
  static std::vector<std::pair<const char*, long long>> phases;
  return phases;
}
std::FILE* open_trace = nullptr;

}  // namespace

// With a trace open the phase is written at once; before that it waits here with the time it was
// noted, not the time it is written.
void NoteStart(const char* phase) {
  if (open_trace != nullptr)
    std::fprintf(open_trace, "start %s %lld\n", phase, NowUs());
  else
    StartPhases().emplace_back(phase, NowUs());
}

FrameTrace::FrameTrace(const char* path) {
  if (path == nullptr || *path == '\0') return;
  file_ = OpenFile(path, "w");
  if (file_ == nullptr) {
    std::fprintf(stderr, "morbane: cannot write the frame trace %s: %s\n", Escaped(path).c_str(),
                 std::strerror(errno));
    return;
  }
  for (const auto& [phase, us] : StartPhases()) std::fprintf(file_, "start %s %lld\n", phase, us);
  open_trace = file_;
}

FrameTrace::~FrameTrace() {
  if (file_ == nullptr) return;
  // Cleared before the file closes, so that a later NoteStart goes back to the list instead of
  // writing to a closed file.
  if (open_trace == file_) open_trace = nullptr;
  std::fclose(file_);
}

void FrameTrace::Refresh(double period_ms) {
  // Cut to whole microseconds before comparing: 16.6667 ms becomes 16666, and the same period
  // again adds no line.
  const long long us = static_cast<long long>(period_ms * 1000);
  if (file_ == nullptr || us == refresh_us_) return;
  refresh_us_ = us;
  std::fprintf(file_, "refresh %lld\n", us);
}

void FrameTrace::Reported(const PlayReport& report) {
  // Indexed by the mode's number, so the names must keep the order of PlayMode.
  static constexpr const char* kNames[] = {
      "none", "introduction", "title", "dialog",         "cursor",   "picked",
      "hint", "help",         "flash", "give-up-replay", "farewell", "forced-quit",
  };
  if (file_ == nullptr || report.mode == mode_) return;
  mode_ = report.mode;
  std::fprintf(file_, "mode %lld %s\n", NowUs(), kNames[static_cast<int>(mode_)]);
}

void FrameTrace::Line(const char* what, bool with_keys) {
  if (file_ == nullptr) return;
  const long long us = NowUs();
  // Keys counted up to the last CalledIn: with five arrived but three by then, the frame says 3.
  if (with_keys)
    std::fprintf(file_, "%s %lld %lld\n", what, us, keys_seen_);
  else
    std::fprintf(file_, "%s %lld\n", what, us);
}

}  // namespace morbane
