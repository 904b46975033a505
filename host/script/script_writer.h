// Writing the driver's script: what the game was handed, as lines the script reader reads back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morbane {

// A clock line for the whole second `second_of_day` (0..86399), without its line end.
std::string ScriptClockLine(long second_of_day);

// Builds script text line by line, each ended by "\n". Keys go on as few lines as the format
// allows: a run of keys that `type` gives goes on one type line, a run of named keys (Return,
// Escape, Space, Backspace, Ctrl+Z, Ctrl+Y) on one key line; anything else ends the line.
class ScriptWriter {
 public:
  // Writes one key as the game receives it (one Shift-JIS byte, or two). False, and a comment
  // in its place, for a key that no line can give.
  bool Key(const std::string& key);
  void Stop();
  void Click(int x, int y);
  // Idle lines for `count` reads, each of at most the largest count; nothing for 0.
  void Idle(std::int64_t count);
  void Clock(long second_of_day);
  // A line as it is, without its line end (a comment, a note of the recorder).
  void Line(std::string_view line);
  // Ends the open type or key line, so that the next key starts a line of its own.
  void Break() { open_ = Open::kNone; }

  const std::string& Text() const { return text_; }
  // The text written so far; the writer starts again empty.
  std::string Take();

 private:
  enum class Open { kNone, kType, kKey };
  std::string text_;
  Open open_ = Open::kNone;
};

}  // namespace morbane
