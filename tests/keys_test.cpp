// The one key table: every key of the README's key map, on the page's names and on key places,
// with NumLock on and off; the keys of the host and the keys that stay the desktop's.
#include "host/driver/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/web/web_keys.h"

namespace morbane {
namespace {

std::string Describe(const KeyMeaning& meaning) {
  std::string out;
  if (meaning.stop) out += "STOP ";
  if (meaning.host == HostAction::kFullScreen) out += "fullscreen ";
  if (meaning.host == HostAction::kSaveScreen) out += "screenshot ";
  if (meaning.host == HostAction::kNewRun) out += "new run ";
  if (meaning.host == HostAction::kClearView) out += "clear view ";
  for (const std::string& c : meaning.characters) {
    for (const char b : c) {
      const auto u = static_cast<unsigned char>(b);
      out += u >= 0x20 && u < 0x7F ? std::string(1, b) : "<" + std::to_string(u) + ">";
    }
    out += ' ';
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// A keydown of the page: the key as typed, its place, Ctrl/Alt/Meta.
struct PageCase {
  PageKey key;
  std::string meaning;
};

TEST(KeyTableTest, EveryKeyOfTheKeyMapOnThePage) {
  const std::vector<PageCase> cases = {
      // The keypad by its place, NumLock on (digits) or off (names): the same digit.
      {{"2", "Numpad2"}, "2"},
      {{"ArrowDown", "Numpad2"}, "2"},
      {{"4", "Numpad4"}, "4"},
      {{"ArrowLeft", "Numpad4"}, "4"},
      {{"6", "Numpad6"}, "6"},
      {{"8", "Numpad8"}, "8"},
      {{"ArrowUp", "Numpad8"}, "8"},
      {{"7", "Numpad7"}, "7"},
      {{"Home", "Numpad7"}, "7"},
      {{"9", "Numpad9"}, "9"},
      {{"PageUp", "Numpad9"}, "9"},
      {{"1", "Numpad1"}, "1"},
      {{"End", "Numpad1"}, "1"},
      {{"3", "Numpad3"}, "3"},
      {{"PageDown", "Numpad3"}, "3"},
      {{"0", "Numpad0"}, "0"},
      {{"Insert", "Numpad0"}, "0"},
      {{".", "NumpadDecimal"}, "."},
      {{"Delete", "NumpadDecimal"}, "."},
      {{"-", "NumpadSubtract"}, "-"},
      {{"Enter", "NumpadEnter"}, "<13>"},
      // The arrows and the cursor block stand in for the keypad.
      {{"ArrowUp", "ArrowUp"}, "8"},
      {{"ArrowDown", "ArrowDown"}, "2"},
      {{"ArrowLeft", "ArrowLeft"}, "4"},
      {{"ArrowRight", "ArrowRight"}, "6"},
      {{"Home", "Home"}, "7"},
      {{"PageUp", "PageUp"}, "9"},
      {{"End", "End"}, "1"},
      {{"PageDown", "PageDown"}, "3"},
      // The main rows, the named keys, typed letters.
      {{"5", "Digit5"}, "5"},
      {{" ", "Space"}, " "},
      {{"Enter", "Enter"}, "<13>"},
      {{"Escape", "Escape"}, "<27>"},
      {{"Backspace", "Backspace"}, "<8>"},
      {{"H", "KeyH", false}, "H"},
      {{"Y", "KeyY"}, "Y"},
      {{"N", "KeyN"}, "N"},
      {{"c", "KeyC"}, "c"},
      {{"ｱ", ""}, "<177>"},
      // STOP: Pause/Break, Ctrl+Pause, Ctrl+C.
      {{"Pause", "Pause"}, "STOP"},
      {{"Cancel", "Pause", true}, "STOP"},
      {{"c", "KeyC", true}, "STOP"},
      {{"C", "KeyC", true}, "STOP"},
      // An on-screen keyboard that gives no place.
      {{"Enter", ""}, "<13>"},
      {{"ArrowLeft", ""}, "4"},
      // The host's keys, which the page leaves to the browser, and the browser's own.
      {{"F11", "F11"}, "fullscreen"},
      {{"Enter", "Enter", false, true}, "fullscreen"},
      {{"PrintScreen", "PrintScreen"}, "screenshot"},
      {{"F12", "F12"}, "screenshot"},
      // Undo and redo by the layout's letters (Z and Y swap places on a German keyboard).
      {{"z", "KeyZ", true}, "<26>"},
      {{"Z", "KeyZ", true}, "<26>"},
      {{"y", "KeyY", true}, "<25>"},
      {{"z", "KeyY", true}, "<26>"},
      {{"z", "KeyZ"}, "z"},
      {{"z", "KeyZ", true, true}, ""},
      {{"y", "KeyY", true, false, true}, ""},
      {{"F2", "F2"}, "new run"},
      {{"F3", "F3"}, "clear view"},
      {{"r", "KeyR", true}, ""},
      {{"ArrowLeft", "ArrowLeft", false, true}, ""},
      {{"4", "Numpad4", true}, ""},
      {{"l", "KeyL", false, false, true}, ""},
      {{"F5", "F5"}, ""},
      {{"Shift", "ShiftLeft"}, ""},
      {{"Dead", "Quote"}, ""},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(std::string(c.key.key) + " / " + std::string(c.key.code));
    KeyTable table;
    EXPECT_EQ(Describe(table.Press(PressOf(c.key), c.key.key)), c.meaning);
  }
}

// The window's order of events: the key's press, then (for a key that types) its text.
TEST(KeyTableTest, KeypadTextAfterItsPressIsDroppedOnceAndOtherTextIsTyped) {
  KeyTable table;
  // NumLock off: the press alone.
  EXPECT_EQ(Describe(table.Press({KeyPlace::kKeypad4})), "4");
  EXPECT_EQ(Describe(table.Press({KeyPlace::kKeypad4})), "4");
  // NumLock on: the same press, then its text, which is the press's echo.
  EXPECT_EQ(Describe(table.Press({KeyPlace::kKeypad6})), "6");
  EXPECT_EQ(Describe(table.Typed("6")), "");
  // Only once: typed again, it is a key of its own.
  EXPECT_EQ(Describe(table.Typed("6")), "6");
  // Text after something else in between is typed.
  EXPECT_EQ(Describe(table.Press({KeyPlace::kKeypad8})), "8");
  table.Other();
  EXPECT_EQ(Describe(table.Typed("8")), "8");
  // Text of other keys, with the layout and Shift applied; control characters type nothing.
  EXPECT_EQ(Describe(table.Press({KeyPlace::kOther})), "");
  EXPECT_EQ(Describe(table.Typed("H")), "H");
  EXPECT_EQ(Describe(table.Typed("12")), "1 2");
  EXPECT_EQ(Describe(table.Typed("\x7f")), "");
  // A modifier alone, and a held key of the window, mean nothing or act as themselves.
  EXPECT_EQ(Describe(table.Press({KeyPlace::kModifier, true})), "");
  EXPECT_EQ(Describe(table.Press({KeyPlace::kC, true})), "STOP");
  EXPECT_EQ(Describe(table.Press({KeyPlace::kZ, true})), "<26>");
  EXPECT_EQ(Describe(table.Press({KeyPlace::kY, true})), "<25>");
  EXPECT_EQ(Describe(table.Press({KeyPlace::kZ})), "");
  EXPECT_EQ(Describe(table.Typed("z")), "z");
  EXPECT_EQ(Describe(table.Press({KeyPlace::kReturn, false, true})), "fullscreen");
  EXPECT_EQ(Describe(table.Press({KeyPlace::kKeypadEnter, false, true})), "fullscreen");
  EXPECT_EQ(Describe(table.Press({KeyPlace::kReturn, true})), "");
  EXPECT_EQ(Describe(table.Press({KeyPlace::kUp, false, false, false, true})), "8");
}

}  // namespace
}  // namespace morbane
