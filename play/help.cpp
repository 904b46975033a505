// The key-help overlay over the message area.
#include "play/help.h"

#include <array>

#include "console/console.h"
#include "flow/setup.h"
#include "flow/texts.h"
#include "play/report.h"
#include "puzzle/board.h"

namespace morbane {

void ShowHelp() {
  static constexpr std::array<TextId, 5> kLines = {
      kHelpCursor, kHelpDirection, kHelpStone, kHelpGiveUp, kHelpStop,
  };
  Console& con = Con();
  EnterMode(PlayMode::kHelp);
  con.SoundBell();
  con.SetTextColour(0);
  con.PlaceCursor(2, 27);
  con.PrintText(Text(kHelpHeading), true);
  con.SetTextColour(7);
  for (int row = 3; row <= 7; ++row) {
    con.PlaceCursor(row, 27);
    con.PrintText(Text(kLines[row - 3]), true);
  }
  G.KeyText = con.WaitKey();
  for (int row = 2; row <= 7; ++row) {
    con.PlaceCursor(row, 27);
    con.PrintSpaces(50);
  }
  // The help's fourth row covers the last column of the title line: it is shown again, so that
  // the screen is as it was before the help.
  ShowTitleLine();
  EnterMode(PlayMode::kCursor);
}

}  // namespace morbane
