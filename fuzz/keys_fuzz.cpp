// Fuzzing the key table: any sequence of presses (any place, any modifiers, any text with them),
// texts and other events. Every meaning is something the game can take: characters of one byte
// or a full-width Shift-JIS pair, control characters only from the keys that name them, and
// STOP or a key of the host only from their own keys.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/sjis.h"
#include "fuzz/message_checks.h"
#include "host/driver/keys.h"

namespace {

using morbane::HostAction;
using morbane::KeyMeaning;
using morbane::KeyPlace;
using morbane::KeyPress;
using morbane::fuzz::Fail;

constexpr const char* kTarget = "keys";
constexpr int kPlaces = static_cast<int>(KeyPlace::kPrintScreen) + 1;

// The control characters a key may give: Return, Escape, Backspace, and Ctrl+Z and Ctrl+Y.
bool IsNamedControl(char c) {
  return c == '\r' || c == '\x1b' || c == '\b' || c == '\x1a' || c == '\x19';
}

void CheckCharacters(const KeyMeaning& meaning, bool from_text) {
  for (const std::string& key : meaning.characters) {
    if (key.size() == 2) {
      if (!morbane::IsSjisLeadByte(static_cast<unsigned char>(key[0])))
        Fail(kTarget, "two bytes that are no full-width character", key);
      continue;
    }
    if (key.size() != 1) Fail(kTarget, "a character of neither one nor two bytes", key);
    const auto b = static_cast<unsigned char>(key[0]);
    if (morbane::IsSjisLeadByte(b)) Fail(kTarget, "a lone lead byte", key);
    if (b < 0x20 || b == 0x7F) {
      if (from_text) Fail(kTarget, "a control character from typed text", key);
      if (!IsNamedControl(key[0])) Fail(kTarget, "a control character no key names", key);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  morbane::KeyTable table;
  std::size_t at = 0;
  auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  // A text of up to 15 bytes taken from the input.
  auto text = [&]() {
    const std::size_t length = std::min<std::size_t>(next() & 15, size - at);
    const std::string taken(reinterpret_cast<const char*>(data) + at, length);
    at += length;
    return taken;
  };
  while (at < size) {
    const std::uint8_t op = next();
    if (op % 4 == 0) {
      const KeyMeaning meaning = table.Typed(text());
      if (meaning.stop || meaning.host != HostAction::kNone) Fail(kTarget, "text that is a key", "");
      CheckCharacters(meaning, true);
    } else if (op % 4 == 1) {
      table.Other();
    } else {
      KeyPress press;
      press.place = static_cast<KeyPlace>(next() % kPlaces);
      press.ctrl = op & 0x10;
      press.alt = op & 0x20;
      press.meta = op & 0x40;
      press.repeat = op & 0x80;
      const std::string typed = op % 4 == 3 ? text() : "";
      const KeyMeaning meaning = table.Press(press, typed);
      const int kinds = (meaning.stop ? 1 : 0) + (meaning.host != HostAction::kNone ? 1 : 0) +
                        (meaning.characters.empty() ? 0 : 1);
      if (kinds > 1) Fail(kTarget, "a key of two meanings", typed);
      if (meaning.stop && press.place != KeyPlace::kPause &&
          !(press.place == KeyPlace::kC && press.ctrl))
        Fail(kTarget, "STOP from another key", typed);
      if (meaning.host != HostAction::kNone &&
          (press.place == KeyPlace::kOther || press.place == KeyPlace::kModifier))
        Fail(kTarget, "a host key from a key of text", typed);
      if (meaning.characters.size() > 1) Fail(kTarget, "a press of many characters", typed);
      if ((press.ctrl || press.alt || press.meta) && !meaning.characters.empty() &&
          !(press.ctrl && (press.place == KeyPlace::kZ || press.place == KeyPlace::kY)))
        Fail(kTarget, "a character with a modifier held", typed);
      if (press.place == KeyPlace::kModifier && !meaning.Empty())
        Fail(kTarget, "a modifier that means something", typed);
      CheckCharacters(meaning, false);
      // A control character from a press comes from the key's place, never from its text.
      for (const std::string& key : meaning.characters)
        if (key.size() == 1 && static_cast<unsigned char>(key[0]) < 0x20 &&
            press.place == KeyPlace::kOther)
          Fail(kTarget, "a control character from a key of text", typed);
    }
  }
  return 0;
}
