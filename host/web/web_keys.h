// The keyboard of the page turned into the game's characters and STOP presses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morbane {

// One keydown of the page, as the browser names it: `key` is what the key types with Shift and
// the layout applied (or a name such as "Enter"), `code` the place of the key on the keyboard.
struct PageKey {
  std::string_view key;
  std::string_view code;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// What a keydown means to the game: a STOP press, characters, or nothing (the browser keeps the
// key, so that its own shortcuts such as Ctrl+R or F5 still work).
struct KeyMeaning {
  bool stop = false;
  std::vector<std::string> characters;  // each one byte, or a full-width Shift-JIS pair

  bool Empty() const { return !stop && characters.empty(); }
};

// The same keys as the window: the keypad by its place whatever NumLock says, the arrows and the
// cursor block standing in for the keypad digits of the same place, Pause/Break and Ctrl+C as
// STOP, and printable characters as typed.
KeyMeaning TranslatePageKey(const PageKey& key);

}  // namespace morbane
