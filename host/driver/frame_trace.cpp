// The trace of keys and pictures.
#include "host/driver/frame_trace.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/base/escape.h"
#include "host/base/platform.h"

namespace morbane {

FrameTrace::FrameTrace(const char* path) {
  if (path == nullptr || *path == '\0') return;
  file_ = OpenFile(path, "w");
  if (file_ == nullptr)
    std::fprintf(stderr, "morbane: cannot write the frame trace %s: %s\n", Escaped(path).c_str(),
                 std::strerror(errno));
}

FrameTrace::~FrameTrace() {
  if (file_ != nullptr) std::fclose(file_);
}

void FrameTrace::Refresh(double period_ms) {
  const long long us = static_cast<long long>(period_ms * 1000);
  if (file_ == nullptr || us == refresh_us_) return;
  refresh_us_ = us;
  std::fprintf(file_, "refresh %lld\n", us);
}

void FrameTrace::Reported(const PlayReport& report) {
  static constexpr const char* kNames[] = {
      "none", "introduction", "title", "dialog",         "cursor",   "picked",
      "hint", "help",         "flash", "give-up-replay", "farewell", "forced-quit",
  };
  if (file_ == nullptr || report.mode == mode_) return;
  mode_ = report.mode;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  std::fprintf(file_, "mode %lld %s\n", us, kNames[static_cast<int>(mode_)]);
}

void FrameTrace::Line(const char* what, bool with_keys) {
  if (file_ == nullptr) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  if (with_keys)
    std::fprintf(file_, "%s %lld %lld\n", what, us, keys_seen_);
  else
    std::fprintf(file_, "%s %lld\n", what, us);
}

}  // namespace morbane
