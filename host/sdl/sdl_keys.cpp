// The keyboard of the window turned into the game's characters and STOP presses.
#include "host/sdl/sdl_keys.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "console/sjis.h"

namespace morbane {
namespace {

// The keypad types the same characters as the main rows, whatever the NumLock state.
char KeypadCharacter(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
    return static_cast<char>('1' + (code - SDL_SCANCODE_KP_1));
  switch (code) {
    case SDL_SCANCODE_KP_0:
      return '0';
    case SDL_SCANCODE_KP_PERIOD:
      return '.';
    case SDL_SCANCODE_KP_COMMA:
      return ',';
    case SDL_SCANCODE_KP_PLUS:
      return '+';
    case SDL_SCANCODE_KP_MINUS:
      return '-';
    case SDL_SCANCODE_KP_MULTIPLY:
      return '*';
    case SDL_SCANCODE_KP_DIVIDE:
      return '/';
    case SDL_SCANCODE_KP_EQUALS:
      return '=';
    default:
      return 0;
  }
}

// Keys that type no text. The arrows and the cursor block stand in for the keypad digits of
// the same place, so that every roll direction can be played on a keyboard without a keypad.
const char* NonTextCharacter(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER:
      return "\r";
    case SDL_SCANCODE_ESCAPE:
      return "\x1b";
    case SDL_SCANCODE_BACKSPACE:
      return "\b";
    case SDL_SCANCODE_UP:
      return "8";
    case SDL_SCANCODE_DOWN:
      return "2";
    case SDL_SCANCODE_LEFT:
      return "4";
    case SDL_SCANCODE_RIGHT:
      return "6";
    case SDL_SCANCODE_HOME:
      return "7";
    case SDL_SCANCODE_PAGEUP:
      return "9";
    case SDL_SCANCODE_END:
      return "1";
    case SDL_SCANCODE_PAGEDOWN:
      return "3";
    default:
      return nullptr;
  }
}

bool IsStop(const SDL_Keysym& key) {
  if (key.scancode == SDL_SCANCODE_PAUSE || key.scancode == SDL_SCANCODE_STOP) return true;
  return key.sym == SDLK_c && (key.mod & KMOD_CTRL) != 0;
}

}  // namespace

WindowKey WindowKeyOf(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if (code == SDL_SCANCODE_F11) return WindowKey::kFullScreen;
  if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) &&
      (key.keysym.mod & KMOD_ALT) != 0)
    return WindowKey::kFullScreen;
  if (code == SDL_SCANCODE_PRINTSCREEN || code == SDL_SCANCODE_SYSREQ)
    return WindowKey::kSaveScreen;
  return WindowKey::kNone;
}

bool IsModifierKey(SDL_Scancode code) {
  return (code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI) || code == SDL_SCANCODE_MODE ||
         code == SDL_SCANCODE_CAPSLOCK || code == SDL_SCANCODE_NUMLOCKCLEAR ||
         code == SDL_SCANCODE_SCROLLLOCK;
}

bool KeyTranslator::Translate(const SDL_Event& event, InputSink& sink) {
  const char echo = std::exchange(keypad_echo_, 0);
  switch (event.type) {
    case SDL_KEYDOWN:
      return KeyDown(event.key, sink);
    case SDL_TEXTINPUT:
      if (echo != 0 && event.text.text[0] == echo && event.text.text[1] == '\0') return false;
      return Text(event.text.text, sink);
    default:
      return false;
  }
}

bool KeyTranslator::KeyDown(const SDL_KeyboardEvent& key, InputSink& sink) {
  if (IsStop(key.keysym)) {
    sink.PressStop();
    return true;
  }
  if (const char c = KeypadCharacter(key.keysym.scancode); c != 0) {
    keypad_echo_ = c;
    sink.PushKey(std::string(1, c));
    return true;
  }
  if (const char* c = NonTextCharacter(key.keysym.scancode); c != nullptr) {
    sink.PushKey(c);
    return true;
  }
  return false;
}

bool KeyTranslator::Text(const char* utf8, InputSink& sink) {
  const std::vector<std::string> keys = KeysFromText(utf8);
  for (const std::string& key : keys) sink.PushKey(key);
  return !keys.empty();
}

}  // namespace morbane
