// Tests of the platform functions (host/platform.h), on Linux and, under Wine, on Windows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "host/platform.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;

fs::path EmptyDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("morbane_platform_" + name);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  fs::create_directories(dir);
  return dir;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A new name is created empty; a name already taken, by a file or by a link, is left as it is
// and reported taken; a folder that is not there is a failure with the system's reason.
TEST(HostPlatformTest, NewFileIsCreatedOnlyWhereNothingIs) {
  const fs::path dir = EmptyDir("new_file");
  std::string error;
  EXPECT_EQ(CreateNewFile(dir / "a.png", &error), NewFile::kCreated);
  EXPECT_TRUE(fs::is_regular_file(dir / "a.png"));
  EXPECT_EQ(fs::file_size(dir / "a.png"), 0u);

  std::ofstream(dir / "b.png", std::ios::binary) << "kept";
  EXPECT_EQ(CreateNewFile(dir / "b.png", &error), NewFile::kTaken);
  EXPECT_EQ(Contents(dir / "b.png"), "kept");
  EXPECT_EQ(CreateNewFile(dir / "a.png", &error), NewFile::kTaken);

  std::error_code no_links;
  fs::create_symlink(dir / "elsewhere.png", dir / "link.png", no_links);
  if (!no_links) {
    EXPECT_EQ(CreateNewFile(dir / "link.png", &error), NewFile::kTaken);
    EXPECT_FALSE(fs::exists(dir / "elsewhere.png"));  // the link's target is not made either
  }

  error.clear();
  EXPECT_EQ(CreateNewFile(dir / "no such folder" / "c.png", &error), NewFile::kFailed);
  EXPECT_FALSE(error.empty());
  fs::remove_all(dir);
}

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
