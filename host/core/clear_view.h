// The clear view: large lamps, the picked stone marked and text in strong colours, drawn by the
// host over the picture it shows, for players who see the small screen badly.
//
// Nothing here changes the screen model or what the game does: the view is worked out from what
// the model holds and from the keys the host hands the game, and drawn over a composed picture.
//
//   - Every lit lamp spot of the play board (the red cursor lamp, the blue direction lamps, the
//     unlit spots while the completion flash makes them glow green) is drawn as a 12 x 12 lamp
//     of its own colour with a dark edge, from the square's top-left corner.
//   - While direction lamps are lit, the picked stone's square is outlined in the gap around it.
//     A picked stone that can roll nowhere lights no lamp, so the game shows nothing: the view
//     follows the keys handed over and marks the stone with a barred ring until the pick ends.
//   - Every character of the text layer is drawn in a colour of at least 4.5 : 1 contrast against
//     the pixels around it in its cell, kept as it is where it already has it, otherwise moved
//     towards a dark shade of its own hue (yellow to a dark gold, white to near black) or towards
//     white, whichever needs the smaller step.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/screen_model.h"
#include "host/core/clear_text.h"

namespace morbane {

// The clear view of one run: what it has learnt of play, and the drawing.
class ClearView {
 public:
  // The game reads the keyboard with no key waiting: every key handed over has been read, and
  // the screen shows what they did. Call before the keys that follow are handed over.
  void Observe(const ScreenModel& screen);
  // A key or a pointer press handed to the game, in the order they are handed over.
  void KeyHandedOver(std::string_view character);
  void PressHandedOver(int x, int y);

  // Whether the game holds a picked stone that can roll nowhere, as far as the view knows.
  bool StuckPick() const { return mode_ == Mode::kPicked && targets_ == 0; }
  // The square that the mark of a stuck pick goes on (x * 8 + y), or -1 when there is none:
  // the one part of the drawing that the screen alone does not give.
  int StuckSquare() const { return StuckPick() ? cursor_x_ * 8 + cursor_y_ : -1; }

  // Draws the view over `picture`, which holds `screen` composed (640 x 400 pixels).
  void Draw(const ScreenModel& screen, std::vector<Rgb>& picture) const;

 private:
  enum class Mode { kNotPlay, kCursor, kHelp, kPicked };
  enum Square : std::uint8_t { kOutside, kHole, kStone };

  bool Active(int x, int y) const {
    return x >= 0 && x <= 7 && y >= 0 && y <= 7 && board_[x][y] != kOutside;
  }
  void Pick();
  void Roll(int dx, int dy);
  void StepCursor(int digit);

  Mode mode_ = Mode::kNotPlay;
  std::array<std::array<Square, 8>, 8> board_{};
  int cursor_x_ = 2, cursor_y_ = 2;
  std::uint16_t targets_ = 0;  // bit (dx + 1) * 3 + (dy + 1): the picked stone may roll there
};

// Stands between a backend and the console's input and tells a clear view what is handed over.
class ClearViewSink final : public InputSink {
 public:
  ClearViewSink(InputSink& sink, ClearView& view) : sink_(sink), view_(view) {}
  void PushKey(std::string character) override {
    view_.KeyHandedOver(character);
    sink_.PushKey(std::move(character));
  }
  void PressStop() override { sink_.PressStop(); }
  void PressPointer(int x, int y) override {
    view_.PressHandedOver(x, y);
    sink_.PressPointer(x, y);
  }

 private:
  InputSink& sink_;
  ClearView& view_;
};

}  // namespace morbane
