// The headless driver's script: what the player types and when the screen is recorded.
//
//   morbane --headless SCRIPT [--screenshot OUT.png] [--text OUT.txt]
//
// Runs the game with no window, no sound and no real waiting. SCRIPT is a file, or "-" for
// standard input. Time is virtual: every busy-wait step advances it by its cost, nothing sleeps.
// The time of day starts at 12:00:00.000 and runs on with virtual time, wrapping at midnight.
// The bell does nothing.
//
// The script holds one event a line (lines end in "\n" or "\r\n"; one carriage return before
// the end of a line is dropped, and is the only one). Empty lines, lines of spaces and tabs only,
// and lines starting with "#" are ignored. A command starts in column 1. No line, not even an
// ignored one, holds a control character other than the tab (a NUL, an escape, a carriage return
// within the line, DEL, the C1 controls of UTF-8), nor more than kMaxLineBytes bytes.
//
//   type TEXT        the characters after the first space, exactly as written (further spaces
//                    included: "type  x" types a Space, then x), each one key, all typed at
//                    once. UTF-8 in the script; delivered as the game's Shift-JIS characters
//                    (one byte, or two for a full-width character).
//   key NAME ...     named keys typed at once, one or more names separated by spaces:
//                    Return, Escape, Space, Backspace, KP0 .. KP9 (the keypad gives the
//                    same characters as the digit keys), Ctrl+Z and Ctrl+Y (the control
//                    characters 26 and 25, which undo and redo a roll in play).
//   stop             one press of the STOP key.
//   click X Y        one press of the pointer on pixel (X, Y) of the picture: whole numbers in
//                    plain digits, 0 <= X < 640, 0 <= Y < 400.
//   clock HH:MM:SS   sets the time of day (00..23, 00..59, 00..59, two digits each); it runs
//                    on from there with virtual time.
//   idle N           the next N reads of the keyboard find no key (1 <= N <= 10000000, which
//                    in play takes a few seconds of the processor's time at most).
//   shot FILE        writes the screen as the player sees it, a 640 x 400 RGB PNG.
//   text FILE        writes the text layer: 25 lines of UTF-8, trailing spaces removed.
//                    FILE (for shot and text) is the rest of the line, outer spaces trimmed,
//                    relative to the current directory.
//
// When the game reads the keyboard and no key is waiting, the driver carries out the script's
// lines in order up to and including the next type, key, stop, click or idle line; clock, shot
// and text lines in between take effect at that read. While an idle count is pending, each read
// uses up one of it, delivers nothing and carries out no lines (the read that reaches the idle
// line is the first of its N). A read that waits for a key goes on until a key, a pointer press
// or a STOP press has been delivered or the script has run out.
//
// Ending:
//   - the game ends by itself: --screenshot and --text get the final screen; the exit status
//     is the program's (0, or 1 after an error of the platform);
//   - the script has run out and the game reads the keyboard again with no key waiting:
//     --screenshot and --text get the screen at that moment; exit status 3;
//   - a malformed script line (unknown command, unknown key name, bad clock, bad count, bad
//     point, missing or extra argument, invalid UTF-8 or a character Shift-JIS cannot hold, a
//     control character, a line too long): a one-line error naming the line number and the
//     line (its control characters written out, a long line cut short), exit status 2. A script
//     that can be read twice (a file) is checked to its end before the game starts; one that
//     cannot (a pipe, a terminal) is checked a line at a time as it is played, and the run ends
//     when the malformed line is read, its earlier lines run and --screenshot and --text not
//     written. An unreadable script, an unknown option or a missing argument: exit status 2;
//   - a shot, text, --screenshot or --text file that cannot be written: a one-line error,
//     exit status 1; the run stops there. Each file is written whole or not at all, and only a
//     regular file or a new one: a FIFO, a device or a terminal (/dev/stdout) is refused;
//   - no memory left: a one-line error, exit status 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/backend.h"

namespace morbane {

// The keys of a type or key line in order, each one character as the game receives it: one
// Shift-JIS byte, or two for a character whose first byte is a lead byte. They are kept one
// after another in one string, so that a long line of text costs little more than its bytes.
class KeyList {
 public:
  // Walks the keys, giving each as a string of its one or two bytes.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string;

    const_iterator() = default;
    const_iterator(const std::string* bytes, std::size_t at) : bytes_(bytes), at_(at) {}
    std::string operator*() const { return bytes_->substr(at_, Length()); }
    const_iterator& operator++() {
      at_ += Length();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    std::size_t Length() const;

    const std::string* bytes_ = nullptr;
    std::size_t at_ = 0;
  };
  using iterator = const_iterator;
  using value_type = std::string;

