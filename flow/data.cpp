// The game's one data list, read in order by the title screen and then by the frame.
#include "flow/data.h"

#include <array>
#include <string_view>

#include "console/console.h"
#include "console/line_parser.h"
#include "console/sjis.h"
#include "puzzle/board.h"

namespace morbane {
namespace {

constexpr std::array<std::string_view, 27> kDataList = {
    // How to play ("　" is the full-width space).
    "　　　■■ 「MORBANE」の遊び方",
    "",
    "         左側にある石を動かして、右側のパネルと同じ形を",
    "         作ってください",
    "",
    "         石は転がることによって動きます。必ず、２マス先へ転がります。",
    "         途中のマスに石があれば消え、なければ、新たに石が生まれます。",
    "",
    "         ゲームが始まったら、[ESC]キーでキー操作の解説をします。",
    "",
    "***",
    // The frame panels, x1, y1, x2, y2 each: top, left, right, bottom right.
    "90",
    "10",
    "550",
    "120",
    "90",
    "130",
    "350",
    "390",
    "360",
    "130",
    "550",
    "320",
    "360",
    "330",
    "550",
    "390",
};

}  // namespace

std::string ReadData() {
  // Reading past the end is the platform's "Out of DATA" error; the game never does it.
  if (G.DataPointer < 0 || G.DataPointer >= static_cast<int>(kDataList.size()))
    throw PlatformError("Out of DATA");
  return Sjis(kDataList[G.DataPointer++]);
}

int ReadDataNumber() {
  return static_cast<int>(TextValue(ReadData()));
}

}  // namespace morbane
