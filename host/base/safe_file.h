// Writing files so that a failure never costs what was there: the program's outputs (the
// headless driver's shots and texts, Print Screen's pictures, and any other file it writes).
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace morbane {

// Writes the contents of a file to `file`; false on failure, with a one-line reason in
// `reason` when there is one to give beyond the system's error (errno).
using FileWriter = std::function<bool(std::FILE* file, std::string* reason)>;

// Writes the file `path` whole or not at all: `write` fills a new temporary file in the same
// folder, which takes the place of `path` only once it is complete, so that a failure at any
// point (a full disk, a write error) leaves what was at `path` as it was and no temporary file
// behind (a crash leaves at most a temporary file, named .morbane-PID-N.part). `path` must name a
// regular file, a link to one, or nothing yet; anything else (a folder, a FIFO, a terminal, a
// device such as /dev/null or /dev/stdout) is refused before anything is written, so that a write
// never blocks and never goes anywhere but into a file. A link is followed: the file it points to
// is replaced, with the link kept. A file that is replaced keeps its permissions; a new one gets
// the usual ones (0666 less the umask). On failure returns false and puts "cannot write PATH:
// REASON" (PATH escaped) in `error`.
bool WriteFileWhole(const std::string& path, const FileWriter& write, std::string* error);

// What became of WriteNewFile.
enum class NewFileResult { kWritten, kTaken, kFailed };

// Writes the file `path` only when nothing is there yet, neither a file nor a link: the name is
// claimed (O_EXCL | O_NOFOLLOW) and `write` fills the file through the claimed descriptor; the
// name is never opened again. kTaken when something is already there (nothing is written);
// kFailed, with "cannot write PATH: REASON" in `error`, when the name cannot be claimed or
// the write fails, in which case the claimed file is removed, and only when it is still ours.
NewFileResult WriteNewFile(const std::string& path, const FileWriter& write, std::string* error);

// The same claim for a file that is written as the program goes (a record of the keys): the
// claimed file, open for writing, or nullptr with `result` kTaken or kFailed (and the reason in
// `error`). The name is never opened again; the caller closes the file with CloseNewFile.
std::FILE* OpenNewFile(const std::string& path, NewFileResult* result, std::string* error);

// Closes `file`, claimed at `path` by OpenNewFile. When nothing was ever written into it (the run
// it was claimed for never started), the claim is taken back: the empty file is removed, so that
// the same command can be run again, and only while the name still holds this very file. False
// when what was still buffered cannot be written. Nothing happens for a nullptr.
bool CloseNewFile(std::FILE* file, const std::string& path);

}  // namespace morbane
