// SIGTERM and SIGHUP in the window: noted, and the window's wait woken.
#include "host/sdl/sdl_signals.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>

namespace morbane {
namespace {

// The signal that asked the program to end (SIGTERM from `kill`, `timeout` or a shutdown, SIGHUP
// when the session ends), or 0.
volatile std::sig_atomic_t ending_signal = 0;

#ifndef _WIN32
// The signal handler writes a byte here, which is all it may safely do; SignalWaker reads it.
int wake_pipe[2] = {-1, -1};

extern "C" void NoteEndingSignal(int signal) {
  ending_signal = signal;
  if (wake_pipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
  }
}
#endif

}  // namespace

void CatchEndingSignals() {
#ifndef _WIN32
  // pipe and fcntl, which every POSIX system has (pipe2 is not everywhere); nothing runs other
  // programs before the flags are set.
  if (pipe(wake_pipe) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
  } else {
    for (const int end : wake_pipe) fcntl(end, F_SETFD, fcntl(end, F_GETFD) | FD_CLOEXEC);
  }
  struct sigaction action {};
  action.sa_handler = NoteEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
#endif
}

bool EndingAsked() {
  return ending_signal != 0;
}

SignalWaker::SignalWaker() {
#ifndef _WIN32
  if (wake_pipe[0] < 0) return;
  thread_ = std::thread([this] {
    char byte;
    while (read(wake_pipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    if (closing_) return;
    SDL_Event wake{};
    wake.type = kWakeEvent;
    SDL_PushEvent(&wake);
  });
#endif
}

SignalWaker::~SignalWaker() {
#ifndef _WIN32
  if (!thread_.joinable()) return;
  closing_ = true;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
  thread_.join();
#endif
}

}  // namespace morbane