  // Adds one key; `key` must be one byte that is no lead byte, or two starting with one.
  void Add(std::string_view key) {
    bytes_ += key;
    ++count_;
  }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const_iterator begin() const { return {&bytes_, 0}; }
  const_iterator end() const { return {&bytes_, bytes_.size()}; }
  // All the keys' bytes, one after another.
  const std::string& Bytes() const { return bytes_; }

  friend bool operator==(const KeyList& a, const KeyList& b) = default;
  friend bool operator==(const KeyList& list, const std::vector<std::string>& keys);
  friend std::ostream& operator<<(std::ostream& out, const KeyList& list);

 private:
  std::string bytes_;
  std::size_t count_ = 0;
};

struct ScriptEvent {
  enum class Kind { kType, kKey, kStop, kClick, kClock, kIdle, kShot, kText };
  Kind kind = Kind::kStop;
  int line = 0;            // line number in the script, from 1
  KeyList keys;            // type, key
  int x = 0, y = 0;        // click
  int seconds_of_day = 0;  // clock
  std::int64_t count = 0;  // idle
  std::string path;        // shot, text

  // type, key, stop, click and idle are reads of the keyboard; the others run between them.
  bool IsInput() const {
    return kind == Kind::kType || kind == Kind::kKey || kind == Kind::kStop ||
           kind == Kind::kClick || kind == Kind::kIdle;
  }
};

// The largest idle count: each read costs the game a little of the processor's time (about a
// third of a microsecond in play), so that even the largest takes a few seconds at most.
inline constexpr std::int64_t kMaxIdleCount = 10000000;
// The longest line, in bytes without its line end.
inline constexpr std::size_t kMaxLineBytes = 1 << 20;

struct ScriptError {
  int line = 0;      // line number, from 1
  std::string text;  // the line as written, without its line end
  std::string what;  // what is wrong with it
};

// Reads a whole script. Returns the events in order, or the first malformed line.
struct ParsedScript {
  std::vector<ScriptEvent> events;
  std::optional<ScriptError> error;
};
ParsedScript ParseScript(std::string_view script);

// The error as one line: "NAME:LINE: WHAT: TEXT", the name and the line escaped (Escaped in
// host/base/escape.h) and a line longer than kShownLineBytes cut short with "...".
inline constexpr std::size_t kShownLineBytes = 200;
std::string FormatScriptError(std::string_view script_name, const ScriptError& error);

// The names of a key line and the character each gives, as the game receives it.
struct ScriptKeyName {
  std::string_view name;
  std::string_view character;
};
inline constexpr std::array<ScriptKeyName, 16> kScriptKeyNames = {{
    {"Return", "\r"},
    {"Escape", "\x1b"},
    {"Space", " "},
    {"Backspace", "\b"},
    {"Ctrl+Z", "\x1a"},
    {"Ctrl+Y", "\x19"},
    {"KP0", "0"},
    {"KP1", "1"},
    {"KP2", "2"},
    {"KP3", "3"},
    {"KP4", "4"},
    {"KP5", "5"},
    {"KP6", "6"},
    {"KP7", "7"},
    {"KP8", "8"},
    {"KP9", "9"},
}};

// The time of day before any clock line.
inline constexpr double kScriptStartSecondsOfDay = 12 * 3600.0;

// The driver's clock: the time of day, in seconds since midnight (0 <= t < 86400), that a clock
// line setting `base` at virtual time `set_ms` shows at virtual time `now_ms`. The recorder
// works out the driver's clock with it too, so that both come out the same to the last bit.
double ScriptSecondsOfDay(double base, double set_ms, double now_ms);

// Where a script's events come from, one at a time.
class ScriptSource {
 public:
  virtual ~ScriptSource() = default;
  // The next event into `event`; false at the end, or when the script cannot be read on (then
  // Problem() says why).
  virtual bool Next(ScriptEvent& event) = 0;
  // One line saying why the script cannot be read on; "" when nothing is wrong.
  virtual std::string Problem() const { return ""; }
};

// Events held in memory, handed out in order.
class ScriptEventList final : public ScriptSource {
 public:
  explicit ScriptEventList(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
  bool Next(ScriptEvent& event) override;

 private:
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
};

// Reads a script a line at a time, checking each line as it is read: what it keeps is the line
// being read (at most a little over kMaxLineBytes, however long the line is) and a block of
// the file. Reading stops at the first malformed line or read error.
class ScriptReader final : public ScriptSource {
 public:
  // Reads `file` from where it stands; the file stays the caller's. `name` names the script
  // in messages.
  ScriptReader(std::FILE* file, std::string name);
  // Reads the whole script `text`, which must outlive the reader.
  explicit ScriptReader(std::string_view text, std::string name = "script");

