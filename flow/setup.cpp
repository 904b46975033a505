// The setup dialog: board size, difficulty and stage, seeding, and the stage shown with its line.
#include "flow/setup.h"

#include <cmath>

#include "console/console.h"
#include "console/line_parser.h"
#include "flow/texts.h"
#include "puzzle/board.h"
#include "puzzle/stage.h"
#include "screen/stones.h"

namespace morbane {

void ShowTitleLine() {
  Console& con = Con();
  con.SetTextColour(1);
  con.PlaceCursor(4, 14);
  con.PrintText(Text(kDialogTitle), true);
  con.SetTextColour(7);
}

float StageNumberOfClock(const std::string& clock) {
  const float h = TextValue(clock.substr(0, 2));
  const float m = TextValue(clock.substr(3, 2));
  const float s = TextValue(clock.substr(6, 2));
  float p = h * m * s;
  if (p > 65534)
    p = p - 65534;
  else if (p > 32767)
    p = p - 32767;
  return p;
}

namespace {

// The stage number from the clock, read three times as the game does: the hours of the first
// reading, the minutes of the second, the seconds of the third.
float ClockStageNumber() {
  Console& con = Con();
  const std::string h = con.ClockText().substr(0, 2);
  const std::string m = con.ClockText().substr(3, 2);
  const std::string s = con.ClockText().substr(6, 2);
  return StageNumberOfClock(h + ":" + m + ":" + s);
}

}  // namespace

void ClearMessageArea() {
  Console& con = Con();
  for (int row = 2; row <= 8; ++row) {
    con.PlaceCursor(row, 33);
    con.PrintSpaces(32);
  }
}

void AskConfirm() {
  Console& con = Con();
  con.PlaceColumn(37);
  con.SetTextColour(6);
  con.PrintText(Text(kConfirmPrompt), true);
  con.SetTextColour(7);
  for (;;) {
    G.KeyText = con.PollKey();
    if (G.KeyText == "Y") {
      G.AskAgain = 0;
      return;
    }
    if (G.KeyText == "N") {
      G.AskAgain = 1;
      return;
    }
  }
}

void SetupDialog() {
  Console& con = Con();

  // Board size, confirmed; "N" starts the dialog over.
  do {
    ShowTitleLine();
    ClearMessageArea();
    con.PlaceCursor(2, 33);
    con.PrintText(Text(kBoardSizeHeading), true);
    float size;
    do {
      con.PlaceCursor(4, 37);
      size = con.AskNumber(Text(kBoardSizePrompt));
    } while (size != 4 && size != 6 && size != 8);
    G.BoardSize = static_cast<int>(size);
    AskConfirm();
  } while (G.AskAgain == 1);
  G.Margin = MarginOf(G.BoardSize);

  // Difficulty, confirmed; "N" asks the difficulty alone again.
  con.SetTextColour(7);
  ClearMessageArea();
  con.PlaceCursor(2, 33);
  con.PrintText(Text(kDifficultyHeading), true);
  con.PlaceCursor(4, 35);
  con.PrintText(Text(kDifficultyScale), true);
  do {
    do {
      con.PlaceCursor(5, 35);
      G.Difficulty = con.AskNumber(Text(kDifficultyPrompt));
    } while (G.Difficulty < 1 || G.Difficulty > 5);
    AskConfirm();
  } while (G.AskAgain == 1);

  // Random or appointed stage; not confirmed.
  con.SetTextColour(7);
  ClearMessageArea();
  con.PlaceCursor(2, 33);
  con.PrintText(Text(kStageHeading), true);
  con.PlaceCursor(4, 35);
  con.PrintText(Text(kStageRandom), true);
  con.PlaceCursor(5, 35);
  con.PrintText(Text(kStageAppointed), true);
  do {
    con.PlaceCursor(6, 35);
    G.StageMode = con.AskNumber(Text(kStageModePrompt));
  } while (G.StageMode < 1 || G.StageMode > 2);
  con.PlaceCursor(6, 35);
  con.PrintSpaces(32);
  // The mark's row and the branch both round halves to the even neighbour, so 1.5 marks row 4
  // (3 + 1.5 = 4.5) and still takes the appointed branch (1.5 rounds to 2).
  con.PlaceCursor(static_cast<int>(std::nearbyint(3 + G.StageMode)), 35);
  con.SetTextColour(4);
  con.PrintText(Text(kStageModeMark), true);
  con.SetTextColour(7);

  if (std::nearbyint(G.StageMode) == 1) {
    G.StageNumber = ClockStageNumber();
  } else {
    // The appointed number is not checked against the range the prompt shows.
    do {
      con.PlaceCursor(6, 35);
      G.StageNumber = con.AskNumber(Text(kStageNumberPrompt));
      AskConfirm();
    } while (G.AskAgain == 1);
  }

  ClearMessageArea();
  con.ClearText();
  ShowTitleLine();
  ClearMessageArea();
  BuildStage(G.StageNumber, G.BoardSize, G.Difficulty);
  ShowStartPosition();

  con.SetTextColour(4);
  con.PlaceCursor(10, 53);
  con.PrintText(Text(kStageLineHeading), true);
  con.PlaceCursor(11, 53);
  con.PrintFormatted(Text(kStageLineFormat),
                     {G.StageNumber, static_cast<float>(G.BoardSize), G.Difficulty}, true);
  con.SetTextColour(7);
  DrawGoalPanel();
}

}  // namespace morbane
