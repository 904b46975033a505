// The key-help overlay over the message area.
#include "play/help.h"

#include <array>
#include <string_view>

#include "console/console.h"
#include "console/sjis.h"
#include "flow/setup.h"
#include "puzzle/board.h"

namespace morbane {

void ShowHelp() {
  static constexpr std::array<std::string_view, 5> kLines = {
      "10 key.....カーソル（赤ﾗﾝﾌﾟ）移動",
      "           転がす方向（青ﾗﾝﾌﾟ）決定",
      "Spece......転がす石決定",
      "[H]........ギブアップ",
      "[STOP].....強制終了",
  };
  Console& con = Con();
  con.SoundBell();
  con.SetTextColour(0);
  con.PlaceCursor(2, 27);
  con.PrintText(Sjis("[HELP]キー操作解説"), true);
  con.SetTextColour(7);
  for (int row = 3; row <= 7; ++row) {
    con.PlaceCursor(row, 27);
    con.PrintText(Sjis(kLines[row - 3]), true);
  }
  G.KeyText = con.WaitKey();
  for (int row = 2; row <= 7; ++row) {
    con.PlaceCursor(row, 27);
    con.PrintSpaces(50);
  }
  // The help's fourth row covers the last column of the title line: it is shown again, so that
  // the screen is as it was before the help.
  ShowTitleLine();
}

}  // namespace morbane
