// The files the program keeps between runs in its state folder (the records and the settings):
// reading one, setting an unreadable one aside, writing one whole, the folder's lock, and the
// words and numbers their lines are made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morbane {

// The most a state file may be: anything longer is no file this program wrote.
inline constexpr std::size_t kLongestStateFile = 1 << 20;

// What reading a state file found.
struct StateFileText {
  enum class Found { kNothing, kText, kUnreadable };
  Found found = Found::kNothing;
  std::string text;    // kText: the whole file
  std::string reason;  // kUnreadable: why, in a few words
};

// Reads the file `path` whole. kNothing when there is no such file (nor its folder); kUnreadable
// when it cannot be opened or read, or is longer than kLongestStateFile.
StateFileText ReadStateFile(const std::string& path);

// Sets the file `path` aside, renamed PATH.bad-YYYYMMDD-HHMMSS (the local time `now`; -2, -3, ...
// after it when that name is taken), so that nothing is lost and the program can go on without
// it. The new name, or nothing (with the reason in `reason`) when it cannot be renamed.
std::optional<std::string> SetStateFileAside(const std::string& path, std::time_t now,
                                             std::string* reason);

// Writes `text` as the file `name` of the state folder `folder`, whole or not at all
// (WriteFileWhole), making the folder first when it is not there. False, with the one line
// saying why in `error`, when it cannot.
bool WriteStateFile(const std::string& folder, const std::string& name, const std::string& text,
                    std::string* error);

// The lock of a state folder (its file "lock"), held around each read, merge and write of its
// files, so that two programs at once never write over each other's results.
class StateLock {
 public:
  enum class State {
    kHeld,         // this program alone holds it
    kBusy,         // another holder kept it past the wait
    kUnavailable,  // there is no lock to be had (a file system without locks, a folder that
                   // cannot be written): a write goes on without, as it would have to anyway
  };

  // Takes the lock of `folder`, making the folder when it is not there, and waits up to `wait`
  // seconds while another holder has it.
  static StateLock Take(const std::string& folder, double wait = 5.0);

  StateLock(StateLock&& other) noexcept;
  StateLock& operator=(StateLock&& other) noexcept;
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;
  ~StateLock();

  State state() const { return state_; }
  // Why it is not held, in a few words.
  const std::string& reason() const { return reason_; }

 private:
  StateLock() = default;
  void Release();

  State state_ = State::kUnavailable;
  std::string reason_;
  std::intptr_t holder_ = -1;
};

// What a program goes on from, of one of its state files.
struct KeptFile {
  std::string text;      // what the file holds; "" when there is none, or it could not be read
  bool writable = true;  // false when an unreadable file is still there: never write over it
  std::string note;      // one line telling the player about an unreadable file, else ""
};

// Whether a state file's text is one this version reads: false, with why in `reason`, when not.
using StateCheck = std::function<bool(std::string_view text, std::string* reason)>;

// Where ReadKeptFile may set an unreadable file aside.
enum class SetAside {
  kNever,      // leave it as it is (records or settings that write nothing)
  kUnderLock,  // take the folder's lock, read it again, and set it aside if it is still bad
  kLockHeld,   // the caller holds the folder's lock: set it aside at once
};

// Reads the state file `name` of `folder` (the records, the settings: `what`) for the program to
// go on from. A file that cannot be read, or whose text `check` refuses, is set aside as `aside`
// says, and the note reads "the WHAT file PATH cannot be read (REASON); it is set aside as NAME,
// and play goes on without it" (or that it is left as it is, or could not be set aside).
KeptFile ReadKeptFile(const std::string& folder, const std::string& name, std::string_view what,
                      const StateCheck& check, SetAside aside);

// The words of one line, split at single spaces: an empty word where two spaces meet, so that
// only the form the writer uses reads back. A carriage return at the end is passed over (a file
// that an editor saved with Windows line ends).
std::vector<std::string_view> LineWords(std::string_view line);

// A whole word read as a whole number of int's range, nothing otherwise (a sign other than a
// leading minus, spaces, anything after the digits).
std::optional<int> WordInt(std::string_view word);
std::optional<long long> WordLong(std::string_view word);
// A whole word read as a finite float.
std::optional<float> WordFloat(std::string_view word);

// `value` as a word that WordFloat reads back as exactly the same float (nine significant
// digits, as %.9g writes them, whatever the C locale).
std::string FloatWord(float value);

// The header line of a state file: "morbane KIND VERSION".
std::string StateHeader(std::string_view kind, int version);
// Checks the first line of a state file against `kind` and `version`: false, with why in
// `reason`, when it is not a header of that kind or names another version.
bool CheckStateHeader(std::string_view line, std::string_view kind, int version,
                      std::string* reason);

// Reads a whole state file's `text` of `kind` and `version`: its header checked, then each line
// that is neither blank nor a comment handed to `take` as its words (LineWords). False, with why
// in `reason` ("line N: " and what `take` said for a line it refused), for a text cut in the
// middle of a line, a wrong header or a line refused.
using StateLineReader =
    std::function<bool(const std::vector<std::string_view>& words, std::string* why)>;
bool ReadStateLines(std::string_view text, std::string_view kind, int version,
                    const StateLineReader& take, std::string* reason);

}  // namespace morbane
