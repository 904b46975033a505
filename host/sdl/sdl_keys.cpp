// The window's keyboard events, named for the one key table.
#include "host/sdl/sdl_keys.h"

namespace morbane {
namespace {

// Goes by the physical key alone, never by layout or NumLock: the two runs of neighbouring
// scancodes first, then single keys. A scancode matched nowhere gives kOther, which PressOf takes
// as leave to look at the layout's letter.
KeyPlace PlaceOf(SDL_Scancode code) {
  // SDL numbers keypad 1 to 9 in a row, so the distance from KP_1 carries over: KP_5 is 4 past it
  // and gives kKeypad1 + 4. This holds only while KeyPlace lists its nine keypad digits in a row
  // and in the same order. KP_0 comes after KP_9 in SDL's numbering, so the switch handles it.
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
    return static_cast<KeyPlace>(static_cast<int>(KeyPlace::kKeypad1) + (code - SDL_SCANCODE_KP_1));
  // The range spans left and right Ctrl, Shift, Alt and GUI, eight scancodes in a row; the mode
  // and lock keys lie outside it and are named singly.
  if ((code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI) || code == SDL_SCANCODE_MODE ||
      code == SDL_SCANCODE_CAPSLOCK || code == SDL_SCANCODE_NUMLOCKCLEAR ||
      code == SDL_SCANCODE_SCROLLLOCK)
    return KeyPlace::kModifier;
  switch (code) {
    case SDL_SCANCODE_KP_0:
      return KeyPlace::kKeypad0;
    case SDL_SCANCODE_KP_PERIOD:
      return KeyPlace::kKeypadPeriod;
    case SDL_SCANCODE_KP_COMMA:
      return KeyPlace::kKeypadComma;
    case SDL_SCANCODE_KP_PLUS:
      return KeyPlace::kKeypadPlus;
    case SDL_SCANCODE_KP_MINUS:
      return KeyPlace::kKeypadMinus;
    case SDL_SCANCODE_KP_MULTIPLY:
      return KeyPlace::kKeypadMultiply;
    case SDL_SCANCODE_KP_DIVIDE:
      return KeyPlace::kKeypadDivide;
    case SDL_SCANCODE_KP_EQUALS:
      return KeyPlace::kKeypadEquals;
    case SDL_SCANCODE_KP_ENTER:
      return KeyPlace::kKeypadEnter;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
      return KeyPlace::kReturn;
    case SDL_SCANCODE_ESCAPE:
      return KeyPlace::kEscape;
    case SDL_SCANCODE_BACKSPACE:
      return KeyPlace::kBackspace;
    case SDL_SCANCODE_UP:
      return KeyPlace::kUp;
    case SDL_SCANCODE_DOWN:
      return KeyPlace::kDown;
    case SDL_SCANCODE_LEFT:
      return KeyPlace::kLeft;
    case SDL_SCANCODE_RIGHT:
      return KeyPlace::kRight;
    case SDL_SCANCODE_HOME:
      return KeyPlace::kHome;
    case SDL_SCANCODE_PAGEUP:
      return KeyPlace::kPageUp;
    case SDL_SCANCODE_END:
      return KeyPlace::kEnd;
    case SDL_SCANCODE_PAGEDOWN:
      return KeyPlace::kPageDown;
    case SDL_SCANCODE_PAUSE:
    case SDL_SCANCODE_STOP:
      return KeyPlace::kPause;
    case SDL_SCANCODE_F1:
      return KeyPlace::kF1;
    case SDL_SCANCODE_F2:
      return KeyPlace::kF2;
    case SDL_SCANCODE_F3:
      return KeyPlace::kF3;
    case SDL_SCANCODE_F4:
      return KeyPlace::kF4;
    case SDL_SCANCODE_F5:
      return KeyPlace::kF5;
    case SDL_SCANCODE_F6:
      return KeyPlace::kF6;
    case SDL_SCANCODE_F7:
      return KeyPlace::kF7;
    case SDL_SCANCODE_F8:
      return KeyPlace::kF8;
    case SDL_SCANCODE_F11:
      return KeyPlace::kF11;
    case SDL_SCANCODE_F9:
      return KeyPlace::kF9;
    case SDL_SCANCODE_F10:
      return KeyPlace::kF10;
    case SDL_SCANCODE_F12:
      return KeyPlace::kF12;
    case SDL_SCANCODE_PRINTSCREEN:
    case SDL_SCANCODE_SYSREQ:
      return KeyPlace::kPrintScreen;
    default:
      return KeyPlace::kOther;
  }
}

}  // namespace

KeyPress PressOf(const SDL_KeyboardEvent& key) {
  KeyPress press;
  press.place = PlaceOf(key.keysym.scancode);
  // Letters go by the layout's symbol: on a German keyboard the key at the US Y position gives
  // SDLK_z, and so kZ. The kOther test keeps a place found by scancode from being overwritten. The
  // letter is set with or without Ctrl, so a reader of the press must check ctrl itself.
  if (press.place == KeyPlace::kOther && key.keysym.sym == SDLK_c) press.place = KeyPlace::kC;
  if (press.place == KeyPlace::kOther && key.keysym.sym == SDLK_z) press.place = KeyPlace::kZ;
  if (press.place == KeyPlace::kOther && key.keysym.sym == SDLK_y) press.place = KeyPlace::kY;
  if (press.place == KeyPlace::kOther && key.keysym.sym == SDLK_n) press.place = KeyPlace::kN;
  if (press.place == KeyPlace::kOther && key.keysym.sym == SDLK_d) press.place = KeyPlace::kD;
  // Each KMOD mask covers the left and the right key, so either one sets the flag.
  press.ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  press.alt = (key.keysym.mod & KMOD_ALT) != 0;
  press.meta = (key.keysym.mod & KMOD_GUI) != 0;
  press.repeat = key.repeat != 0;
  return press;
}

}  // namespace morbane
