// Where a picture of the window goes: the desktop's pictures folder and a time-stamped name.
#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace morbane {

// The pictures folder named by the text of a user-dirs.dirs file, the desktop's list of the
// user's folders, read the way the desktop itself reads it: a line
// XDG_PICTURES_DIR="$HOME/Pictures" or XDG_PICTURES_DIR="/an/absolute/path", a backslash taking
// the next character as it is, the last such line winning. The file is never run as a script.
inline std::optional<std::string> PicturesDirIn(std::string_view dirs_file,
                                                const std::string& home) {
  std::optional<std::string> found;
  std::size_t start = 0;
  while (start < dirs_file.size()) {
    std::size_t end = dirs_file.find('\n', start);
    if (end == std::string_view::npos) end = dirs_file.size();
    std::string_view line = dirs_file.substr(start, end - start);
    start = end + 1;
    auto skip_blanks = [&line] {
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    auto take = [&line](std::string_view word) {
      if (line.substr(0, word.size()) != word) return false;
      line.remove_prefix(word.size());
      return true;
    };
    skip_blanks();
    if (!take("XDG_PICTURES_DIR")) continue;
    skip_blanks();
    if (!take("=")) continue;
    skip_blanks();
    if (!take("\"")) continue;
    std::string dir;
    if (take("$HOME/") || (line.substr(0, 6) == "$HOME\"" && take("$HOME"))) {
      if (home.empty()) continue;
      dir = home + "/";
    } else if (line.empty() || line.front() != '/') {
      continue;  // neither under the home folder nor absolute
    }
    for (std::size_t i = 0; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      dir += line[i];
    }
    found = dir;
  }
  return found;
}

#ifndef _WIN32
// The longest user-dirs.dirs read: the desktop writes a few hundred bytes.
inline constexpr std::size_t kLongestDirsFile = 64 * 1024;

// The first kLongestDirsFile bytes of the file `path`, or "" when it is not a regular file
// (a FIFO, a device, a folder) or cannot be read. Never blocks: the file is opened without
// waiting for a writer, and what is not a regular file is not read at all.
inline std::string ReadDirsFile(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    text.resize(kLongestDirsFile);
    std::size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
  }
  close(fd);
  return text;
}

// The folder a picture of the screen goes to: the desktop's pictures folder when it exists,
// else ~/Pictures when it exists, else the current folder. `home` and `config_home` are the
// values of HOME and XDG_CONFIG_HOME (nullptr when unset).
inline std::filesystem::path PicturesFolder(const char* home, const char* config_home) {
  namespace fs = std::filesystem;
  const std::string home_dir = home != nullptr && home[0] == '/' ? home : "";
  fs::path config;
  if (config_home != nullptr && config_home[0] == '/')
    config = config_home;
  else if (!home_dir.empty())
    config = fs::path(home_dir) / ".config";
  std::error_code error;
  if (!config.empty()) {
    if (const auto dir = PicturesDirIn(ReadDirsFile(config / "user-dirs.dirs"), home_dir);
        dir && fs::is_directory(*dir, error))
      return *dir;
  }
  if (!home_dir.empty() && fs::is_directory(fs::path(home_dir) / "Pictures", error))
    return fs::path(home_dir) / "Pictures";
  return fs::current_path(error);
}

#endif  // _WIN32

// The file name of a picture taken at local time `when`, e.g. morbane-2026-12-20-203015.png;
// the `attempt`th try at a name free in its folder adds "-attempt" from the second on.
inline std::string ScreenshotName(const std::tm& when, int attempt) {
  char name[64];
  std::snprintf(name, sizeof name, "morbane-%04d-%02d-%02d-%02d%02d%02d", when.tm_year + 1900,
                when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  std::string result = name;
  if (attempt > 1) result += "-" + std::to_string(attempt);
  return result + ".png";
}

}  // namespace morbane
