// The host's own actions, each declared once: its id, its keys, what it does in both languages,
// and where it works. The key table turns a key into its action from here; the driver carries it
// out (or the comfort that has taken it, RealTimeDriver::TakeAction); the panel of F1, --help and
// the key maps of the README, the manual page, the Windows README.txt and the page are checked
// against it (tests/key_maps_test.cpp).
//
// A new comfort key is one entry here, the file of the comfort that acts on it, its docs and its
// test.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "host/driver/key_place.h"

namespace morbane {

enum class HostAction {
  kNone,
  kFullScreen,  // into full screen and back (the platform's own)
  kSaveScreen,  // a picture of the screen into the pictures folder
  kNewRun,      // a new run from the introduction
  kNextStage,   // on the farewell: the next stage of the same size and difficulty
  kClearView,   // the clear view on and off (host/comforts/clear_view.h)
  kKeyPanel,    // the panel of the comfort keys over the picture, which any key closes
  kStatusLine,  // the status line beside the picture on and off (the platform's own)
  kLanguage,    // a new run in the other language (English or Japanese)
  kToGo,        // the rolls left from the board, on the status line (host/driver/solver_thread.h)
  kTodayStage,  // on the farewell: the stage of the day (host/comforts/day_stage.h)
  kCopyResult,  // on the farewell of the day's stage: its result as a line, to the clipboard
};

// Where an action works.
enum ActionPlaces : unsigned {
  kInWindow = 1u << 0,  // the window (Linux, Windows)
  kInPage = 1u << 1,    // the page
};

// A key of an action: its place, with Alt held or not, and its names as the key maps write it
// ("A|B": either spelling will do).
struct ActionKey {
  KeyPlace place = KeyPlace::kOther;
  bool alt = false;
  std::string_view names;
};

struct HostActionEntry {
  HostAction action = HostAction::kNone;
  std::array<ActionKey, 2> keys;  // the second one's place kOther where there is one key only
  std::string_view en;            // what it does, in a few words
  std::string_view ja;
  unsigned places = kInWindow;
  bool farewell_only = false;  // the key means this on the farewell alone (and types elsewhere)
};

inline constexpr std::array<HostActionEntry, 11> kHostActions = {{
    {HostAction::kFullScreen,
     {{{KeyPlace::kF11, false, "F11"}, {KeyPlace::kReturn, true, "Alt+Return|Alt+Enter"}}},
     "full screen and back",
     "全画面と元の大きさ"},
    {HostAction::kSaveScreen,
     {{{KeyPlace::kPrintScreen, false, "Print Screen"}, {KeyPlace::kF12, false, "F12"}}},
     "save a picture of the screen",
     "画面の絵を保存"},
    {HostAction::kNewRun,
     {{{KeyPlace::kF2, false, "F2"}, {}}},
     "a new run from the introduction",
     "最初から新しく遊ぶ",
     kInWindow | kInPage},
    {HostAction::kClearView,
     {{{KeyPlace::kF3, false, "F3"}, {}}},
     "the clear view on and off: large lamps, strong text",
     "見やすい表示の入り切り",
     kInWindow | kInPage},
    {HostAction::kNextStage,
     {{{KeyPlace::kN, false, "N"}, {}}},
     "on the farewell: the next stage",
     "終わりの画面で次の面へ",
     kInWindow | kInPage,
     true},
    {HostAction::kKeyPanel,
     {{{KeyPlace::kF1, false, "F1"}, {}}},
     "a panel of the comfort keys",
     "便利なキーの一覧",
     kInWindow | kInPage},
    {HostAction::kStatusLine,
     {{{KeyPlace::kF4, false, "F4"}, {}}},
     "the status line under the screen on and off",
     "画面の下の状態の行の入り切り"},
    {HostAction::kLanguage,
     {{{KeyPlace::kF9, false, "F9"}, {}}},
     "a new run in the other language",
     "もう一つの言葉で新しく遊ぶ",
     kInWindow | kInPage},
    {HostAction::kTodayStage,
     {{{KeyPlace::kD, false, "D"}, {}}},
     "on the farewell: the stage of the day",
     "終わりの画面で今日の面へ",
     kInWindow | kInPage,
     true},
    {HostAction::kCopyResult,
     {{{KeyPlace::kC, false, "C"}, {}}},
     "on the farewell of the day's stage: copy the result",
     "今日の面の終わりの画面で結果を写す",
     kInWindow | kInPage,
     true},
    {HostAction::kToGo,
     {{{KeyPlace::kF5, false, "F5"}, {}}},
     "how many rolls are left, on the status line",
     "残りの手数を状態の行に"},
}};

// The entry of `action`.
const HostActionEntry& EntryOf(HostAction action);

// The action of a key pressed: with `farewell`, also those of the farewell alone. Ctrl and the
// system key leave every key to the desktop; Alt only the keys that name it.
HostAction ActionOfPress(const KeyPress& press, bool farewell);

}  // namespace morbane
