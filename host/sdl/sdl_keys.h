// The keyboard of the window turned into the game's characters and STOP presses.
#pragma once

#include <SDL.h>

#include "console/backend.h"

namespace morbane {

// Keys that work the window itself and never reach the game.
enum class WindowKey {
  kNone,
  kFullScreen,  // F11 or Alt+Return: into full screen and back
  kSaveScreen,  // Print Screen: a picture of the screen into the pictures folder
};
WindowKey WindowKeyOf(const SDL_KeyboardEvent& key);

// Shift, Ctrl, Alt and the like, which type nothing by themselves.
bool IsModifierKey(SDL_Scancode code);

// Turns key and text events into characters for the sink. Keys that type no text and the keypad are
// taken from key events by scancode, so NumLock does not matter; printable characters come from
// text events, so that Shift, CapsLock and the keyboard layout apply.
class KeyTranslator {
 public:
  // Hands the sink what `event` means, if anything; returns true when something was delivered.
  bool Translate(const SDL_Event& event, InputSink& sink);

 private:
  bool KeyDown(const SDL_KeyboardEvent& key, InputSink& sink);
  bool Text(const char* utf8, InputSink& sink);

  // A keypad key was delivered from its key event; the text event that X sends right after it
  // (with NumLock on) carries the same character and is dropped.
  char keypad_echo_ = 0;
};

}  // namespace morbane
