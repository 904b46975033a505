// Writing the driver's script: keys, STOP, presses, idle reads and the clock as script lines.
#include "host/script/script_writer.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/sjis.h"
#include "host/script/script.h"

namespace morbane {
namespace {

// The key's name in a key line, or nothing when a type line gives it (the digits, which the
// keypad's names give too, are typed).
std::optional<std::string_view> KeyName(const std::string& key) {
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return std::nullopt;
  for (const ScriptKeyName& known : kScriptKeyNames)
    if (known.character == key) return known.name;
  return std::nullopt;
}

// The key as a type line writes it, when the reader reads it back as the same key.
std::optional<std::string> Typed(const std::string& key) {
  const auto first = static_cast<unsigned char>(key[0]);
  if (key.size() == 1 && (first <= 0x20 || first == 0x7F)) return std::nullopt;
  std::string utf8 = Utf8FromSjis(key);
  const std::vector<std::string> back = KeysFromText(utf8);
  if (back.size() != 1 || back[0] != key) return std::nullopt;
  return utf8;
}

}  // namespace

std::string ScriptClockLine(long second_of_day) {
  return "clock " + FormatClock(static_cast<double>(second_of_day));
}

bool ScriptWriter::Key(const std::string& key) {
  if (key.empty()) return false;
  if (const std::optional<std::string_view> name = KeyName(key)) {
    if (open_ == Open::kKey) {
      text_.pop_back();
      text_ += " " + std::string(*name) + "\n";
    } else {
      Line("key " + std::string(*name));
      open_ = Open::kKey;
    }
    return true;
  }
  const std::optional<std::string> typed = Typed(key);
  if (!typed) {
    // The window hands over no such key; should one come, the script says so.
    Line("# a key that no script line can type was handed over here");
    return false;
  }
  if (open_ == Open::kType) {
    text_.pop_back();
    text_ += *typed + "\n";
  } else {
    Line("type " + *typed);
    open_ = Open::kType;
  }
  return true;
}

void ScriptWriter::Stop() {
  Line("stop");
}

void ScriptWriter::Click(int x, int y) {
  Line("click " + std::to_string(x) + " " + std::to_string(y));
}

void ScriptWriter::Idle(std::int64_t count) {
  while (count > 0) {
    const std::int64_t part = std::min(count, kMaxIdleCount);
    Line("idle " + std::to_string(part));
    count -= part;
  }
}

void ScriptWriter::Clock(long second_of_day) {
  Line(ScriptClockLine(second_of_day));
}

void ScriptWriter::Line(std::string_view line) {
  text_ += line;
  text_ += '\n';
  open_ = Open::kNone;
}

std::string ScriptWriter::Take() {
  open_ = Open::kNone;
  return std::exchange(text_, {});
}

}  // namespace morbane
