// Reading the headless driver's script into events.
#include "host/script/script.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

#include "console/sjis.h"
#include "console/utf8.h"
#include "host/base/escape.h"

namespace morbane {
namespace {

// A carriage return is not a blank here, so a stray one inside a line is not trimmed away but
// refused by LineProblem as a control character.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The result is a view into the caller's bytes, not a copy, and is empty when `s` holds blanks
// alone.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The length of the UTF-8 character at the start of `s`, or 0 when it is not one.
std::size_t Utf8Length(std::string_view s) {
  const Utf8Char c = DecodeUtf8(s, 0);
  return c.valid ? c.length : 0;
}

// Three outcomes: an event with no error, neither of the two for a blank line or a comment, or an
// error with no event.
struct LineResult {
  std::optional<ScriptEvent> event;  // nothing for an ignored line
  std::string error;                 // empty when the line is good
};

LineResult Fail(std::string what) {
  return {std::nullopt, std::move(what)};
}

// The text is not trimmed: blanks at either end are keys to type. Each UTF-8 character becomes one
// key, of one or two Shift-JIS bytes.
LineResult ParseType(std::string_view text, ScriptEvent event) {
  if (text.empty()) return Fail("type needs the text to type after the space");
  while (!text.empty()) {
    const std::size_t length = Utf8Length(text);
    if (length == 0) return Fail("invalid UTF-8 in the text");
    const std::string_view character = text.substr(0, length);
    text.remove_prefix(length);
    const unsigned char first = static_cast<unsigned char>(character[0]);
    // LineProblem has let the tab through, so this is where a tab in the text is refused.
    if (first < 0x20 || first == 0x7F) return Fail("control character in the text (use key)");
    // ASCII keys give their own byte, whatever a Shift-JIS table makes of \ and ~.
    if (length == 1) {
      event.keys.Add(character);
      continue;
    }
    const std::string sjis = Sjis(character);
    // KeyList tells its keys apart by the lead byte alone (see Length below), so a lone lead byte,
    // or a pair that does not start with one, would run into its neighbours.
    const bool fits =
        sjis.size() == 1 ? !IsSjisLeadByte(sjis[0]) : sjis.size() == 2 && IsSjisLeadByte(sjis[0]);
    // A typed question mark is ASCII and was added above, so a "?" here did not come from the
    // script and is refused.
    if (!fits || sjis == "?")
      return Fail("\"" + std::string(character) + "\" is no Shift-JIS character");
    event.keys.Add(sjis);
  }
  return {std::move(event), {}};
}

LineResult ParseKeys(std::string_view names, ScriptEvent event) {
  names = Trim(names);
  if (names.empty()) return Fail("key needs at least one key name");
  while (!names.empty()) {
    // `names` is trimmed before each round and so starts with a name: `end` is at least 1 and the
    // loop moves on.
    std::size_t end = 0;
    while (end < names.size() && !IsBlank(names[end])) ++end;
    const std::string_view name = names.substr(0, end);
    names = Trim(names.substr(end));
    bool found = false;
    for (const ScriptKeyName& known : kScriptKeyNames) {
      if (name == known.name) {
        event.keys.Add(known.character);
        found = true;
        break;
      }
    }
    if (!found) return Fail("unknown key name \"" + std::string(name) + "\"");
  }
  return {std::move(event), {}};
}

LineResult ParseClock(std::string_view value, ScriptEvent event) {
  value = Trim(value);
  const auto two = [&](std::size_t at) { return (value[at] - '0') * 10 + (value[at + 1] - '0'); };
  // The size is tested first, so that the indexing after it stays in range; `two` may be called
  // only once this holds.
  const bool shaped = value.size() == 8 && value[2] == ':' && value[5] == ':' &&
                      IsDigit(value[0]) && IsDigit(value[1]) && IsDigit(value[3]) &&
                      IsDigit(value[4]) && IsDigit(value[6]) && IsDigit(value[7]);
  if (!shaped) return Fail("clock needs a time HH:MM:SS");
  const int hours = two(0), minutes = two(3), seconds = two(6);
  if (hours > 23 || minutes > 59 || seconds > 59)
    return Fail("clock time out of range (00:00:00 to 23:59:59)");
  // 01:02:03 gives 3600 + 120 + 3 = 3723.
  event.seconds_of_day = hours * 3600 + minutes * 60 + seconds;
  return {std::move(event), {}};
}

LineResult ParseIdle(std::string_view value, ScriptEvent event) {
  value = Trim(value);
  if (value.empty()) return Fail("idle needs a count");
  std::int64_t count = 0;
  for (char c : value) {
    if (!IsDigit(c)) return Fail("idle needs a whole number");
    count = count * 10 + (c - '0');
    // Stops at the digit that passes the limit, so a long row of digits cannot grow the count
    // further. What follows is not looked at: the range error is given even if a letter comes
    // next.
    if (count > kMaxIdleCount) break;
  }
  if (count < 1 || count > kMaxIdleCount)
    return Fail("idle count out of range (1 to " + std::to_string(kMaxIdleCount) + ")");
  event.count = count;
  return {std::move(event), {}};
}

// One whole number in plain digits below `limit`, or -1.
int ParseCoordinate(std::string_view digits, int limit) {
  if (digits.empty()) return -1;
  int value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return -1;
    value = value * 10 + (c - '0');
    // Checked after each digit, so the value stays small however many digits follow. With a limit
    // of 640, "639" passes, while "640" goes 6, 64, 640 and gives -1. A sign is no digit and fails
    // above.
    if (value >= limit) return -1;
  }
  return value;
}

LineResult ParseClick(std::string_view point, ScriptEvent event) {
  std::vector<std::string_view> numbers;
  // All the numbers are collected before they are counted, so that a third one is an error and not
  // silently dropped.
  for (point = Trim(point); !point.empty(); point = Trim(point)) {
    std::size_t end = 0;
    while (end < point.size() && !IsBlank(point[end])) ++end;
    numbers.push_back(point.substr(0, end));
    point.remove_prefix(end);
  }
  if (numbers.size() != 2) return Fail("click needs two numbers X Y");
  event.x = ParseCoordinate(numbers[0], 640);
  event.y = ParseCoordinate(numbers[1], 400);
  if (event.x < 0 || event.y < 0)
    return Fail("click needs whole numbers 0 <= X < 640 and 0 <= Y < 400");
  return {std::move(event), {}};
}

// What is wrong with a line before its command is read: its length, or a control character
// other than the tab; "" when nothing is.
std::string LineProblem(std::string_view line) {
  // NextLine keeps one byte more than this limit of an overlong line, so a line it has cut short
  // still fails here.
  if (line.size() > kMaxLineBytes)
    return "line longer than " + std::to_string(kMaxLineBytes) + " bytes";
  for (std::size_t at = 0; at < line.size();) {
    // A byte that is not UTF-8 may still be part of a file's name.
    const Utf8Char c = DecodeUtf8(line, at);
    if (c.valid && c.code != '\t' && IsControlCharacter(c.code))
      return "control character " + Escaped(line.substr(at, c.length)) + " in the line";
    // An invalid byte is stepped over by its `length` too, so the loop relies on DecodeUtf8 never
    // giving a length of 0 here.
    at += c.length;
  }
  return "";
}

LineResult ParseLine(std::string_view line, int number) {
  // This comes before the test for comments, so a comment that is too long or holds a control
  // character also makes the script malformed.
  if (std::string problem = LineProblem(line); !problem.empty()) return Fail(std::move(problem));
  if (Trim(line).empty() || line.front() == '#') return {};
  if (IsBlank(line.front())) return Fail("a command starts in column 1");
  // Only a space ends the command: a tab after "key" becomes part of the command's name, which is
  // then unknown. Just one space is dropped, so "type  a" with two spaces types a space and then
  // a.
  const std::size_t space = line.find(' ');
  const std::string_view command = line.substr(0, space);
  const bool has_rest = space != std::string_view::npos;
  const std::string_view rest = has_rest ? line.substr(space + 1) : std::string_view();

  ScriptEvent event;
  event.line = number;
  using Kind = ScriptEvent::Kind;
  if (command == "type") {
    event.kind = Kind::kType;
    return ParseType(rest, std::move(event));
  }
  if (command == "key") {
    event.kind = Kind::kKey;
    return ParseKeys(rest, std::move(event));
  }
  if (command == "stop") {
    if (!Trim(rest).empty()) return Fail("stop takes no argument");
    event.kind = Kind::kStop;
    return {std::move(event), {}};
  }
  if (command == "click") {
    event.kind = Kind::kClick;
    return ParseClick(rest, std::move(event));
  }
  if (command == "clock") {
    event.kind = Kind::kClock;
    return ParseClock(rest, std::move(event));
  }
  if (command == "idle") {
    event.kind = Kind::kIdle;
    return ParseIdle(rest, std::move(event));
  }
  if (command == "shot" || command == "text") {
    event.kind = command == "shot" ? Kind::kShot : Kind::kText;
    // Blanks inside the name stay, so a file name may contain spaces but cannot start or end with
    // one.
    event.path = std::string(Trim(rest));
    if (event.path.empty()) return Fail(std::string(command) + " needs a file name");
    return {std::move(event), {}};
  }
  return Fail("unknown command \"" + std::string(command) + "\"");
}

}  // namespace

