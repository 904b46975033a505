// The platform functions on Linux and other POSIX systems.
#include "host/platform.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/screenshot_path.h"

namespace morbane {

void StartProcess(bool /*window*/) {}

double LocalSecondsOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const int seconds = local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59);
  return seconds + static_cast<double>(now.tv_nsec) / 1e9;
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

std::filesystem::path PicturesFolder() {
  return PicturesFolder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"));
}

NewFile CreateNewFile(const std::filesystem::path& path, std::string* error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) return NewFile::kTaken;
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return NewFile::kFailed;
  }
  close(fd);
  return NewFile::kCreated;
}

void OnConsoleInterrupt(void (*)()) {}

}  // namespace morbane
