// The game's one data list, read in order by the title screen and then by the frame.
#include "flow/data.h"

#include <array>
#include <string_view>

#include "console/console.h"
#include "console/line_parser.h"
#include "console/sjis.h"
#include "flow/texts.h"
#include "puzzle/board.h"

namespace morbane {
namespace {

// An item of the list: a text of the game, printed in the run's language, or a datum.
struct DataItem {
  TextId text = kTextCount;  // kTextCount: not a text
  std::string_view datum;
};

constexpr DataItem Line(TextId text) {
  return {text, {}};
}

constexpr DataItem Datum(std::string_view datum) {
  return {kTextCount, datum};
}

constexpr std::array<DataItem, 27> kDataList = {
    // How to play.
    Line(kHowToPlayRow11),
    Line(kHowToPlayRow12),
    Line(kHowToPlayRow13),
    Line(kHowToPlayRow14),
    Line(kHowToPlayRow15),
    Line(kHowToPlayRow16),
    Line(kHowToPlayRow17),
    Line(kHowToPlayRow18),
    Line(kHowToPlayRow19),
    Line(kHowToPlayRow20),
    Datum("***"),
    // The frame panels, x1, y1, x2, y2 each: top, left, right, bottom right.
    Datum("90"),
    Datum("10"),
    Datum("550"),
    Datum("120"),
    Datum("90"),
    Datum("130"),
    Datum("350"),
    Datum("390"),
    Datum("360"),
    Datum("130"),
    Datum("550"),
    Datum("320"),
    Datum("360"),
    Datum("330"),
    Datum("550"),
    Datum("390"),
};

}  // namespace

std::string ReadData() {
  // Reading past the end is the platform's "Out of DATA" error; the game never does it.
  if (G.DataPointer < 0 || G.DataPointer >= static_cast<int>(kDataList.size()))
    throw PlatformError("Out of DATA");
  const DataItem& item = kDataList[G.DataPointer++];
  return item.text == kTextCount ? Sjis(item.datum) : Text(item.text);
}

int ReadDataNumber() {
  return static_cast<int>(TextValue(ReadData()));
}

}  // namespace morbane
