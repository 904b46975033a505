// The window's keyboard events, named for the one key table (host/driver/keys.h).
#pragma once

#include <SDL.h>

#include "host/driver/keys.h"

namespace morbane {

// A key event of the window as a key press: the keypad and the keys that type no text by
// scancode, so that NumLock does not matter; the C of Ctrl+C, the Z of Ctrl+Z and the Y of Ctrl+Y
// by the layout's keys.
KeyPress PressOf(const SDL_KeyboardEvent& key);

}  // namespace morbane
