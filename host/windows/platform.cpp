// The platform functions on Windows.
#include <windows.h>
// After windows.h, which these need.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "host/base/platform.h"
#include "host/keep/settings.h"
#include "host/windows/error_text.h"
#include "host/windows/file_names.h"

namespace morbane {
namespace {

// The console's code page from before the switch to UTF-8, or 0 when there is nothing to put back.
UINT console_output_code_page = 0;

void RestoreConsoleCodePage() {
  if (console_output_code_page != 0) SetConsoleOutputCP(console_output_code_page);
}

void (*console_stop)() = nullptr;

// Windows calls this on a thread of its own, so the stop function runs alongside the program's
// main thread. TRUE ends the handling there; FALSE leaves other events, such as closing the
// console, to the next handler.
BOOL WINAPI ConsoleControl(DWORD event) {
  if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) && console_stop != nullptr) {
    console_stop();
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void StartProcess(bool window) {
  // The program's texts are UTF-8 (the manifest makes it the process's code page too); the
  // console the player started it from gets its own code page back at the end.
  const UINT before = GetConsoleOutputCP();
  if (before != 0 && before != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    console_output_code_page = before;
    std::atexit(RestoreConsoleCodePage);
  }
  // morbane.com started from Explorer is the only program on a console made for it: the window
  // is all the player needs to see. (morbane.exe, for Explorer, is given no console at all.)
  DWORD processes[2];
  // A count of 1 means no shell shares the console. Two slots are enough, since a larger count is
  // returned as it is. Output redirected to a file or pipe is not of the character type and keeps
  // the console.
  if (window && GetConsoleWindow() != nullptr && GetConsoleProcessList(processes, 2) == 1 &&
      GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR) {
    // The code page has to go back while the console is still attached; the zero then makes the
    // call at exit do nothing.
    RestoreConsoleCodePage();
    console_output_code_page = 0;
    FreeConsole();
  }
}

// 01:02:03.250 gives 3723.25. A leap second of 60 counts as 59, so the result stays below 86400.
double LocalSecondsOfDay() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const int seconds = now.wHour * 3600 + now.wMinute * 60 + std::min<int>(now.wSecond, 59);
  return seconds + now.wMilliseconds / 1000.0;
}

// The first start's language follows it where no locale variable is set, as on most Windows.
unsigned UserInterfaceLanguage() {
  return GetUserDefaultUILanguage();
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

std::string PicturesFolder() {
  namespace fs = std::filesystem;
  std::error_code error;
  wchar_t* folder = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK) {
    const fs::path pictures(folder);
    // The path holds its own copy by now, so the system's buffer can go.
    CoTaskMemFree(folder);
    if (fs::is_directory(pictures, error)) return Utf8Name(pictures.native());
  } else {
    CoTaskMemFree(folder);
  }
  // Also reached when the pictures folder is known but is no directory. A failure here gives an
  // empty name, which PathInFolder turns into the bare file name.
  return Utf8Name(fs::current_path(error).native());
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '\\' || folder.back() == '/' ? folder + name : folder + "\\" + name;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  const std::optional<std::wstring> wide = WideName(path);
  const std::optional<std::wstring> wide_mode = WideName(mode);
  if (!wide || !wide_mode) {
    // A name that can't be converted fails like an open that failed, with the reason in errno.
    errno = EINVAL;
    return nullptr;
  }
  return _wfopen(wide->c_str(), wide_mode->c_str());
}

std::string StateFolder() {
  wchar_t* folder = nullptr;
  std::string state;
  if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK)
    state = Utf8Name(folder);
  CoTaskMemFree(folder);
  return state.empty() ? "" : PathInFolder(state, "MORBANE");
}

FileLockHolder TryLockFile(const std::string& path, bool* busy, std::string* reason) {
  *busy = false;
  const std::optional<std::wstring> wide = WideName(path);
  if (!wide) {
    if (reason != nullptr) *reason = "the name is not UTF-8";
    return kNoFileLock;
  }
  // Shared for everything: the lock is the byte range, not the handle's sharing.
  const HANDLE handle = CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (reason != nullptr) *reason = ErrorText(GetLastError());
    return kNoFileLock;
  }
  OVERLAPPED first_byte{};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                  &first_byte)) {
    const DWORD code = GetLastError();
    CloseHandle(handle);
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING)
      *busy = true;
    else if (reason != nullptr)
      *reason = ErrorText(code);
    return kNoFileLock;
  }
  return reinterpret_cast<FileLockHolder>(handle);
}

void UnlockFile(FileLockHolder holder) {
  if (holder == kNoFileLock) return;
  const HANDLE handle = reinterpret_cast<HANDLE>(holder);
  OVERLAPPED first_byte{};
  UnlockFileEx(handle, 0, 1, 0, &first_byte);
  CloseHandle(handle);
}

void OnConsoleInterrupt(void (*stop)()) {
  // Set before the handler is registered, so that an early Ctrl+C finds it.
  console_stop = stop;
  SetConsoleCtrlHandler(ConsoleControl, TRUE);
}

std::string ErrorText(unsigned long code) {
  wchar_t* words = nullptr;
  // Windows allocates the buffer and stores its address in `words`, hence the cast. Inserts such
  // as %1 stay as text, since no arguments are passed for them.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::string text;
  if (n > 0) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(std::max(size, 0)));
    WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(n), text.data(), size, nullptr,
                        nullptr);
  }
  LocalFree(words);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text.empty() ? "error " + std::to_string(code) : text;
}

}  // namespace morbane
