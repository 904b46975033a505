// Files written whole or not at all, and new files written through the descriptor that claimed
// their name.
#include "host/base/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "host/base/escape.h"

namespace morbane {
namespace {

bool Fail(const std::string& path, const std::string& reason, std::string* error) {
  if (error != nullptr) *error = "cannot write " + Escaped(path) + ": " + reason;
  return false;
}

// Runs `write` on the open descriptor `fd` and closes it; errno tells why when it fails and
// `reason` is left empty.
bool WriteAndClose(int fd, const FileWriter& write, std::string& reason) {
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int saved = errno;
    close(fd);
    errno = saved;
    return false;
  }
  errno = 0;
  bool ok = write(file, &reason);
  int saved = errno;
  // What is still buffered may be what finds the disk full.
  if (ok && std::fflush(file) != 0) {
    ok = false;
    saved = errno;
  }
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  errno = saved;
  return ok;
}

// Whether `folder` holds the descriptors that are open rather than files: Linux's /proc (found
// by its file system, wherever it is mounted), elsewhere /dev/fd and /proc by their names.
bool IsFolderOfDescriptors(const std::string& folder) {
#if defined(__linux__)
  struct statfs system {};
  if (statfs(folder.c_str(), &system) == 0) return system.f_type == PROC_SUPER_MAGIC;
#endif
  char* real = realpath(folder.c_str(), nullptr);
  if (real == nullptr) return false;
  const std::string resolved = real;
  std::free(real);
  return resolved == "/dev/fd" || resolved == "/proc" || resolved.rfind("/proc/", 0) == 0;
}

// Whether the links from `path` lead through /proc, where a link names a descriptor that is open
// (/dev/stdout, /dev/fd/N), whatever it was opened on, rather than a file: replacing the file
// behind standard output would throw away what was written there before.
bool LeadsThroughProc(std::string path) {
  for (int links = 0; links < 40; ++links) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    if (IsFolderOfDescriptors(folder)) return true;
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) return false;
    path = target[0] == '/' ? std::string(target, length) : folder + std::string(target, length);
  }
  return false;
}

std::string Reason(const std::string& reason, int saved_errno) {
  if (!reason.empty()) return reason;
  return saved_errno != 0 ? std::strerror(saved_errno) : "the write failed";
}

}  // namespace

bool WriteFileWhole(const std::string& path, const FileWriter& write, std::string* error) {
  if (path.empty()) return Fail(path, "no file name", error);
  std::string target = path;
  struct stat there {};
  bool replacing = false;
  if (lstat(path.c_str(), &there) == 0) {
    const bool link = S_ISLNK(there.st_mode);
    if (link && stat(path.c_str(), &there) != 0)
      return Fail(path, errno == ENOENT ? "a link to nothing" : std::strerror(errno), error);
    if (S_ISDIR(there.st_mode)) return Fail(path, "it is a folder", error);
    if (!S_ISREG(there.st_mode)) return Fail(path, "it is not a regular file", error);
    if (link) {
      if (LeadsThroughProc(path)) return Fail(path, "it names an open stream, not a file", error);
      char* real = realpath(path.c_str(), nullptr);
      if (real == nullptr) return Fail(path, std::strerror(errno), error);
      target = real;
      std::free(real);
    }
    replacing = true;
  } else if (errno != ENOENT) {
    return Fail(path, std::strerror(errno), error);
  }

  // The temporary file sits beside the target, so that renaming it is one step on one disk.
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp =
        folder + ".morbane-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".part";
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno != EEXIST) return Fail(path, std::strerror(errno), error);
  }
  if (fd < 0) return Fail(path, "no free name for a temporary file", error);
  if (replacing) (void)fchmod(fd, there.st_mode & 07777);  // at worst the usual permissions

  std::string reason;
  bool ok = WriteAndClose(fd, write, reason);
  if (ok && rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    const int saved = errno;
    unlink(temp.c_str());
    return Fail(path, Reason(reason, saved), error);
  }
  return true;
}

std::FILE* OpenNewFile(const std::string& path, NewFileResult* result, std::string* error) {
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (file != nullptr) {
    if (result != nullptr) *result = NewFileResult::kWritten;
    return file;
  }
  const int saved = errno;
  if (fd >= 0) {
    close(fd);
    unlink(path.c_str());
  }
  if (result != nullptr) *result = saved == EEXIST ? NewFileResult::kTaken : NewFileResult::kFailed;
  Fail(path, std::strerror(saved), error);
  return nullptr;
}

bool CloseNewFile(std::FILE* file, const std::string& path) {
  if (file == nullptr) return true;
  const bool flushed = std::fflush(file) == 0;
  struct stat mine {};
  struct stat there {};
  if (fstat(fileno(file), &mine) == 0 && mine.st_size == 0 && lstat(path.c_str(), &there) == 0 &&
      there.st_dev == mine.st_dev && there.st_ino == mine.st_ino)
    unlink(path.c_str());
  return std::fclose(file) == 0 && flushed;
}

NewFileResult WriteNewFile(const std::string& path, const FileWriter& write, std::string* error) {
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0 && errno == EEXIST) return NewFileResult::kTaken;
  if (fd < 0) {
    Fail(path, std::strerror(errno), error);
    return NewFileResult::kFailed;
  }
  struct stat mine {};
  const bool known = fstat(fd, &mine) == 0;
  std::string reason;
  if (WriteAndClose(fd, write, reason)) return NewFileResult::kWritten;
  const int saved = errno;
  // A half-written file is no picture. What is at the name now is removed only when it is still
  // the file this claimed, not something another program has put there since.
  struct stat there {};
  if (known && lstat(path.c_str(), &there) == 0 && there.st_dev == mine.st_dev &&
      there.st_ino == mine.st_ino)
    unlink(path.c_str());
  Fail(path, Reason(reason, saved), error);
  return NewFileResult::kFailed;
}

}  // namespace morbane
