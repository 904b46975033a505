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

#include "host/comforts/key_panel.h"
#include "host/driver/host_actions.h"
#include "host/driver/key_place.h"

namespace morbane {

// What a key means.
struct KeyMeaning {
  bool stop = false;
  HostAction host = HostAction::kNone;  // an action of the host (host/driver/host_actions.h)
  // An action of the host on the farewell alone (N: the next stage); elsewhere the key types
  // its characters as any other.
  HostAction on_farewell = HostAction::kNone;
  std::vector<std::string> characters;  // each one byte, or a full-width Shift-JIS pair

  bool Empty() const { return !stop && host == HostAction::kNone && characters.empty(); }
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

// The keys as the key maps name them, with what each does: the keys of the game (and the comfort
// keys that the game itself reads) from the list below, then the keys of the host's actions from
// their table (host/driver/host_actions.h). The README, the manual page, the Windows README.txt
// and --help (which prints this list) name every key of the window, the page's key list every
// key of the page; tests/key_maps_test.cpp checks them all.
struct DocumentedKey {
  std::string_view name;  // as the maps write it; "A|B": either spelling will do
  std::string_view what;  // what it does, in a few words
  bool in_page;           // a key of the page too, not only of the window
  bool comfort = false;   // unknown to the game's own key help: listed on the panel of F1
};
inline constexpr std::array<DocumentedKey, 19> kGameKeys = {{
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
}};
// Every documented key: the game's, then the host actions' keys.
std::vector<DocumentedKey> DocumentedKeys();
// The lines of the panel of the comfort keys (F1): the comfort keys of DocumentedKeys(), those
// that do the same thing on one line, in the list's order.
std::vector<KeyPanelLine> KeyPanelLines();

}  // namespace morbane