  bool Next(ScriptEvent& event) override;
  // FormatScriptError of the malformed line, or that the script cannot be read.
  std::string Problem() const override;
  // The first malformed line, once it has been read.
  const std::optional<ScriptError>& Malformed() const { return malformed_; }
  // A read of the file failed (with errno `ReadErrno()`).
  bool ReadFailed() const { return read_failed_; }
  int ReadErrno() const { return read_errno_; }

 private:
  // The next line, without its line end, into line_; false at the end of the bytes.
  bool NextLine();
  bool Fill();

  std::FILE* file_ = nullptr;
  std::string name_;
  std::vector<char> block_;
  std::string_view window_;  // the bytes read and not yet taken
  std::string line_;
  int number_ = 0;
  std::optional<ScriptError> malformed_;
  bool read_failed_ = false;
  int read_errno_ = 0;
};

// The script cannot be read on, as the game runs (a malformed line, a failed read): the run
// ends with status 2.
struct ScriptUnreadable : RunCut {
  explicit ScriptUnreadable(std::string why) : RunCut{2, std::move(why)} {}
};

// A script played read by read, for the headless driver and the window's replay: the events up
// to each input, the idle reads still pending, and the clock that clock lines set and spent time
// runs on. It reads its source one event ahead, no further.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptEvent> events)
      : source_(std::make_unique<ScriptEventList>(std::move(events))) {}
  explicit ScriptPlayer(std::unique_ptr<ScriptSource> source) : source_(std::move(source)) {}

  // Carries out events up to and including the next input event and hands it to `sink`; shot
  // and text lines on the way go to `output`. True when a key, a STOP press or a pointer press
  // was handed over; false after an idle line (its first read is this one) or at the end.
  // Throws ScriptUnreadable when the source cannot be read on.
  template <typename Output>
  bool RunToNextInput(InputSink& sink, Output&& output) {
    while (Peek()) {
      const ScriptEvent event = std::move(*ahead_);
      ahead_.reset();
      ++run_;
      switch (event.kind) {
        case ScriptEvent::Kind::kType:
        case ScriptEvent::Kind::kKey:
          for (const std::string& key : event.keys) sink.PushKey(key);
          return true;
        case ScriptEvent::Kind::kStop:
          sink.PressStop();
          return true;
        case ScriptEvent::Kind::kClick:
          sink.PressPointer(event.x, event.y);
          return true;
        case ScriptEvent::Kind::kIdle:
          idle_left_ = event.count - 1;  // this read is the first that finds no key
          return false;
        case ScriptEvent::Kind::kClock:
          clock_base_ = event.seconds_of_day;
          clock_set_ms_ = virtual_ms_;
          break;
        case ScriptEvent::Kind::kShot:
        case ScriptEvent::Kind::kText:
          output(event);
          break;
      }
    }
    return false;
  }

  // Every event carried out and no idle read pending. Both read the next event when it is not
  // read yet, so they may throw ScriptUnreadable too.
  bool Finished() { return idle_left_ == 0 && !Peek(); }
  bool AtEnd() { return !Peek(); }
  std::int64_t& IdleLeft() { return idle_left_; }
  std::int64_t IdlePending() const { return idle_left_; }
  std::size_t EventsRun() const { return run_; }
  // The source could not be read on: the run was cut with ScriptUnreadable.
  bool Unreadable() const { return unreadable_; }

  void Spend(double ms) {
    if (ms > 0) virtual_ms_ += ms;
  }
  double VirtualMs() const { return virtual_ms_; }
  // The time of day in seconds since midnight, 0 <= t < 86400.
  double SecondsOfDay() const;

 private:
  // Whether there is a next event, read into ahead_.
  bool Peek();

  std::unique_ptr<ScriptSource> source_;
  std::optional<ScriptEvent> ahead_;
  bool source_ended_ = false;
  bool unreadable_ = false;
  std::size_t run_ = 0;
  std::int64_t idle_left_ = 0;
  double virtual_ms_ = 0;
  double clock_base_ = kScriptStartSecondsOfDay;  // the time of day at clock_set_ms_
  double clock_set_ms_ = 0;
};

}  // namespace morbane
