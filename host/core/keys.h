// The one key table of every platform: a key, named by its place on the keyboard, and the text
// it types, turned into the game's characters, the STOP key, or a key of the host itself.
//
// Each platform translates its own raw events into KeyPress and text; what they mean is decided
// here alone, so that the window and the page play alike.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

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
  kF1,
  kF2,
  kF3,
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

// What the host does with a key of its own, which the game never sees.
enum class HostKey {
  kNone,
  kFullScreen,  // F11, Alt+Return: into full screen and back
  kSaveScreen,  // Print Screen, F12: a picture of the screen into the pictures folder
  kNewRun,      // F2: a new run from the introduction
  kClearView,   // F3: the clear view on and off (host/core/clear_view.h)
  kKeyPanel,    // F1: the panel of the comfort keys over the picture, which any key closes
};

// What a key means.
struct KeyMeaning {
  bool stop = false;
  HostKey host = HostKey::kNone;
  std::vector<std::string> characters;  // each one byte, or a full-width Shift-JIS pair

  bool Empty() const { return !stop && host == HostKey::kNone && characters.empty(); }
};

// Turns the keys of one keyboard into their meanings. The keypad is taken by its place, so that
// NumLock does not matter; the arrows and the cursor block stand in for the keypad digits of the
// same place; keys that type text give what they type, with Shift and the layout applied.
class KeyTable {
 public:
  // A key pressed. `text` is what the key types, where the platform tells it with the press
  // (the page); a platform whose text arrives in an event of its own (the window) passes "" and
  // hands the text to Typed. With Ctrl, Alt or the system key held a key means nothing to the
  // game (it stays the desktop's or the browser's), except the combinations of the table: Ctrl+C
  // is STOP, and Ctrl+Z and Ctrl+Y give their control characters 26 and 25, which undo and redo
  // a roll in play and mean nothing anywhere else.
  KeyMeaning Press(const KeyPress& press, std::string_view text = {});

  // Text that arrived in an event of its own, right after its key's press. The keypad's digit,
  // already taken from the press, is dropped when its text follows it (NumLock on).
  KeyMeaning Typed(std::string_view utf8);

  // Any other event between a press and its text: the next text is not the keypad's echo.
  void Other() { keypad_echo_ = 0; }

 private:
  char keypad_echo_ = 0;
};

// The keys of the table as the key maps name them, with what each does: the README, the manual
// page, the Windows README.txt and --help (which prints this list) name every key of the window,
// the page's key list every key of the page; tests/key_maps_test.cpp checks them all. A key
// added to the table gets a line here.
struct DocumentedKey {
  std::string_view name;  // as the maps write it; "A|B": either spelling will do
  std::string_view what;  // what it does, in a few words
  bool in_page;           // a key of the page too, not only of the window
  bool comfort = false;   // unknown to the game's own key help: listed on the panel of F1
};
inline constexpr std::array<DocumentedKey, 27> kDocumentedKeys = {{
    {"keypad", "its digits: move the cursor lamp, roll the picked stone", true},
    {"arrow keys|arrows", "the keypad's 8, 2, 4 and 6", true},
    {"Home", "the keypad's 7", true},
    {"Page Up|PgUp", "the keypad's 9", true},
    {"End", "the keypad's 1", true},
    {"Page Down|PgDn", "the keypad's 3", true},
    {"Space", "pick a stone, go on", true},
    {"Return|Enter", "end a typed answer, the flash", true},
    {"Backspace", "take back a typed character", true},
    {"ESC|Esc|Escape", "the key help", true},
    {"u", "undo a roll", true, true},
    {"Ctrl+Z", "undo a roll", true, true},
    {"r", "redo a roll", true, true},
    {"Ctrl+Y", "redo a roll", true, true},
    {"R", "restart: the start position again", true, true},
    {"?", "a hint: the next roll of a shortest solution", true, true},
    {"mouse|tap", "on the board: the lamp there, pick, roll", true, true},
    {"Pause/Break|Pause", "STOP", true},
    {"Ctrl+C", "STOP", true},
    {"F11", "full screen and back", false, true},
    {"Alt+Return|Alt+Enter", "full screen and back", false, true},
    {"Print Screen", "save a picture of the screen", false, true},
    {"F12", "save a picture of the screen", false, true},
    {"F2", "a new run from the introduction", false, true},
    {"F3", "the clear view on and off: large lamps, strong text", true, true},
    {"N", "on the farewell: the next stage", false, true},
    {"F1", "a panel of the comfort keys", false, true},
}};

}  // namespace morbane
