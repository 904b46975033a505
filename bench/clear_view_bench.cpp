// What the clear view costs a picture: composing the screen alone, against composing it and
// drawing the view over it, on a play screen and on a screen full of text that must change
// colour. Prints the times per picture and their ratio to composing alone.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "console/screen_model.h"
#include "host/comforts/clear_view.h"

namespace {

using morbane::PlayReport;
using morbane::Rgb;
using morbane::ScreenModel;

// The play board as the game draws it: a panel, 64 bevelled squares with lamp spots, a red
// cursor lamp and two blue ones, and the play screen's lines of text.
void DrawPlay(ScreenModel& screen) {
  screen.SetPaletteEntry(0, 0x555);
  screen.SetPaletteEntry(3, 0xBBD);
  screen.SetPaletteEntry(5, 0xCED);
  screen.SetPaletteEntry(8, 0x999);
  screen.SetPaletteEntry(9, 0x444);
  screen.SetPaletteEntry(10, 0x111);
  screen.FillBox(90, 10, 547, 117, 3);
  screen.FillBox(90, 130, 347, 387, 3);
  screen.FillBox(360, 130, 547, 317, 3);
  screen.FillBox(360, 330, 547, 387, 3);
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) {
      const int x1 = 102 + 30 * x, y1 = 142 + 30 * y;
      screen.FillBox(x1, y1, x1 + 26, y1 + 26, 8);
      screen.FillBox(x1, y1, x1 + 24, y1 + 26, 9);
      screen.FillBox(x1, y1, x1 + 24, y1 + 24, 5);
      screen.FillBox(x1, y1, x1 + 3, y1 + 3, 10);
    }
  }
  screen.FillBox(192, 202, 195, 205, 4);
  screen.FillBox(252, 202, 255, 205, 1);
  screen.FillBox(192, 262, 195, 265, 1);
  screen.FillBox(440, 335, 520, 370, 1);
  const auto print = [&](int row, int column, int colour, const std::string& text) {
    screen.PlaceCursor(row, column);
    screen.SetTextColour(colour);
    screen.WriteText(text);
  };
  print(4, 14, 1, "MORBANE ver1.2");
  print(10, 53, 4, "Stage M H");
  print(11, 53, 4, "    1-4-1");
  print(22, 51, 0, "START ");
  print(22, 57, 6, "12:00:00");
  print(23, 53, 0, "NOW ");
  print(23, 57, 6, "12:00:01");
}

// Every cell of the text layer in white over the panel's lavender.
void DrawFullText(ScreenModel& screen) {
  screen.SetPaletteEntry(3, 0xBBD);
  screen.FillBox(0, 0, 639, 399, 3);
  screen.SetTextColour(7);
  for (int row = 1; row <= 25; ++row) {
    screen.PlaceCursor(row, 1);
    screen.WriteText(std::string(80, 'A' + (row % 26)));
  }
}

// The play report of DrawPlay's screen: the stone on (3, 2) picked, with two rolls.
PlayReport PlayReportOf() {
  PlayReport report;
  report.mode = morbane::PlayMode::kPicked;
  report.started = true;
  report.board_size = 8;
  for (auto& column : report.lamps)
    for (auto& lamp : column) lamp = 10;
  report.cursor_x = 3;
  report.cursor_y = 2;
  report.lamps[3][2] = 4;
  report.lamps[5][2] = 1;
  report.lamps[3][4] = 1;
  report.picked_rolls = {{3, 2, 1, 0}, {3, 2, 0, 1}};
  return report;
}

double MsPerPicture(const ScreenModel& screen, const PlayReport* view, int pictures) {
  std::vector<Rgb> picture;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < pictures; ++i) {
    screen.Compose(picture);
    if (view != nullptr) morbane::DrawClearView(*view, screen, picture);
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / pictures;
}

void Measure(const char* name, const ScreenModel& screen, int pictures) {
  const PlayReport view = PlayReportOf();
  MsPerPicture(screen, &view, pictures / 10);  // warm up
  const double plain = MsPerPicture(screen, nullptr, pictures);
  const double clear = MsPerPicture(screen, &view, pictures);
  std::printf("%-10s compose %.3f ms, compose + clear view %.3f ms a picture: %.2f x\n", name,
              plain, clear, clear / plain);
}

}  // namespace

int main() {
  ScreenModel play;
  DrawPlay(play);
  Measure("play", play, 400);
  ScreenModel text;
  DrawFullText(text);
  Measure("full text", text, 100);
  return 0;
}