// ---- Reading a script a line at a time -------------------------------------------------------

namespace {

// The size of one read of a script file.
constexpr std::size_t kBlockBytes = 64 * 1024;
// The most of one line that is kept: a line longer than kMaxLineBytes is malformed whatever
// follows, and its message shows only its start.
constexpr std::size_t kKeptLineBytes = kMaxLineBytes + 1;

}  // namespace

ScriptReader::ScriptReader(std::FILE* file, std::string name)
    : file_(file), name_(std::move(name)), block_(kBlockBytes) {}

// The text is not copied: the window looks straight into it, so it must outlive the reader.
ScriptReader::ScriptReader(std::string_view text, std::string name)
    : name_(std::move(name)), window_(text) {}

// Puts the next block in the window, and overwrites the last one, so it is called only once the
// window is used up. False means the end or a failed read; `read_failed_` tells them apart.
bool ScriptReader::Fill() {
  if (file_ == nullptr || read_failed_) return false;
  errno = 0;
  const std::size_t got = std::fread(block_.data(), 1, block_.size(), file_);
  // A read that got some bytes before it failed still hands them on; the failure is taken up by a
  // call that gets none.
  if (got == 0 && std::ferror(file_)) {
    read_failed_ = true;
    read_errno_ = errno;
    return false;
  }
  window_ = std::string_view(block_.data(), got);
  return got > 0;
}

