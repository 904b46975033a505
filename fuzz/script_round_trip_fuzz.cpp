// Fuzzing the record's round trip: what the script writer writes, the script reader reads back
// as the same keys, STOP presses, pointer presses, idle reads and clock settings, in order, and
// no line joins keys that the writer was handed apart.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/script/script.h"
#include "host/script/script_writer.h"

namespace {

using morbane::ScriptEvent;
using Kind = ScriptEvent::Kind;

[[noreturn]] void Fail(const char* what, std::size_t at) {
  std::fprintf(stderr, "script round trip: %s (item %zu)\n", what, at);
  std::abort();
}

// One thing the game was handed, as the reader gives it back; keys one by one, with the run of
// keys (the writer's calls between two others) each came in.
struct Item {
  Kind kind = Kind::kStop;  // kKey for every key, typed or named
  std::string key;
  int x = 0, y = 0;
  std::int64_t count = 0;  // idle reads: adjacent idle lines add up
  int seconds = 0;
  int run = -1;  // keys only
  int line = 0;  // the line it was read from (read back only)

  bool operator==(const Item& other) const {
    return kind == other.kind && key == other.key && x == other.x && y == other.y &&
           count == other.count && seconds == other.seconds;
  }
};

Item Of(Kind kind) {
  Item item;
  item.kind = kind;
  return item;
}

void Add(std::vector<Item>& items, Item item) {
  if (item.kind == Kind::kIdle && !items.empty() && items.back().kind == Kind::kIdle) {
    items.back().count += item.count;
    return;
  }
  items.push_back(std::move(item));
}

// Reads the fuzzer's bytes as calls of the writer.
struct Bytes {
  std::string_view data;
  bool Empty() const { return data.empty(); }
  unsigned Byte() {
    if (data.empty()) return 0;
    const auto b = static_cast<unsigned char>(data.front());
    data.remove_prefix(1);
    return b;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in{std::string_view(reinterpret_cast<const char*>(data), size)};
  morbane::ScriptWriter writer;
  std::vector<Item> expected;
  int run = 0;
  bool in_run = false;  // the last call was a key
  while (!in.Empty()) {
    const unsigned op = in.Byte() % 8;
    // Every call but a key's, and an idle count of 0, which writes nothing, ends a run of keys.
    if (op != 0 && op != 1 && op != 4) in_run = false;
    switch (op) {
      case 0:
      case 1: {  // a key of one byte, or of two
        std::string key(1, static_cast<char>(in.Byte()));
        if (op == 1) key += static_cast<char>(in.Byte());
        if (!in_run) ++run;
        in_run = true;
        Item item = Of(Kind::kKey);
        item.key = key;
        item.run = run;
        // A key no line can give is written as a comment, which reads as nothing.
        if (writer.Key(key)) expected.push_back(item);
        break;
      }
      case 2:
        writer.Stop();
        Add(expected, Of(Kind::kStop));
        break;
      case 3: {
        Item item = Of(Kind::kClick);
        item.x = static_cast<int>((in.Byte() << 8 | in.Byte()) % 640);
        item.y = static_cast<int>((in.Byte() << 8 | in.Byte()) % 400);
        writer.Click(item.x, item.y);
        Add(expected, item);
        break;
      }
      case 4: {
        // Counts up to a few times the largest a line holds, so that some are split.
        std::int64_t count = 0;
        for (int i = 0; i < 4; ++i) count = count << 8 | in.Byte();
        count %= 3 * morbane::kMaxIdleCount + 7;
        writer.Idle(count);
        if (count > 0) {
          in_run = false;
          Item item = Of(Kind::kIdle);
          item.count = count;
          Add(expected, item);
        }
        break;
      }
      case 5: {
        Item item = Of(Kind::kClock);
        item.seconds = static_cast<int>((in.Byte() << 16 | in.Byte() << 8 | in.Byte()) % 86400);
        writer.Clock(item.seconds);
        Add(expected, item);
        break;
      }
      case 6:
        writer.Line("# a note of the recorder");
        break;
      case 7:
        writer.Break();
        break;
    }
  }

  const std::string text = writer.Take();
  if (!writer.Text().empty()) Fail("Take left text behind", 0);
  if (!text.empty() && text.back() != '\n') Fail("the text does not end with a line end", 0);
  const morbane::ParsedScript parsed = morbane::ParseScript(text);
  if (parsed.error) {
    std::fprintf(stderr, "%s\n", morbane::FormatScriptError("written", *parsed.error).c_str());
    Fail("the reader refuses what the writer wrote", 0);
  }

  std::vector<Item> got;
  for (const ScriptEvent& event : parsed.events) {
    Item item = Of(event.kind);
    item.line = event.line;
    switch (event.kind) {
      case Kind::kType:
      case Kind::kKey:
        if (event.keys.empty()) Fail("a key line without keys", got.size());
        for (const std::string& key : event.keys) {
          Item one = Of(Kind::kKey);
          one.key = key;
          one.line = event.line;
          got.push_back(one);
        }
        continue;
      case Kind::kClick:
        item.x = event.x;
        item.y = event.y;
        break;
      case Kind::kIdle:
        if (event.count < 1 || event.count > morbane::kMaxIdleCount)
          Fail("an idle count out of range", got.size());
        item.count = event.count;
        break;
      case Kind::kClock:
        item.seconds = event.seconds_of_day;
        break;
      case Kind::kStop:
        break;
      case Kind::kShot:
      case Kind::kText:
        Fail("the writer wrote a line that writes a file", got.size());
    }
    Add(got, item);
  }

  if (got.size() != expected.size()) Fail("another number of things read back", got.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (!(got[i] == expected[i])) Fail("read back otherwise", i);
    // Keys of one line are handed over at one read: they came in one run.
    if (i > 0 && got[i].kind == Kind::kKey && got[i - 1].kind == Kind::kKey &&
        got[i].line == got[i - 1].line && expected[i].run != expected[i - 1].run)
      Fail("one line joins keys of two runs", i);
  }
  return 0;
}
