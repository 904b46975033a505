// Fuzzing the headless driver's script reader: any bytes, and the events of every accepted script.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/sjis.h"
#include "host/script/script.h"

namespace {

using morbane::IsSjisLeadByte;
using morbane::ParsedScript;
using morbane::ParseScript;
using morbane::ScriptEvent;
using Kind = ScriptEvent::Kind;

[[noreturn]] void Fail(const char* what, int line) {
  std::fprintf(stderr, "script reader: %s (line %d)\n", what, line);
  std::abort();
}

// One line of the script as the reader should see it: split at "\n", one "\r" dropped at the end,
// and where it starts in the script.
struct Line {
  std::string_view text;
  std::size_t start;
};

std::vector<Line> SplitLines(std::string_view script) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < script.size()) {
    const std::size_t end = script.find('\n', start);
    std::string_view line = script.substr(start, end == std::string_view::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({line, start});
    start = end == std::string_view::npos ? script.size() : end + 1;
  }
  return lines;
}

// A control character other than the tab: the ASCII ones, DEL, and C1 in UTF-8 (C2 80 to C2 9F).
bool HasControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b < 0x20 && b != '\t') || b == 0x7F) return true;
    if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

bool Ignored(std::string_view line) {
  return !HasControl(line) && line.size() <= morbane::kMaxLineBytes &&
         (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#');
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string_view Command(std::string_view line) {
  return line.substr(0, line.find(' '));
}

const char* CommandOf(Kind kind) {
  switch (kind) {
    case Kind::kType:
      return "type";
    case Kind::kKey:
      return "key";
    case Kind::kStop:
      return "stop";
    case Kind::kClick:
      return "click";
    case Kind::kClock:
      return "clock";
    case Kind::kIdle:
      return "idle";
    case Kind::kShot:
      return "shot";
    case Kind::kText:
      return "text";
  }
  return "";
}

// One key as the game receives it: a printable ASCII byte, a half-width katakana byte, or the two
// bytes of a full-width character.
bool IsGameCharacter(const std::string& key) {
  if (key.size() == 1) {
    const auto b = static_cast<unsigned char>(key[0]);
    return (b >= 0x20 && b < 0x7F) || (b >= 0xA1 && b <= 0xDF);
  }
  return key.size() == 2 && IsSjisLeadByte(static_cast<unsigned char>(key[0]));
}

bool IsNamedKey(const std::string& key) {
  return key == "\r" || key == "\x1b" || key == " " || key == "\b" || key == "\x1a" ||
         key == "\x19" || (key.size() == 1 && key[0] >= '0' && key[0] <= '9');
}

void CheckEvent(const ScriptEvent& event, std::string_view line) {
  const int n = event.line;
  if (Command(line) != CommandOf(event.kind)) Fail("event of another command", n);
  const std::string_view rest =
      line.find(' ') == std::string_view::npos ? "" : line.substr(line.find(' ') + 1);
  switch (event.kind) {
    case Kind::kType: {
      if (event.keys.empty()) Fail("type without keys", n);
      std::string typed;
      for (const std::string& key : event.keys) {
        if (!IsGameCharacter(key)) Fail("type gives a key the game cannot receive", n);
        typed += key;
      }
      if (typed != event.keys.Bytes()) Fail("the keys are not their bytes", n);
      // ASCII text is typed exactly as written, spaces included. (Other text may give ASCII
      // keys too: the yen sign and the overline are the game's \ and ~.)
      if (IsAscii(rest) && typed != rest) Fail("type changed its ASCII text", n);
      if (event.keys.size() > rest.size()) Fail("more keys than bytes of text", n);
      break;
    }
    case Kind::kKey:
      if (event.keys.empty()) Fail("key without keys", n);
      for (const std::string& key : event.keys)
        if (!IsNamedKey(key)) Fail("key gives a key no name stands for", n);
      break;
    case Kind::kStop:
      if (!event.keys.empty()) Fail("stop with keys", n);
      break;
    case Kind::kClick:
      if (!event.keys.empty()) Fail("click with keys", n);
      if (event.x < 0 || event.x >= 640 || event.y < 0 || event.y >= 400)
        Fail("click off the picture", n);
      break;
    case Kind::kClock:
      if (event.seconds_of_day < 0 || event.seconds_of_day >= 86400) Fail("clock out of day", n);
      break;
    case Kind::kIdle:
      if (event.count < 1 || event.count > morbane::kMaxIdleCount) Fail("idle count out", n);
      break;
    case Kind::kShot:
    case Kind::kText: {
      const std::string& p = event.path;
      if (p.empty() || p.front() == ' ' || p.front() == '\t' || p.back() == ' ' ||
          p.back() == '\t' || rest.find(p) == std::string_view::npos)
        Fail("file name not the trimmed rest of the line", n);
      break;
    }
  }
  const bool input = event.kind == Kind::kType || event.kind == Kind::kKey ||
                     event.kind == Kind::kStop || event.kind == Kind::kClick ||
                     event.kind == Kind::kIdle;
  if (event.IsInput() != input) Fail("IsInput disagrees with the kind", n);
}

// Writes the events back as a script in plain form; reading it again must give the same events.
std::string Rewrite(const std::vector<ScriptEvent>& events) {
  static const char* const kNames[] = {"Return",    "Escape", "Space",
                                       "Backspace", "Ctrl+Z", "Ctrl+Y"};
  static const char kCodes[] = {'\r', '\x1b', ' ', '\b', '\x1a', '\x19'};
  std::string out;
  for (const ScriptEvent& event : events) {
    switch (event.kind) {
      case Kind::kType:
        out += "type ";
        for (const std::string& key : event.keys) out += morbane::Utf8FromSjis(key);
        break;
      case Kind::kKey:
        out += "key";
        for (const std::string& key : event.keys) {
          std::string name = std::string("KP") + key;
          for (int i = 0; i < 6; ++i)
            if (key[0] == kCodes[i]) name = kNames[i];
          out += " " + name;
        }
        break;
      case Kind::kStop:
        out += "stop";
        break;
      case Kind::kClick:
        out += "click " + std::to_string(event.x) + " " + std::to_string(event.y);
        break;
      case Kind::kClock: {
        char clock[16];
        const int s = event.seconds_of_day;
        std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        out += std::string("clock ") + clock;
        break;
      }
      case Kind::kIdle:
        out += "idle " + std::to_string(event.count);
        break;
      case Kind::kShot:
      case Kind::kText:
        out += std::string(CommandOf(event.kind)) + " " + event.path;
        break;
    }
    out += "\r\n";  // the one carriage return the reader drops
  }
  return out;
}

bool SameEvents(const std::vector<ScriptEvent>& a, const std::vector<ScriptEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].keys != b[i].keys || a[i].x != b[i].x || a[i].y != b[i].y ||
        a[i].seconds_of_day != b[i].seconds_of_day || a[i].count != b[i].count ||
        a[i].path != b[i].path)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const ParsedScript parsed = ParseScript(script);
  const std::vector<Line> lines = SplitLines(script);
  const int count = static_cast<int>(lines.size());

  if (parsed.error) {
    const morbane::ScriptError& error = *parsed.error;
    if (!parsed.events.empty()) Fail("events kept beside an error", error.line);
    if (error.line < 1 || error.line > count) Fail("error line out of the script", error.line);
    const Line& bad = lines[error.line - 1];
    // The reader keeps the start of an overlong line only.
    if (error.text != bad.text.substr(0, morbane::kMaxLineBytes + 1))
      Fail("error text is not the line", error.line);
    if (Ignored(error.text)) Fail("error on a line that is ignored", error.line);
    if (error.what.empty()) Fail("error says nothing", error.line);
    // Every line before it must be good on its own: the script up to that line, as it is.
    if (ParseScript(script.substr(0, bad.start)).error)
      Fail("an earlier line is bad too", error.line);
    const std::string message = morbane::FormatScriptError("s", error);
    if (message.rfind("s:" + std::to_string(error.line) + ": ", 0) != 0)
      Fail("error message does not name the line", error.line);
    // The message may reach a terminal: no control character of the script gets through.
    if (HasControl(message) || message.find('\t') != std::string::npos)
      Fail("error message holds a control character", error.line);
    return 0;
  }

  // Accepted: one event for every line that is not ignored, in order of their lines.
  int previous = 0;
  std::size_t next = 0;
  for (int i = 1; i <= count; ++i) {
    if (HasControl(lines[i - 1].text)) Fail("a line with a control character accepted", i);
    if (Ignored(lines[i - 1].text)) continue;
    if (next == parsed.events.size()) Fail("a command line gave no event", i);
    const ScriptEvent& event = parsed.events[next++];
    if (event.line != i || event.line <= previous) Fail("event on the wrong line", event.line);
    previous = event.line;
    CheckEvent(event, lines[i - 1].text);
  }
  if (next != parsed.events.size()) Fail("more events than command lines", previous);

  const ParsedScript again = ParseScript(Rewrite(parsed.events));
  if (again.error) Fail("the rewritten script is rejected", again.error->line);
  if (!SameEvents(parsed.events, again.events)) Fail("the rewritten script reads otherwise", 0);
  return 0;
}
