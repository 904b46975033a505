// The page's keydown events, named for the one key table.
#include "host/web/web_keys.h"

#include <array>

namespace morbane {
namespace {

struct Named {
  std::string_view name;
  KeyPlace place;
};

// The keypad by its place.
constexpr std::array<Named, 18> kKeypad{{
    {"Numpad0", KeyPlace::kKeypad0},
    {"Numpad1", KeyPlace::kKeypad1},
    {"Numpad2", KeyPlace::kKeypad2},
    {"Numpad3", KeyPlace::kKeypad3},
    {"Numpad4", KeyPlace::kKeypad4},
    {"Numpad5", KeyPlace::kKeypad5},
    {"Numpad6", KeyPlace::kKeypad6},
    {"Numpad7", KeyPlace::kKeypad7},
    {"Numpad8", KeyPlace::kKeypad8},
    {"Numpad9", KeyPlace::kKeypad9},
    {"NumpadDecimal", KeyPlace::kKeypadPeriod},
    {"NumpadComma", KeyPlace::kKeypadComma},
    {"NumpadAdd", KeyPlace::kKeypadPlus},
    {"NumpadSubtract", KeyPlace::kKeypadMinus},
    {"NumpadMultiply", KeyPlace::kKeypadMultiply},
    {"NumpadDivide", KeyPlace::kKeypadDivide},
    {"NumpadEqual", KeyPlace::kKeypadEquals},
    {"NumpadEnter", KeyPlace::kKeypadEnter},
}};

// Keys that type no text, by their names; the same names serve as places.
constexpr std::array<Named, 25> kNamedKeys{{
    {"Enter", KeyPlace::kReturn},
    {"Escape", KeyPlace::kEscape},
    {"Backspace", KeyPlace::kBackspace},
    {"ArrowUp", KeyPlace::kUp},
    {"ArrowDown", KeyPlace::kDown},
    {"ArrowLeft", KeyPlace::kLeft},
    {"ArrowRight", KeyPlace::kRight},
    {"Home", KeyPlace::kHome},
    {"PageUp", KeyPlace::kPageUp},
    {"End", KeyPlace::kEnd},
    {"PageDown", KeyPlace::kPageDown},
    {"Pause", KeyPlace::kPause},
    {"F1", KeyPlace::kF1},
    {"F2", KeyPlace::kF2},
    {"F3", KeyPlace::kF3},
    {"F4", KeyPlace::kF4},
    {"F5", KeyPlace::kF5},
    {"F6", KeyPlace::kF6},
    {"F7", KeyPlace::kF7},
    {"F8", KeyPlace::kF8},
    {"F9", KeyPlace::kF9},
    {"F10", KeyPlace::kF10},
    {"F11", KeyPlace::kF11},
    {"F12", KeyPlace::kF12},
    {"PrintScreen", KeyPlace::kPrintScreen},
}};

template <std::size_t N>
KeyPlace Find(const std::array<Named, N>& table, std::string_view name) {
  for (const Named& entry : table) {
    if (entry.name == name) return entry.place;
  }
  return KeyPlace::kOther;
}

}  // namespace

KeyPress PressOf(const PageKey& key) {
  KeyPress press;
  press.ctrl = key.ctrl;
  press.alt = key.alt;
  press.meta = key.meta;
  press.repeat = key.repeat;
  press.place = Find(kKeypad, key.code);
  if (press.place == KeyPlace::kOther) press.place = Find(kNamedKeys, key.code);
  // Some keyboards give no place; the name still tells the key.
  if (press.place == KeyPlace::kOther && key.code.empty()) press.place = Find(kNamedKeys, key.key);
  // Ctrl+Pause arrives as "Cancel".
  if (key.key == "Pause" || key.key == "Cancel") press.place = KeyPlace::kPause;
  if (press.place == KeyPlace::kOther && (key.code == "KeyC" || key.key == "c" || key.key == "C"))
    press.place = KeyPlace::kC;
  // Undo and redo follow the layout's letters, as the browser's own Ctrl+Z and Ctrl+Y do.
  if (press.place == KeyPlace::kOther && (key.key == "z" || key.key == "Z"))
    press.place = KeyPlace::kZ;
  if (press.place == KeyPlace::kOther && (key.key == "y" || key.key == "Y"))
    press.place = KeyPlace::kY;
  if (press.place == KeyPlace::kOther && (key.key == "n" || key.key == "N"))
    press.place = KeyPlace::kN;
  if (press.place == KeyPlace::kOther && (key.key == "d" || key.key == "D"))
    press.place = KeyPlace::kD;
  return press;
}

}  // namespace morbane
