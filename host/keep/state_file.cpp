// The state folder's files: read whole, set aside when unreadable, written whole, under the
// folder's lock; the words and numbers of their lines.
#include "host/keep/state_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "host/base/escape.h"
#include "host/base/platform.h"
#include "host/base/safe_file.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;

// The program's names are UTF-8; the standard library gives the system its own form of them.
fs::path Native(const std::string& utf8) {
  // The char8_t string tells the path that its bytes are UTF-8. A path built from plain char would
  // take them in the system's narrow encoding, which on Windows may be another one.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

bool MakeFolder(const std::string& folder, std::string* reason) {
  std::error_code error;
  // The error code is tested rather than the return value, because create_directories also returns
  // false when the folder is already there, which is no failure here.
  fs::create_directories(Native(folder), error);
  if (!error) return true;
  if (reason != nullptr) *reason = error.message();
  return false;
}

template <typename Number>
std::optional<Number> WholeNumber(std::string_view word) {
  // from_chars skips no blanks and takes no leading "+", and it reports a number too large for the
  // type as an error. Since it stops at the first character that does not fit, `end` must also
  // reach the end of the word: "12x" parses as 12 but is refused.
  Number value{};
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

}  // namespace

StateFileText ReadStateFile(const std::string& path) {
  StateFileText read;
  // Cleared so that the value looked at after a failed open is not left over from an earlier call.
  // If it is still 0 then, the general wording is used.
  errno = 0;
  std::FILE* file = OpenFile(path, "rb");
  if (file == nullptr) {
    // No file, or no folder where the path needs one: nothing kept yet.
    if (errno == ENOENT || errno == ENOTDIR) return read;
    read.found = StateFileText::Found::kUnreadable;
    read.reason = errno != 0 ? std::strerror(errno) : "it cannot be opened";
    return read;
  }
  std::string text;
  char buffer[16384];
  std::size_t got = 0;
  // Reading stops once the text passes the limit, so a huge file costs at most one buffer more
  // than that in memory. A file of exactly the limit is still accepted.
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
    if (text.size() > kLongestStateFile) break;
  }
  // Both are taken before fclose, which ends the use of `file` and may change errno.
  const bool failed = std::ferror(file) != 0;
  const int saved = errno;
  std::fclose(file);
  if (failed) {
    read.found = StateFileText::Found::kUnreadable;
    read.reason = saved != 0 ? std::strerror(saved) : "it cannot be read";
  } else if (text.size() > kLongestStateFile) {
    read.found = StateFileText::Found::kUnreadable;
    read.reason = "it is longer than " + std::to_string(kLongestStateFile) + " bytes";
  } else {
    read.found = StateFileText::Found::kText;
    read.text = std::move(text);
  }
  return read;
}

std::optional<std::string> SetStateFileAside(const std::string& path, std::time_t now,
                                             std::string* reason) {
  // tm_year counts from 1900 and tm_mon from 0, hence the additions below. The fields have fixed
  // widths, so the names set aside for one file sort by time.
  const std::tm local = LocalTime(now);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, ".bad-%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  // Under the folder's lock no other program names a file here meanwhile; the names already
  // taken are those of files set aside before, within the same second.
  for (int n = 1; n <= 100; ++n) {
    // The first try has the bare stamp, the second ends in "-2", and the last in "-100".
    const std::string aside = path + stamp + (n == 1 ? "" : "-" + std::to_string(n));
    std::error_code error;
    // The check comes before the rename because a rename may replace an existing file, which would
    // lose one set aside earlier. symlink_status does not follow links, so a dangling link counts
    // as a taken name. A status that cannot be read is not `not_found` either, so that name is
    // skipped.
    if (fs::symlink_status(Native(aside), error).type() != fs::file_type::not_found) continue;
    fs::rename(Native(path), Native(aside), error);
    if (!error) return aside;
    // A failed rename ends the search at once; only a taken name leads to another try.
    if (reason != nullptr) *reason = error.message();
    return std::nullopt;
  }
  if (reason != nullptr) *reason = "no free name to set it aside under";
  return std::nullopt;
}