// Gathers one line in `line_`, over as many blocks as it spans. A last line without a newline
// counts, but nothing follows a final newline: "stop\n" is one line.
bool ScriptReader::NextLine() {
  line_.clear();
  bool any = false;  // a line is there once one byte of it is
  for (;;) {
    if (window_.empty() && !Fill()) break;
    any = true;
    const std::size_t end = window_.find('\n');
    const std::string_view part = window_.substr(0, end);
    // One byte more than is kept, for the carriage return that may end the line.
    const std::size_t room = kKeptLineBytes + 1 - line_.size();
    line_.append(part.substr(0, room));
    if (end != std::string_view::npos) {
      window_.remove_prefix(end + 1);
      break;
    }
    window_ = {};
    // Too long whatever comes next: the rest of the line is not read.
    if (part.size() >= room) {
      // The reader now stands in the middle of a line. That does no harm because this length makes
      // ParseLine fail, after which Next reads no more.
      line_.resize(kKeptLineBytes);
      return true;
    }
  }
  // A line broken off by a failed read is dropped, or "idle 100" might be carried out as "idle
  // 10".
  if (read_failed_) return false;
  // The carriage return goes before the length is judged, so a line of exactly kMaxLineBytes bytes
  // is good with either line ending.
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  if (line_.size() > kKeptLineBytes) line_.resize(kKeptLineBytes);
  return any;
}

