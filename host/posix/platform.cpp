// The platform functions on Linux and other POSIX systems.
#include "host/base/platform.h"

#include <time.h>

#include <algorithm>
#include <cstdlib>

#include "host/base/screenshot_path.h"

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

std::string PicturesFolder() {
  return PicturesFolder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME")).string();
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

void OnConsoleInterrupt(void (*)()) {}

}  // namespace morbane
