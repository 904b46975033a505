// What differs between the systems the program runs on, one function for each difference:
// host/posix/platform.cpp for Linux and the like, host/windows/platform.cpp for Windows. The
// build compiles one of the two.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace morbane {

// Readies the process before anything else runs: on Windows, text to the console is UTF-8,
// and a window started from Explorer gets no console window beside it.
void StartProcess(bool window);

// The local time of day now, in seconds since midnight with their fraction. A leap second
// counts as the last second of its minute, so the day never reaches 86400.
double LocalSecondsOfDay();

// The local calendar time of `when`.
std::tm LocalTime(std::time_t when);

// File names are the program's own text, UTF-8, everywhere but in these functions and the ones
// of host/base/safe_file.h, which hand them to the system as it names files (on Windows, UTF-16).

// The folder a picture of the screen goes to: the user's pictures folder when there is one,
// else the current folder.
std::string PicturesFolder();

// The file `name` in `folder`, with the system's folder separator.
std::string PathInFolder(const std::string& folder, const std::string& name);

// Opens the file `path` as std::fopen does (`mode` "rb", "w", ...); nullptr when it cannot,
// with errno telling why.
std::FILE* OpenFile(const std::string& path, const char* mode);

// The folder the program keeps what it remembers between runs in (the records and the
// settings): $XDG_STATE_HOME/morbane, else ~/.local/state/morbane (a relative XDG_STATE_HOME or
// HOME counts as none); on Windows %LOCALAPPDATA%\MORBANE. Not made here; "" when the system
// names no such folder.
std::string StateFolder();

// A lock that programs sharing a folder take around their reads and writes of it, held on a file
// of its own, which is made when it is not there and left there afterwards (removed, it would let
// two holders lock two different files). Two threads of one program exclude each other too, each
// with its own holder.
using FileLockHolder = std::intptr_t;
inline constexpr FileLockHolder kNoFileLock = -1;

// Takes the lock on the file `path` without waiting: its holder, or kNoFileLock with `busy` true
// when another holder has it, or with `busy` false and the system's reason in `reason` when it
// cannot be had at all (the file cannot be made, or its file system has no locks).
FileLockHolder TryLockFile(const std::string& path, bool* busy, std::string* reason);

// Lets go of a lock that TryLockFile took; nothing happens for kNoFileLock.
void UnlockFile(FileLockHolder holder);

// Calls `stop` (from another thread) when the console the program was started from asks it to
// stop with Ctrl+C or Ctrl+Break. Where the window already sees those as a quit request (SDL
// turns SIGINT and SIGTERM into one), this does nothing.
void OnConsoleInterrupt(void (*stop)());

}  // namespace morbane