// False covers the end, a malformed line and a failed read alike; the caller asks Problem which it
// was. After a malformed line it stays false.
bool ScriptReader::Next(ScriptEvent& event) {
  if (malformed_) return false;
  while (NextLine()) {
    // Ignored lines are counted too, so that the number in a message is the line's place in the
    // script.
    ++number_;
    LineResult result = ParseLine(line_, number_);
    if (!result.error.empty()) {
      malformed_ = ScriptError{number_, line_, std::move(result.error)};
      return false;
    }
    if (result.event) {
      event = std::move(*result.event);
      return true;
    }
  }
  return false;
}

std::string ScriptReader::Problem() const {
  if (malformed_) return FormatScriptError(name_, *malformed_);
  if (read_failed_)
    return "cannot read script " + Escaped(name_) + ": " + std::strerror(read_errno_);
  return "";
}

ParsedScript ParseScript(std::string_view script) {
  ParsedScript parsed;
  ScriptReader reader(script);
  for (ScriptEvent event; reader.Next(event);) parsed.events.push_back(std::move(event));
  if (reader.Malformed()) {
    // All or nothing: the events ahead of the bad line are not handed out.
    parsed.events.clear();
    parsed.error = reader.Malformed();
  }
  return parsed;
}

bool ScriptEventList::Next(ScriptEvent& event) {
  if (next_ == events_.size()) return false;
  // The event is moved out, so a list can be played through only once.
  event = std::move(events_[next_++]);
  return true;
}

// Holds one event read ahead in `ahead_`. The source is read as the script plays, so a bad line
// throws only when the player gets to it, after the events before it were handed out.
bool ScriptPlayer::Peek() {
  if (ahead_) return true;
  if (source_ended_) return false;
  ScriptEvent event;
  if (source_->Next(event)) {
    ahead_ = std::move(event);
    return true;
  }
  // Set before the throw, so that a later call returns false and does not ask the source again.
  source_ended_ = true;
  if (std::string problem = source_->Problem(); !problem.empty()) {
    unreadable_ = true;
    throw ScriptUnreadable(std::move(problem));
  }
  return false;
}

std::size_t KeyList::const_iterator::Length() const {
  // A lead byte with nothing after it counts as one byte, which keeps the iterator from stepping
  // past the end.
  return IsSjisLeadByte((*bytes_)[at_]) && at_ + 1 < bytes_->size() ? 2 : 1;
}

bool operator==(const KeyList& list, const std::vector<std::string>& keys) {
  // With the sizes equal, `key` cannot run past the end of `keys` below.
  if (list.size() != keys.size()) return false;
  auto key = keys.begin();
  for (const std::string& mine : list)
    if (mine != *key++) return false;
  return true;
}

std::ostream& operator<<(std::ostream& out, const KeyList& list) {
  out << "{";
  const char* separator = "";
  for (const std::string& key : list) {
    out << separator << '"' << Escaped(key) << '"';
    separator = ", ";
  }
  return out << "}";
}

std::string FormatScriptError(std::string_view script_name, const ScriptError& error) {
  return Escaped(script_name) + ":" + std::to_string(error.line) + ": " + Escaped(error.what) +
         ": " + Escaped(error.text, kShownLineBytes);
}

double ScriptSecondsOfDay(double base, double set_ms, double now_ms) {
  constexpr double kSecondsPerDay = 86400.0;
  // A clock set to 86399 (23:59:59) shows 1.0 after 2000 ms: 86401, less a whole day. The
  // recorder's DriverClock uses this function too, so a change here moves both clocks.
  const double t = base + (now_ms - set_ms) / 1000.0;
  const double wrapped = std::fmod(t, kSecondsPerDay);
  return wrapped < kSecondsPerDay ? wrapped : 0.0;
}

double ScriptPlayer::SecondsOfDay() const {
  return ScriptSecondsOfDay(clock_base_, clock_set_ms_, virtual_ms_);
}

}  // namespace morbane
