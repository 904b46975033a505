// The page's keydown events, named for the one key table (host/driver/keys.h).
#pragma once

#include <string_view>

#include "host/driver/keys.h"

namespace morbane {

// One keydown of the page, as the browser names it: `key` is what the key types with Shift and
// the layout applied (or a name such as "Enter"), `code` the place of the key on the keyboard.
struct PageKey {
  std::string_view key;
  std::string_view code;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool repeat = false;
};

// The keydown as a key press: by its place, or by its name where the keyboard (on screen, or
// remapped) gives no place.
KeyPress PressOf(const PageKey& key);

}  // namespace morbane
