// Tests of the platform functions (host/base/platform.h) and of the files each platform writes
// (host/base/safe_file.h), on Linux and, under Wine, on Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "host/base/platform.h"
#include "host/base/safe_file.h"
#include "host/windows/device_names.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;

// The program's file names are UTF-8; the tests reach the same files through the system's own
// names, converted by the standard library.
fs::path Native(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string Contents(const std::string& path) {
  std::ifstream in(Native(path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

FileWriter Text(const std::string& text) {
  return [text](std::FILE* file, std::string*) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
  };
}

std::string EmptyDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("morbane_platform_" + name);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  fs::create_directories(dir);
  return Utf8(dir);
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
  EXPECT_TRUE(fs::is_directory(Native(PicturesFolder())));
  EXPECT_EQ(PathInFolder("a", "b.png"), Native("a/b.png").make_preferred().string());
}

// Names that are not ASCII name the files as they are written, for every way a file is
// written or read: whole, new, claimed and written as the program goes, and opened to read.
TEST(HostPlatformTest, FileNamesThatAreNotAsciiAreTheNamesOfTheFiles) {
  const std::string dir = EmptyDir("names");
  const std::vector<std::string> names = {"caf\xC3\xA9.txt", "\xE7\x94\xBB\xE9\x9D\xA2.png",
                                          "\xE8\xA8\x98\xE9\x8C\xB2 \xC3\xBC.txt",
                                          "\xF0\x9F\x8E\xB2.txt"};
  std::string error;
  const std::string whole = PathInFolder(dir, names[0]);
  ASSERT_TRUE(WriteFileWhole(whole, Text("whole"), &error)) << error;
  ASSERT_TRUE(WriteFileWhole(whole, Text("again"), &error)) << error;  // replaced
  EXPECT_EQ(WriteNewFile(PathInFolder(dir, names[1]), Text("new"), &error), NewFileResult::kWritten)
      << error;
  NewFileResult result = NewFileResult::kFailed;
  std::FILE* file = OpenNewFile(PathInFolder(dir, names[2]), &result, &error);
  ASSERT_NE(file, nullptr) << error;
  std::fputs("record", file);
  EXPECT_TRUE(CloseNewFile(file, PathInFolder(dir, names[2])));
  file = OpenNewFile(PathInFolder(dir, names[3]), &result, &error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_TRUE(CloseNewFile(file, PathInFolder(dir, names[3])));  // nothing written: taken back

  EXPECT_EQ(Contents(whole), "again");
  EXPECT_EQ(Contents(PathInFolder(dir, names[1])), "new");
  EXPECT_EQ(Contents(PathInFolder(dir, names[2])), "record");
  std::vector<std::string> listed;
  for (const auto& entry : fs::directory_iterator(Native(dir)))
    listed.push_back(Utf8(entry.path().filename()));
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected(names.begin(), names.begin() + 3);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);

  std::FILE* read = OpenFile(PathInFolder(dir, names[1]), "rb");
  ASSERT_NE(read, nullptr);
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, read), 3u);
  std::fclose(read);
  EXPECT_EQ(std::string(text), "new");
  EXPECT_EQ(OpenFile(PathInFolder(dir, "none.txt"), "rb"), nullptr);
  fs::remove_all(Native(dir));
}

// The names Windows keeps for its devices, in every spelling that still names one.
TEST(HostPlatformTest, WindowsDeviceNamesAreKnownInEverySpelling) {
  const std::vector<std::string> devices = {"NUL",
                                            "nul",
                                            "Nul.txt",
                                            "NUL.tar.gz",
                                            "nul ",
                                            "nul  .png",
                                            "NUL.",
                                            "CON",
                                            "con.png",
                                            "PRN",
                                            "aux.txt",
                                            "COM1",
                                            "com9.txt",
                                            "COM0",
                                            "LPT1",
                                            "lpt9.png",
                                            "COM\xC2\xB9",
                                            "lpt\xC2\xB3.txt",
                                            "CONIN$",
                                            "conout$",
                                            "CLOCK$",
                                            "C:NUL",
                                            "C:\\games\\nul.txt",
                                            "dir/COM3.png",
                                            "\\\\.\\PhysicalDrive0",
                                            "//./pipe/x",
                                            "\\\\?\\GLOBALROOT\\Device\\Null",
                                            "\\\\?\\C:\\x\\NUL"};
  const std::vector<std::string> files = {"null",
                                          "nul1",
                                          "NULL.txt",
                                          "conx",
                                          "console.txt",
                                          "COM10",
                                          "COM",
                                          "LPT",
                                          "com1x.png",
                                          "caf\xC3\xA9.txt",
                                          "a.nul",
                                          "NUL\\file.txt",
                                          "x.con",
                                          "\\\\?\\C:\\games\\shot.png",
                                          "\\\\?\\UNC\\server\\share\\shot.png",
                                          "\\\\server\\share\\con4.txt",
                                          "",
                                          "."};
  for (const std::string& name : devices) EXPECT_TRUE(IsWindowsDeviceName(name)) << name;
  for (const std::string& name : files) EXPECT_FALSE(IsWindowsDeviceName(name)) << name;
}

#ifdef _WIN32
// A device is refused as any output before it is opened, as /dev/null is on Linux.
TEST(HostPlatformTest, DevicesAreRefusedAsOutputs) {
  for (const char* name : {"NUL", "nul.txt", "CON", "COM1", "lpt1.png", "\\\\.\\NUL"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(WriteFileWhole(name, Text("x"), &error));
    EXPECT_NE(error.find("it is a device, not a file"), std::string::npos) << error;
    error.clear();
    EXPECT_EQ(WriteNewFile(name, Text("x"), &error), NewFileResult::kFailed);
    EXPECT_NE(error.find("it is a device, not a file"), std::string::npos) << error;
    NewFileResult result = NewFileResult::kWritten;
    EXPECT_EQ(OpenNewFile(name, &result, &error), nullptr);
    EXPECT_EQ(result, NewFileResult::kFailed);
  }
}
#endif

}  // namespace
}  // namespace morbane
