// The one key table of every platform.
#include "host/driver/keys.h"

#include <algorithm>
#include <utility>

#include "console/sjis.h"

namespace morbane {
namespace {

// The keypad types the same characters as the main rows, whatever the NumLock state; keys that
// type no text have characters of their own. The arrows and the cursor block stand in for the
// keypad digits of the same place, so that every roll direction can be played on a keyboard
// without a keypad.
char CharacterOf(KeyPlace place, bool* keypad) {
  *keypad = true;
  switch (place) {
    case KeyPlace::kKeypad0:
      return '0';
    case KeyPlace::kKeypad1:
      return '1';
    case KeyPlace::kKeypad2:
      return '2';
    case KeyPlace::kKeypad3:
      return '3';
    case KeyPlace::kKeypad4:
      return '4';
    case KeyPlace::kKeypad5:
      return '5';
    case KeyPlace::kKeypad6:
      return '6';
    case KeyPlace::kKeypad7:
      return '7';
    case KeyPlace::kKeypad8:
      return '8';
    case KeyPlace::kKeypad9:
      return '9';
    case KeyPlace::kKeypadPeriod:
      return '.';
    case KeyPlace::kKeypadComma:
      return ',';
    case KeyPlace::kKeypadPlus:
      return '+';
    case KeyPlace::kKeypadMinus:
      return '-';
    case KeyPlace::kKeypadMultiply:
      return '*';
    case KeyPlace::kKeypadDivide:
      return '/';
    case KeyPlace::kKeypadEquals:
      return '=';
    default:
      break;
  }
  *keypad = false;
  switch (place) {
    case KeyPlace::kReturn:
    case KeyPlace::kKeypadEnter:
      return '\r';
    case KeyPlace::kEscape:
      return '\x1b';
    case KeyPlace::kBackspace:
      return '\b';
    case KeyPlace::kUp:
      return '8';
    case KeyPlace::kDown:
      return '2';
    case KeyPlace::kLeft:
      return '4';
    case KeyPlace::kRight:
      return '6';
    case KeyPlace::kHome:
      return '7';
    case KeyPlace::kPageUp:
      return '9';
    case KeyPlace::kEnd:
      return '1';
    case KeyPlace::kPageDown:
      return '3';
    default:
      return 0;
  }
}

}  // namespace

KeyMeaning KeyTable::Press(const KeyPress& press, std::string_view text) {
  keypad_echo_ = 0;
  KeyMeaning meaning;
  if (press.place == KeyPlace::kPause || (press.place == KeyPlace::kC && press.ctrl)) {
    meaning.stop = true;
    return meaning;
  }
  meaning.host = ActionOfPress(press, false);
  if (meaning.host != HostAction::kNone) return meaning;
  meaning.on_farewell = ActionOfPress(press, true);
  if (press.ctrl && !press.alt && !press.meta &&
      (press.place == KeyPlace::kZ || press.place == KeyPlace::kY)) {
    meaning.characters.emplace_back(1, press.place == KeyPlace::kZ ? '\x1a' : '\x19');
    return meaning;
  }
  // With Ctrl, Alt or the system key held the key belongs to the desktop or the browser (Alt+Left
  // goes back, Ctrl+R reloads), not to the game.
  if (press.ctrl || press.alt || press.meta) return meaning;
  bool keypad = false;
  if (const char c = CharacterOf(press.place, &keypad); c != 0) {
    if (keypad) keypad_echo_ = c;
    meaning.characters.emplace_back(1, c);
    return meaning;
  }
  if (press.place == KeyPlace::kModifier) return meaning;
  // A key that types one character gives that character; a name such as "F5" or "Dead" types
  // nothing.
  std::vector<std::string> typed = KeysFromText(text);
  if (typed.size() == 1) meaning.characters = std::move(typed);
  return meaning;
}

std::vector<DocumentedKey> DocumentedKeys() {
  std::vector<DocumentedKey> keys(kGameKeys.begin(), kGameKeys.end());
  for (const HostActionEntry& entry : kHostActions)
    for (const ActionKey& key : entry.keys)
      if (key.place != KeyPlace::kOther)
        keys.push_back({key.names, entry.en, (entry.places & kInPage) != 0, true});
  return keys;
}

std::vector<KeyPanelLine> KeyPanelLines() {
  std::vector<KeyPanelLine> lines;
  for (const DocumentedKey& key : DocumentedKeys()) {
    if (!key.comfort) continue;
    const std::string_view name = key.name.substr(0, key.name.find('|'));
    auto same = std::find_if(lines.begin(), lines.end(),
                             [&key](const KeyPanelLine& line) { return line.what == key.what; });
    if (same == lines.end()) {
      lines.push_back({std::string(name), std::string(key.what), !key.in_page});
    } else {
      same->keys += ", ";
      same->keys += name;
      same->window_only = same->window_only && !key.in_page;
    }
  }
  return lines;
}

KeyMeaning KeyTable::Typed(std::string_view utf8) {
  const char echo = std::exchange(keypad_echo_, 0);
  KeyMeaning meaning;
  if (echo != 0 && utf8.size() == 1 && utf8[0] == echo) return meaning;
  meaning.characters = KeysFromText(utf8);
  return meaning;
}

}  // namespace morbane