bool WriteStateFile(const std::string& folder, const std::string& name, const std::string& text,
                    std::string* error) {
  std::string reason;
  if (!MakeFolder(folder, &reason)) {
    if (error != nullptr) *error = "cannot make the folder " + Escaped(folder) + ": " + reason;
    return false;
  }
  return WriteFileWhole(
      PathInFolder(folder, name),
      [&text](std::FILE* file, std::string*) {
        // A short count is reported as failure to WriteFileWhole.
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
      },
      error);
}

StateLock StateLock::Take(const std::string& folder, double wait) {
  StateLock lock;
  if (!MakeFolder(folder, &lock.reason_)) return lock;
  const std::string path = PathInFolder(folder, "lock");
  // A negative wait counts as 0. The steady clock keeps the deadline unaffected when the system's
  // time is set meanwhile.
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(wait, 0.0));
  for (;;) {
    bool busy = false;
    // The attempt comes before the deadline is looked at, so a wait of 0 still tries once.
    lock.holder_ = TryLockFile(path, &busy, &lock.reason_);
    if (lock.holder_ != kNoFileLock) {
      lock.state_ = State::kHeld;
      // Earlier rounds may have left a reason in it; a held lock carries none.
      lock.reason_.clear();
      return lock;
    }
    // Waiting helps only against another holder. Any other failure goes back at once with the
    // reason from TryLockFile.
    if (!busy) return lock;
    if (std::chrono::steady_clock::now() >= until) {
      lock.state_ = State::kBusy;
      lock.reason_ = "another program holds the lock " + Escaped(path);
      return lock;
    }
    // Each holder keeps it only for one read and one write of a small file.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The source gives up its holder, so just one of the two objects unlocks the file when they are
// destroyed.
StateLock::StateLock(StateLock&& other) noexcept
    : state_(other.state_), reason_(std::move(other.reason_)), holder_(other.holder_) {
  other.state_ = State::kUnavailable;
  other.holder_ = kNoFileLock;
}

StateLock& StateLock::operator=(StateLock&& other) noexcept {
  // Moving onto itself must do nothing, as Release would drop the very lock to be kept. Otherwise
  // the lock held so far is released before the other is taken over.
  if (this != &other) {
    Release();
    state_ = other.state_;
    reason_ = std::move(other.reason_);
    holder_ = other.holder_;
    other.state_ = State::kUnavailable;
    other.holder_ = kNoFileLock;
  }
  return *this;
}

// The lock lasts as long as the object, so a caller keeps it in a named variable across the whole
// read or write.
StateLock::~StateLock() {
  Release();
}

void StateLock::Release() {
  UnlockFile(holder_);
  // Forgetting the holder makes a repeated Release harmless to the file: it no longer passes on a
  // holder already given up.
  holder_ = kNoFileLock;
}

KeptFile ReadKeptFile(const std::string& folder, const std::string& name, std::string_view what,
                      const StateCheck& check, SetAside aside) {
  const std::string path = PathInFolder(folder, name);
  std::string reason;
  KeptFile kept;
  // A missing file counts as readable and leaves `kept.text` empty. The text is stored only after
  // `check` accepts it, and each failure fills `reason` for the note. As this may run twice,
  // `check` must bear being called again.
  const auto readable = [&](const StateFileText& read) {
    if (read.found == StateFileText::Found::kNothing) return true;
    if (read.found == StateFileText::Found::kUnreadable) {
      reason = read.reason;
      return false;
    }
    if (!check(read.text, &reason)) return false;
    kept.text = read.text;
    return true;
  };
  // The usual case, a good file or none, ends here without taking the lock.
  if (readable(ReadStateFile(path))) return kept;
  // Another program may have set it aside and written a good one since it was read.
  std::optional<StateLock> lock;
  // The lock is declared outside this block so that it is still held while SetStateFileAside
  // renames the file. Released earlier, it would let another program put a good file under the
  // same name just before the rename.
  if (aside == SetAside::kUnderLock) {
    lock.emplace(StateLock::Take(folder));
    if (readable(ReadStateFile(path))) return kept;
  }

  const std::string unreadable =
      "the " + std::string(what) + " file " + Escaped(path) + " cannot be read (" + reason + ")";
  // Stays false on both returns below where the bad file keeps its name, telling the caller not to
  // write over it. It turns true again only once the rename has freed the name.
  kept.writable = false;
  if (aside == SetAside::kNever) {
    kept.note = unreadable + "; play goes on without it, and it is left as it is";
    return kept;
  }
  std::string why;
  const std::optional<std::string> aside_name = SetStateFileAside(path, std::time(nullptr), &why);
  if (!aside_name) {
    kept.note = unreadable + " nor set aside (" + why + "); play goes on without it, and it is " +
                "not written";
    return kept;
  }
  kept.writable = true;
  kept.note =
      unreadable + "; it is set aside as " + Escaped(*aside_name) + ", and play goes on without it";
  return kept;
}

// The split is at each single space, so two in a row give an empty word between them, and an empty
// line gives one empty word. The carriage return of a CRLF ending is dropped first, or it would
// stick to the last word. The words are views into the line's text, which must outlive them.
std::vector<std::string_view> LineWords(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string_view> words;
  for (;;) {
    const std::size_t space = line.find(' ');
    words.push_back(line.substr(0, space));
    if (space == std::string_view::npos) return words;
    line.remove_prefix(space + 1);
  }
}

std::optional<int> WordInt(std::string_view word) {
  return WholeNumber<int>(word);
}

std::optional<long long> WordLong(std::string_view word) {
  return WholeNumber<long long>(word);
}

std::optional<float> WordFloat(std::string_view word) {
  float value = 0;
  // Both "2.5" and "25e-1" are accepted. from_chars also reads "inf" and "nan", which is why the
  // result is tested for being finite.
  const auto [end, error] =
      std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::general);
  if (word.empty() || error != std::errc() || end != word.data() + word.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Nine significant digits are enough to tell any two floats apart, so WordFloat gets back the same
// value, and 2.5 is still written as "2.5". The longest result fits the buffer with room to spare.
std::string FloatWord(float value) {
  char buffer[32];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string StateHeader(std::string_view kind, int version) {
  return "morbane " + std::string(kind) + " " + std::to_string(version);
}

bool CheckStateHeader(std::string_view line, std::string_view kind, int version,
                      std::string* reason) {
  const std::vector<std::string_view> words = LineWords(line);
  // The number is read only when there are exactly three words, which keeps `words[2]` within
  // bounds.
  const std::optional<int> found = words.size() == 3 ? WordInt(words[2]) : std::nullopt;
  if (words.size() != 3 || words[0] != "morbane" || words[1] != kind || !found || *found < 1) {
    if (reason != nullptr)
      *reason = "it does not begin with the line \"" + StateHeader(kind, version) + "\"";
    return false;
  }
  // The kind already matches here, so only the number differs. Read by version 1, "morbane
  // settings 2" is reported as written by a later version.
  if (*found != version) {
    if (reason != nullptr)
      *reason = *found > version ? "a later version of the game wrote it (version " +
                                       std::to_string(*found) + ")"
                                 : "it is of version " + std::to_string(*found) +
                                       ", which no version of the game wrote";
    return false;
  }
  return true;
}

bool ReadStateLines(std::string_view text, std::string_view kind, int version,
                    const StateLineReader& take, std::string* reason) {
  // This catches a file cut off partway, and it means that each search for a newline in the loop
  // below finds one. An empty text passes here but fails the header check, before `header_end` is
  // used for arithmetic.
  if (!text.empty() && text.back() != '\n') {
    if (reason != nullptr) *reason = "it ends in the middle of a line";
    return false;
  }
  const std::size_t header_end = text.find('\n');
  if (!CheckStateHeader(text.substr(0, header_end), kind, version, reason)) return false;
  std::size_t line_number = 1;
  for (std::size_t at = header_end + 1; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    std::string why;
    // The first refused line ends the reading. Whatever `take` stored from earlier lines stays
    // with the caller, who has to discard it.
    if (!take(LineWords(line), &why)) {
      if (reason != nullptr) *reason = "line " + std::to_string(line_number) + ": " + why;
      return false;
    }
  }
  return true;
}

}  // namespace morbane
