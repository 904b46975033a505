// The introduction (the maker's logo) and the title screen with how to play.
#include "flow/intro.h"

#include <string>

#include "console/console.h"
#include "flow/data.h"
#include "flow/texts.h"
#include "puzzle/board.h"

namespace morbane {

void ShowIntroduction() {
  Console& con = Con();
  con.SetTextColour(0);
  con.ClearScreen();
  con.SetPaletteEntry(0, 0x555);
  con.SetPaletteEntry(7, 0xFFC);
  con.SetPaletteEntry(6, 0xEF4);
  con.FillBox(0, 0, 639, 399, 7);
  con.FillBox(240, 120, 400, 280, 0);
  con.DrawLine(360, 80, 420, 130, 6);
  con.DrawLine(420, 130, 330, 180, 6);
  con.DrawLine(330, 180, 360, 80, 6);
  con.FillArea(400, 120, 6, 6);
  con.PlaceCursor(19, 27);
  con.PrintText(Text(kMakerLine), true);
  for (int poll = 1; poll <= 2000; ++poll) {
    G.KeyText = con.PollKey(timing::kIntroPollMs);
    if (G.KeyText == " " || G.KeyText == kPressText) break;  // a pointer press counts as Space
  }
}

void ShowTitle() {
  Console& con = Con();
  con.PlaceCursor(4, 11);
  con.SetTextColour(2);
  con.PrintText(Text(kTitleVersion), true);
  con.PrintText("", true);
  con.PrintText(Text(kTitlePresenter), true);
  con.PrintText(Text(kTitleAuthor), true);
  con.PrintText(Text(kTitleRemade), true);
  con.PrintText("", true);
  con.PrintText("", true);
  // A pause that no key cuts short; keys typed meanwhile wait for the prompt below.
  for (int count = 1; count <= 3000; ++count) con.CountStep(timing::kTitleCountMs);

  for (;;) {
    const std::string item = ReadData();
    if (item == "***") break;
    con.SetTextColour(7);
    con.PrintText(item, true);
  }
  con.SetTextColour(2);
  con.PrintText("", true);
  con.PrintText(Text(kTitleHitSpaceKey), true);
  do {
    G.KeyText = con.WaitKey();
  } while (G.KeyText != " " && G.KeyText != kPressText);  // a pointer press counts as Space
}

}  // namespace morbane
