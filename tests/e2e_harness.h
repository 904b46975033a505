// Whole runs of the game binary under the headless driver, and reading what the player saw.
//
// A test writes a key script, runs the real `morbane --headless` on it in a fresh directory and
// gets back the exit status, the final screen (text lines and pixels) and any screen the script
// recorded with `shot NAME.png` / `text NAME.txt` lines (load them with GameRun::Snapshot).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace morbane::e2e {

using Colour = std::uint32_t;  // 0xRRGGBB as the player sees it

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 400;
inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// A 4-bit palette level L shows as L * 17 in eight bits.
constexpr Colour Shade(int r, int g, int b) {
  return static_cast<Colour>(r * 17) << 16 | static_cast<Colour>(g * 17) << 8 |
         static_cast<Colour>(b * 17);
}

// The colours of the play screen.
inline constexpr Colour kBackground = Shade(5, 5, 5);  // entry 0, set by the introduction
inline constexpr Colour kPaleYellow = Shade(15, 15, 12);
inline constexpr Colour kPanel = Shade(11, 11, 13);
inline constexpr Colour kSquareFace = Shade(12, 14, 13);
inline constexpr Colour kRightEdge = Shade(9, 9, 9);
inline constexpr Colour kBottomEdge = Shade(4, 4, 4);
inline constexpr Colour kUnlitLamp = Shade(1, 1, 1);
inline constexpr Colour kHoleLight = Shade(4, 4, 4);
inline constexpr Colour kHoleShade = Shade(2, 2, 2);
inline constexpr Colour kStone = Shade(14, 14, 10);
inline constexpr Colour kStoneLight = Shade(15, 15, 12);
// Fixed colours: the default palette's blue and red, and the pure text colours.
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kBlue = 0x0000FF;
inline constexpr Colour kGreen = 0x00FF00;
inline constexpr Colour kCyan = 0x00FFFF;
inline constexpr Colour kRed = 0xFF0000;
inline constexpr Colour kYellow = 0xFFFF00;
inline constexpr Colour kWhite = 0xFFFFFF;

// An unlit lamp during the completion flash, at level 3..15.
constexpr Colour FlashGreen(int level) {
  return Shade(0, level, 0);
}

// A box of pixels, both corners included.
struct Box {
  int x1, y1, x2, y2;
};
struct Point {
  int x, y;
};

// Play-screen geometry for square (x, y), x and y 0..7.
Box SquareBox(int x, int y);
Box LampSpot(int x, int y);
Point ImageCorner(int x, int y);  // top left of the 20 x 20 stone or hole image
Point GoalDisc(int x, int y);     // centre of the goal-panel disc
// The pixels of text row `row`, column `column` (both from 1), 8 x 16 a cell.
Box TextCells(int row, int column, int width = 1);

// One screen: the text layer as 25 UTF-8 lines (trailing spaces removed) and the RGB pixels.
struct Screen {
  std::vector<std::string> lines;
  std::vector<Colour> pixels;

  bool HasText() const { return lines.size() == kRows; }
  bool HasPicture() const { return pixels.size() == static_cast<std::size_t>(kWidth) * kHeight; }
  // Row 1..25, as written ("" when there is no text).
  std::string Row(int row) const;
  // The characters that occupy text columns column .. column + width - 1 of the row (a
  // full-width character counts two columns, a half-width one one), padded with spaces.
  std::string Cells(int row, int column, int width) const;
  // The text column where `text` first starts in the row, or 0 when it is not there.
  int ColumnOf(int row, const std::string& text) const;
  Colour Pixel(int x, int y) const;
  Colour Pixel(Point p) const { return Pixel(p.x, p.y); }
};

// Whether every pixel of the box has `colour`; the failure names the first pixel that has not.
::testing::AssertionResult BoxIs(const Screen& screen, Box box, Colour colour);
// How many pixels of the box have `colour`.
int CountIn(const Screen& screen, Box box, Colour colour);
// Whether the two screens have the same pixels in the box; the failure names the first that
// differs.
::testing::AssertionResult SamePixels(const Screen& a, const Screen& b, Box box);
// Whether every pixel of the screen is one of `colours`.
::testing::AssertionResult OnlyColours(const Screen& screen, const std::vector<Colour>& colours);

// The 8 x 8 board as rows y = 0..7, one character per column x.
using Grid = std::array<std::string, 8>;
// The play board's squares: 'o' stone image, '.' hole image, '#' plain square without an image,
// '?' anything else.
Grid BoardOnScreen(const Screen& screen);
// The goal panel: 'o' red disc, '.' disc in the background grey, '?' anything else.
Grid GoalOnScreen(const Screen& screen);
// The lamp spots: 'R' red, 'B' blue, '.' unlit (in `unlit`), '?' anything else or a spot that
// is not of one colour (the lower-right quarter, under the square's image, is not looked at).
Grid LampsOnScreen(const Screen& screen, Colour unlit = kUnlitLamp);
// A lamp grid with every spot unlit but the given ones.
Grid Lamps(const std::vector<std::pair<Point, char>>& lit);

// A golden stage of tests/fixtures/stages: "SIZE-NUMBER-DIFFICULTY".
struct StageFixture {
  Grid goal;   // 'o' stone, '.' none
  Grid start;  // 'o' stone, '.' empty, '#' outside the active square
};
StageFixture LoadStage(const std::string& name);

// Script pieces.
// The introduction and the title, each passed with Space.
std::string ThroughTitle();
// A typed answer of the setup dialog, ended with Return.
std::string Answer(const std::string& text);
// From the start of the run to the first read of play, with the given answers; the stage is
// appointed by `number`.
std::string ToPlayAppointed(const std::string& size, const std::string& difficulty,
                            const std::string& number);
// The same for a random stage, with the clock set to `clock` (HH:MM:SS) when the stage mode is
// answered.
std::string ToPlayRandom(const std::string& size, const std::string& difficulty,
                         const std::string& clock);
// Stage 1 of a 4 x 4 board at difficulty 1, up to the first read of play.
std::string ToStageOne();
// The player's two rolls that solve it from the cursor on (2, 2): the stone on (3, 3) over
// (4, 4) onto (5, 5) (keypad 3), then the one on (3, 4) over (4, 3) onto (5, 2) (keypad 9).
std::string SolveStageOne();
// Lines that record the screen as NAME.png and NAME.txt, loaded by GameRun::Snapshot.
std::string Snap(const std::string& name);

// One run of the binary. It owns its directory, which goes when the run does.
class GameRun {
 public:
  int status = -1;     // exit status; -1 - N when killed by signal N
  std::string errors;  // its standard error
  std::string script;  // the script it ran
  Screen final;        // --screenshot and --text

  // The screen a script's Snap(name) recorded; a test failure when it is missing.
  Screen Snapshot(const std::string& name) const;
  const std::filesystem::path& Dir() const;

 private:
  friend GameRun RunGame(const std::string&, const std::vector<std::string>&);
  std::shared_ptr<const std::filesystem::path> dir_;
};

// Runs `morbane --headless script.txt --screenshot final.png --text final.txt` on `script` in
// a fresh directory. `args`, when given, replace the arguments after the binary's name.
GameRun RunGame(const std::string& script, const std::vector<std::string>& args = {});

// Reading the files the driver writes.
Screen ReadScreen(const std::filesystem::path& png, const std::filesystem::path& text);

}  // namespace morbane::e2e
