// The platform functions on Linux and other POSIX systems.
#include "host/base/platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/base/screenshot_path.h"

namespace morbane {

// Answers the program's questions about clock, folders and files with POSIX calls, and takes and
// releases file locks. The descriptor that TryLockFile returns is the lock itself, and must go
// back to UnlockFile. Process start and console interrupts need no work here, so their functions
// are empty.
void StartProcess(bool /*window*/) {}

double LocalSecondsOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // A leap second counts as 59, so 23:59:60 gives 86399 plus the fraction and the result stays
  // below 86400.
  const int seconds = local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59);
  return seconds + static_cast<double>(now.tv_nsec) / 1e9;
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

std::string PicturesFolder() {
  return PicturesFolder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME")).string();
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
  // An empty folder leaves the name relative to the current directory.
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::string StateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative value is passed over, as the XDG rules ask; with no absolute HOME either, the
  // result is empty.
  if (state != nullptr && state[0] == '/') return PathInFolder(state, "morbane");
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return PathInFolder(home, ".local/state/morbane");
  return "";
}

FileLockHolder TryLockFile(const std::string& path, bool* busy, std::string* reason) {
  *busy = false;
  // flock, not fcntl's locks: it belongs to this open file, so two threads exclude each other,
  // and closing some other descriptor of the same file never lets it go.
  const int fd =
      open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    if (reason != nullptr) *reason = std::strerror(errno);
    return kNoFileLock;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may change errno.
    const int saved = errno;
    close(fd);
    // An interrupted attempt counts as busy, not as a failure, and leaves `reason` untouched.
    if (saved == EWOULDBLOCK || saved == EINTR)
      *busy = true;
    else if (reason != nullptr)
      *reason = std::strerror(saved);
    return kNoFileLock;
  }
  return fd;
}

void UnlockFile(FileLockHolder holder) {
  // Closing drops the flock; the file itself stays on disk.
  if (holder != kNoFileLock) close(static_cast<int>(holder));
}

void OnConsoleInterrupt(void (*)()) {}

}  // namespace morbane
