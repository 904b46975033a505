// Files written whole or not at all, and new files written through the handle that claimed their
// name, on Windows.
#include <windows.h>
// After windows.h, which these need.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "host/base/escape.h"
#include "host/base/safe_file.h"
#include "host/windows/device_names.h"
#include "host/windows/error_text.h"
#include "host/windows/file_names.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;

bool Fail(const std::string& path, const std::string& reason, std::string* error) {
  if (error != nullptr) *error = "cannot write " + Escaped(path) + ": " + reason;
  return false;
}

// The system's name of `path`, when `path` can name a file at all: nothing, with the reason in
// `error`, for a name that is no UTF-8 and for a device (NUL, CON, COM1, ...), which is never
// opened, since opening some of them does something.
std::optional<fs::path> FileName(const std::string& path, std::string* error) {
  if (path.empty()) {
    Fail(path, "no file name", error);
    return std::nullopt;
  }
  if (IsWindowsDeviceName(path)) {
    Fail(path, "it is a device, not a file", error);
    return std::nullopt;
  }
  std::optional<std::wstring> wide = WideName(path);
  if (!wide) {
    Fail(path, "the name is not UTF-8", error);
    return std::nullopt;
  }
  return fs::path(std::move(*wide));
}

// The code CreateNew gives for a name that is some other device after all.
constexpr DWORD kNotADisk = ERROR_BAD_FILE_TYPE;

// Creates `path` only when nothing is there yet (CREATE_NEW refuses any name already there, a
// link included) and gives it as a FILE*, or nullptr with the system's error in `code`. No other
// program can open it while it is open (no sharing), nor rename or remove it; the handle may
// remove it itself (DELETE), as CloseNewFile does.
std::FILE* CreateNew(const fs::path& path, DWORD& code) {
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    code = GetLastError();
    return nullptr;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    code = kNotADisk;
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    code = ERROR_TOO_MANY_OPEN_FILES;
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) {
    code = ERROR_NOT_ENOUGH_MEMORY;
    _close(fd);
  }
  return file;
}

// The reason CreateNew failed with `code`.
std::string CreateError(DWORD code) {
  return code == kNotADisk ? "it is a device, not a file" : ErrorText(code);
}

// Runs `write` on `file` and closes it; false, with a reason, when anything fails.
bool WriteAndClose(std::FILE* file, const FileWriter& write, std::string& reason) {
  errno = 0;
  bool ok = write(file, &reason);
  int saved = errno;
  if (ok && std::fflush(file) != 0) {
    ok = false;
    saved = errno;
  }
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok && reason.empty()) reason = saved != 0 ? std::strerror(saved) : "the write failed";
  return ok;
}

}  // namespace

bool WriteFileWhole(const std::string& path, const FileWriter& write, std::string* error) {
  const std::optional<fs::path> name = FileName(path, error);
  if (!name) return false;
  const fs::path& target = *name;
  std::error_code ignored;
  const fs::file_status there = fs::status(target, ignored);
  if (fs::is_directory(there)) return Fail(path, "it is a folder", error);
  if (fs::exists(there) && !fs::is_regular_file(there))
    return Fail(path, "it is not a regular file", error);

  const fs::path folder = target.parent_path();
  std::FILE* file = nullptr;
  fs::path temp;
  DWORD code = 0;
  for (int attempt = 0; attempt < 100 && file == nullptr; ++attempt) {
    temp = folder / (".morbane-" + std::to_string(GetCurrentProcessId()) + "-" +
                     std::to_string(GetTickCount() + attempt) + ".part");
    file = CreateNew(temp, code);
    if (file == nullptr && code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
      return Fail(path, CreateError(code), error);
  }
  if (file == nullptr) return Fail(path, "no free name for a temporary file", error);
  std::string reason;
  bool ok = WriteAndClose(file, write, reason);
  if (ok && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    ok = false;
    reason = ErrorText(GetLastError());
  }
  if (!ok) {
    DeleteFileW(temp.c_str());
    return Fail(path, reason, error);
  }
  return true;
}

std::FILE* OpenNewFile(const std::string& path, NewFileResult* result, std::string* error) {
  if (result != nullptr) *result = NewFileResult::kFailed;
  const std::optional<fs::path> name = FileName(path, error);
  if (!name) return nullptr;
  DWORD code = 0;
  std::FILE* file = CreateNew(*name, code);
  if (result != nullptr)
    *result = file != nullptr                                             ? NewFileResult::kWritten
              : code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? NewFileResult::kTaken
                                                                          : NewFileResult::kFailed;
  if (file == nullptr) Fail(path, CreateError(code), error);
  return file;
}

bool CloseNewFile(std::FILE* file, const std::string& /*path*/) {
  if (file == nullptr) return true;
  const bool flushed = std::fflush(file) == 0;
  // The file was opened for this program alone, so the name still holds it: an empty one is
  // marked to go when it is closed.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  LARGE_INTEGER size{};
  if (handle != INVALID_HANDLE_VALUE && GetFileSizeEx(handle, &size) && size.QuadPart == 0) {
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(handle, FileDispositionInfo, &dispose, sizeof dispose);
  }
  return std::fclose(file) == 0 && flushed;
}

NewFileResult WriteNewFile(const std::string& path, const FileWriter& write, std::string* error) {
  const std::optional<fs::path> name = FileName(path, error);
  if (!name) return NewFileResult::kFailed;
  const fs::path& target = *name;
  DWORD code = 0;
  std::FILE* file = CreateNew(target, code);
  if (file == nullptr) {
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return NewFileResult::kTaken;
    Fail(path, CreateError(code), error);
    return NewFileResult::kFailed;
  }
  std::string reason;
  if (WriteAndClose(file, write, reason)) return NewFileResult::kWritten;
  // A half-written file is no picture. (No other program can have put anything at the name
  // since: the file was open for this one alone.)
  DeleteFileW(target.c_str());
  Fail(path, reason, error);
  return NewFileResult::kFailed;
}

}  // namespace morbane
