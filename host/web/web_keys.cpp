// The keyboard of the page turned into the game's characters and STOP presses.
#include "host/web/web_keys.h"

#include <array>

#include "console/sjis.h"

namespace morbane {
namespace {

struct Named {
  std::string_view name;
  const char* character;
};

// The keypad types the same characters as the main rows, whatever the NumLock state, so it is
// taken by its place.
constexpr std::array<Named, 18> kKeypad{{
    {"Numpad0", "0"},
    {"Numpad1", "1"},
    {"Numpad2", "2"},
    {"Numpad3", "3"},
    {"Numpad4", "4"},
    {"Numpad5", "5"},
    {"Numpad6", "6"},
    {"Numpad7", "7"},
    {"Numpad8", "8"},
    {"Numpad9", "9"},
    {"NumpadDecimal", "."},
    {"NumpadComma", ","},
    {"NumpadAdd", "+"},
    {"NumpadSubtract", "-"},
    {"NumpadMultiply", "*"},
    {"NumpadDivide", "/"},
    {"NumpadEqual", "="},
    {"NumpadEnter", "\r"},
}};

// Keys that type no text, by their names (the same names serve as places). The arrows and the
// cursor block stand in for the keypad digits of the same place, so that every roll direction
// can be played on a keyboard without a keypad.
constexpr std::array<Named, 11> kNamedKeys{{
    {"Enter", "\r"},
    {"Escape", "\x1b"},
    {"Backspace", "\b"},
    {"ArrowUp", "8"},
    {"ArrowDown", "2"},
    {"ArrowLeft", "4"},
    {"ArrowRight", "6"},
    {"Home", "7"},
    {"PageUp", "9"},
    {"End", "1"},
    {"PageDown", "3"},
}};

template <std::size_t N>
const char* Find(const std::array<Named, N>& table, std::string_view name) {
  for (const Named& entry : table) {
    if (entry.name == name) return entry.character;
  }
  return nullptr;
}

bool IsStop(const PageKey& key) {
  // Ctrl+Pause arrives as "Cancel"; the place of the key says Pause either way.
  if (key.code == "Pause" || key.key == "Pause" || key.key == "Cancel") return true;
  return key.ctrl && (key.code == "KeyC" || key.key == "c" || key.key == "C");
}

// A key that types one character has that character as its name; longer names ("Shift", "F5",
// "Dead", "Process") type nothing.
void AddTyped(std::string_view text, std::vector<std::string>& out) {
  const std::vector<std::string> keys = KeysFromText(text);
  if (keys.size() == 1) out.push_back(keys[0]);
}

}  // namespace

KeyMeaning TranslatePageKey(const PageKey& key) {
  KeyMeaning meaning;
  if (IsStop(key)) {
    meaning.stop = true;
    return meaning;
  }
  // With Ctrl, Alt or the system key held the key is the browser's (Alt+Left goes back, Ctrl+R
  // reloads), not the game's.
  if (key.ctrl || key.alt || key.meta) return meaning;
  const char* character = Find(kKeypad, key.code);
  if (character == nullptr) character = Find(kNamedKeys, key.code);
  // Some keyboards (on screen, or remapped) give no place; the name still tells the key.
  if (character == nullptr && key.code.empty()) character = Find(kNamedKeys, key.key);
  if (character != nullptr) {
    meaning.characters.emplace_back(character);
    return meaning;
  }
  AddTyped(key.key, meaning.characters);
  return meaning;
}

}  // namespace morbane
