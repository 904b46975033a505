// A key by its place on the keyboard, and one press of it, as a platform saw it: what the key
// table (host/driver/keys.h) and the host's actions (host/driver/host_actions.h) read.
#pragma once

namespace morbane {

// A key by its place on the keyboard, whatever NumLock or the layout say. kOther is any key that
// means something only through the text it types.
enum class KeyPlace {
  kOther,
  kModifier,  // Shift, Ctrl, Alt, the system keys, the lock keys: they type nothing alone
  kReturn,
  kKeypadEnter,
  kEscape,
  kBackspace,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kPageUp,
  kEnd,
  kPageDown,
  kKeypad0,
  kKeypad1,
  kKeypad2,
  kKeypad3,
  kKeypad4,
  kKeypad5,
  kKeypad6,
  kKeypad7,
  kKeypad8,
  kKeypad9,
  kKeypadPeriod,
  kKeypadComma,
  kKeypadPlus,
  kKeypadMinus,
  kKeypadMultiply,
  kKeypadDivide,
  kKeypadEquals,
  kPause,  // Pause/Break, and the Stop key of keyboards that have one
  kC,      // the letter C of the layout, for Ctrl+C
  kZ,      // the letter Z of the layout, for Ctrl+Z
  kY,      // the letter Y of the layout, for Ctrl+Y
  kN,      // the letter N of the layout, for the next stage on the farewell
  kD,      // the letter D of the layout, for the stage of the day on the farewell
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kPrintScreen,
};

// One key pressed, as a platform saw it.
struct KeyPress {
  KeyPlace place = KeyPlace::kOther;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;    // the system key (Windows, Command)
  bool repeat = false;  // the key is held down and repeats
};

}  // namespace morbane
