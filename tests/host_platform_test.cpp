// Tests of the platform functions (host/platform.h), on Linux and, under Wine, on Windows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "host/platform.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;

// The time of day and the calendar time agree, and the day never reaches 86400 seconds.
TEST(HostPlatformTest, LocalTimeOfDayAgreesWithTheCalendar) {
  const std::time_t now = std::time(nullptr);
  const double seconds = LocalSecondsOfDay();
  const std::tm local = LocalTime(now);
  EXPECT_GE(seconds, 0.0);
  EXPECT_LT(seconds, 86400.0);
  const double calendar = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  // Within two seconds, unless midnight fell between the two readings.
  const double apart = std::fabs(seconds - calendar);
  EXPECT_TRUE(apart < 2.0 || apart > 86398.0) << seconds << " and " << calendar;
  EXPECT_GE(local.tm_year, 120);  // the clock of this machine is past 2020
}

TEST(HostPlatformTest, PicturesFolderIsAFolder) {
  EXPECT_TRUE(fs::is_directory(PicturesFolder()));
}

}  // namespace
}  // namespace morbane
