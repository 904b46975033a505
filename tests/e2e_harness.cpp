// Running the game binary on a key script and reading back its screens.
#include "tests/e2e_harness.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "console/utf8.h"
#include "tests/child_process.h"
#include "tests/stage_fixture.h"

namespace morbane::e2e {
namespace {

namespace fs = std::filesystem;

using child::ReadFile;

// The text columns a UTF-8 character takes in the game's character set: ASCII and half-width
// katakana one, everything else (full-width) two. Returns its length in bytes via `bytes`.
int ColumnsOf(const std::string& s, std::size_t at, std::size_t* bytes) {
  const Utf8Char c = DecodeUtf8(s, at);
  *bytes = c.length;
  if (c.length == 1) return 1;
  // The range is that of half-width katakana and its marks. Bytes and columns have to be told
  // apart: ｰ and お are three bytes each, yet the first takes one column and the second two.
  return c.code >= 0xFF61 && c.code <= 0xFF9F ? 1 : 2;
}

bool ReadPng(const fs::path& path, std::vector<Colour>& pixels) {
  child::Picture picture = child::ReadPicture(path);
  // A picture of another size is refused and pixels stays as it was, so ReadScreen leaves it
  // either empty or exactly kWidth by kHeight, which Pixel relies on for its index.
  if (!picture.ok || picture.width != kWidth || picture.height != kHeight) return false;
  pixels = std::move(picture.pixels);
  return true;
}

std::string Hex(Colour colour) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%06X", colour);
  return buffer;
}

fs::path FreshDirectory() {
  std::string pattern = (fs::path(::testing::TempDir()) / "morbane_e2e_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

}  // namespace

// Both corners belong to the box, so a square is 27 pixels wide; with a step of 30, three pixels
// lie between neighbours. Square (1, 0) runs from 132 to 158 across, after 102 to 128 for (0, 0).
Box SquareBox(int x, int y) {
  return {102 + 30 * x, 142 + 30 * y, 128 + 30 * x, 168 + 30 * y};
}

Box LampSpot(int x, int y) {
  return {102 + 30 * x, 142 + 30 * y, 105 + 30 * x, 145 + 30 * y};
}

// The image begins two pixels inside the square's corner, so it covers a quarter of the four by
// four LampSpot.
Point ImageCorner(int x, int y) {
  return {104 + 30 * x, 144 + 30 * y};
}

Point GoalDisc(int x, int y) {
  return {402 + 15 * x, 190 + 15 * y};
}

// Turns cells counted from 1 into pixels counted from 0, at 8 by 16 pixels a cell. TextCells(5,
// 33, 8) is x 256 to 319 and y 64 to 79.
Box TextCells(int row, int column, int width) {
  return {8 * (column - 1), 16 * (row - 1), 8 * (column - 1 + width) - 1, 16 * row - 1};
}

std::string Screen::Row(int row) const {
  if (!HasText() || row < 1 || row > kRows) return "";
  return lines[row - 1];
}

// Reads by column, not by byte, and fills up to the full width. A character cut by an edge leaves
// marks: with a full-width character in columns 1 and 2, a range starting at column 2 gets one |
// for it.
std::string Screen::Cells(int row, int column, int width) const {
  const std::string line = Row(row);
  const int end = column + width;  // the first column after the range
  std::string out;
  int at_column = 1;
  for (std::size_t at = 0; at < line.size() && at_column < end;) {
    std::size_t bytes;
    const int columns = ColumnsOf(line, at, &bytes);
    if (at_column >= column && at_column + columns <= end) {
      out.append(line, at, bytes);
    } else if (at_column + columns > column) {
      // A full-width character cut by an edge of the range: one mark per column inside it.
      const int inside = std::min(at_column + columns, end) - std::max(at_column, column);
      out.append(static_cast<std::size_t>(inside), '|');
    }
    at_column += columns;
    at += bytes;
  }
  // The text file drops trailing spaces; put them back.
  if (at_column < end) out.append(static_cast<std::size_t>(end - std::max(at_column, column)), ' ');
  return out;
}

// Returns the column, from 1, where the text first stands in the row, or 0 when it isn't there.
// The match is found by bytes, then the characters before it are added up: behind one full-width
// character of three bytes, text at byte 3 is in column 3.
int Screen::ColumnOf(int row, const std::string& text) const {
  const std::string line = Row(row);
  const std::size_t found = line.find(text);
  if (found == std::string::npos || text.empty()) return 0;
  int column = 1;
  for (std::size_t at = 0; at < found;) {
    std::size_t bytes;
    column += ColumnsOf(line, at, &bytes);
    at += bytes;
  }
  return column;
}

Colour Screen::Pixel(int x, int y) const {
  // Colours have 24 bits, so this value equals none of them, and a missing picture or a place
  // outside it doesn't pass for a colour.
  if (!HasPicture() || x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0xFFFFFFFF;
  return pixels[static_cast<std::size_t>(y) * kWidth + x];
}

::testing::AssertionResult BoxIs(const Screen& screen, Box box, Colour colour) {
  if (!screen.HasPicture()) return ::testing::AssertionFailure() << "no picture";
  for (int y = box.y1; y <= box.y2; ++y) {
    for (int x = box.x1; x <= box.x2; ++x) {
      if (screen.Pixel(x, y) != colour)
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                             << Hex(screen.Pixel(x, y)) << ", not " << Hex(colour);
    }
  }
  return ::testing::AssertionSuccess();
}

// Without a picture the count is 0, so a test that expects none of a colour must check for the
// picture itself.
int CountIn(const Screen& screen, Box box, Colour colour) {
  int count = 0;
  for (int y = box.y1; y <= box.y2; ++y)
    for (int x = box.x1; x <= box.x2; ++x) count += screen.Pixel(x, y) == colour;
  return count;
}

::testing::AssertionResult SamePixels(const Screen& a, const Screen& b, Box box) {
  if (!a.HasPicture() || !b.HasPicture()) return ::testing::AssertionFailure() << "no picture";
  for (int y = box.y1; y <= box.y2; ++y) {
    for (int x = box.x1; x <= box.x2; ++x) {
      if (a.Pixel(x, y) != b.Pixel(x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                             << Hex(a.Pixel(x, y)) << " and " << Hex(b.Pixel(x, y));
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult OnlyColours(const Screen& screen, const std::vector<Colour>& colours) {
  if (!screen.HasPicture()) return ::testing::AssertionFailure() << "no picture";
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Colour c = screen.Pixel(x, y);
      if (std::find(colours.begin(), colours.end(), c) == colours.end())
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << Hex(c);
    }
  }
  return ::testing::AssertionSuccess();
}

Grid BoardOnScreen(const Screen& screen) {
  Grid grid;
  for (int y = 0; y < 8; ++y) {
    grid[y] = std::string(8, '?');
    for (int x = 0; x < 8; ++x) {
      const Point c = ImageCorner(x, y);
      // A few telling pixels mark a stone or a hole, while the plain square must have its face
      // colour throughout: offsets 2 to 19 make 18 pixels a side, 324 in all. Whatever fits none
      // of these stays ?.
      const auto at = [&](int dx, int dy) { return screen.Pixel(c.x + dx, c.y + dy); };
      // The stone: the brightest disc up and to the left, its rim towards the lower right.
      if (at(7, 7) == kStoneLight && at(15, 9) == kStone && at(19, 19) == kSquareFace)
        grid[y][x] = 'o';
      // The hole: a rim in the background colour, then the shade, then the light disc.
      else if (at(5, 9) == kBackground && at(8, 8) == kHoleShade && at(11, 11) == kHoleLight &&
               at(19, 19) == kSquareFace)
        grid[y][x] = '.';
      else if (CountIn(screen, {c.x + 2, c.y + 2, c.x + 19, c.y + 19}, kSquareFace) == 18 * 18)
        grid[y][x] = '#';
    }
  }
  return grid;
}

Grid GoalOnScreen(const Screen& screen) {
  Grid grid;
  for (int y = 0; y < 8; ++y) {
    grid[y] = std::string(8, '?');
    for (int x = 0; x < 8; ++x) {
      const Point p = GoalDisc(x, y);
      const Box disc{p.x - 1, p.y - 1, p.x + 1, p.y + 1};
      if (BoxIs(screen, disc, kRed)) grid[y][x] = 'o';
      if (BoxIs(screen, disc, kBackground)) grid[y][x] = '.';
    }
  }
  return grid;
}

Grid LampsOnScreen(const Screen& screen, Colour unlit) {
  Grid grid;
  for (int y = 0; y < 8; ++y) {
    grid[y] = std::string(8, '?');
    for (int x = 0; x < 8; ++x) {
      const Box spot = LampSpot(x, y);
      // The corner pixel sets the colour for the rest: the top two rows and the left two columns,
      // 12 pixels of 16, must match it or the square stays ?.
      const Colour c = screen.Pixel(spot.x1, spot.y1);
      // Three quarters of the spot lie outside the square's image.
      const bool even = BoxIs(screen, {spot.x1, spot.y1, spot.x2, spot.y1 + 1}, c) &&
                        BoxIs(screen, {spot.x1, spot.y1, spot.x1 + 1, spot.y2}, c);
      if (!even) continue;
      if (c == kRed) grid[y][x] = 'R';
      if (c == kBlue) grid[y][x] = 'B';
      if (c == unlit) grid[y][x] = '.';
    }
  }
  return grid;
}

Grid Lamps(const std::vector<std::pair<Point, char>>& lit) {
  Grid grid;
  grid.fill(std::string(8, '.'));
  // The row comes first in a Grid, so y picks the string and x the character. Both must be 0 to 7,
  // as nothing checks them here.
  for (const auto& [p, lamp] : lit) grid[p.y][p.x] = lamp;
  return grid;
}

StageFixture LoadStage(const std::string& name) {
  const StageFile file = ReadStageFile(name);
  StageFixture stage;
  // The copies below take as many rows as the file gave, so anything but 8 is turned away before
  // it can run past the fixture's grids.
  if (file.goal.size() != 8 || file.start.size() != 8) {
    ADD_FAILURE() << "stage fixture " << name << " not read";
    return stage;
  }
  std::copy(file.goal.begin(), file.goal.end(), stage.goal.begin());
  std::copy(file.start.begin(), file.start.end(), stage.start.begin());
  return stage;
}

std::string ThroughTitle() {
  return "key Space\nkey Space\n";
}

std::string Answer(const std::string& text) {
  return "type " + text + "\nkey Return\n";
}

std::string ToPlayAppointed(const std::string& size, const std::string& difficulty,
                            const std::string& number) {
  return ThroughTitle() + Answer(size) + "type Y\n" + Answer(difficulty) + "type Y\n" +
         Answer("2") + Answer(number) + "type Y\n";
}

std::string ToPlayRandom(const std::string& size, const std::string& difficulty,
                         const std::string& clock) {
  return ThroughTitle() + Answer(size) + "type Y\n" + Answer(difficulty) + "type Y\n" + "clock " +
         clock + "\n" + Answer("1");
}

std::string ToStageOne() {
  return ToPlayAppointed("4", "1", "1");
}

std::string SolveStageOne() {
  // Digits move the cursor until Space picks a stone, and the next digit then gives the direction.
  // Both moves count on where the cursor stands at the opening, so nothing may move it before
  // them.
  return "key KP6 KP2\nkey Space\nkey KP3\nkey KP2\nkey Space\nkey KP9\n";
}

std::string Snap(const std::string& name) {
  return "shot " + name + ".png\ntext " + name + ".txt\n";
}

Screen ReadScreen(const fs::path& png, const fs::path& text) {
  Screen screen;
  // A missing file leaves its half of the screen empty without a failure, as a run refused before
  // it starts draws nothing. Snapshot is stricter and reports either half missing.
  if (fs::exists(text)) {
    std::stringstream in(ReadFile(text));
    for (std::string line; std::getline(in, line);) screen.lines.push_back(line);
  }
  if (fs::exists(png)) ReadPng(png, screen.pixels);
  return screen;
}

Screen GameRun::Snapshot(const std::string& name) const {
  Screen screen = ReadScreen(Dir() / (name + ".png"), Dir() / (name + ".txt"));
  if (!screen.HasText() || !screen.HasPicture())
    ADD_FAILURE() << "snapshot " << name << " was not recorded (exit status " << status
                  << ", errors: " << errors << "); the script:\n"
                  << script;
  return screen;
}

const fs::path& GameRun::Dir() const {
  static const fs::path kNone;
  return dir_ ? *dir_ : kNone;
}

GameRun RunGame(const std::string& script, const std::vector<std::string>& args) {
  GameRun run;
  run.script = script;
  const fs::path dir = FreshDirectory();
  if (dir.empty()) {
    ADD_FAILURE() << "no temporary directory";
    return run;
  }
  // The directory lives as long as a copy of the GameRun does, since Snapshot reads its files
  // later. The error_code form of remove_all keeps a failed removal from throwing inside the
  // deleter.
  run.dir_ = std::shared_ptr<const fs::path>(new fs::path(dir), [](const fs::path* p) {
    std::error_code ignored;
    fs::remove_all(*p, ignored);
    delete p;
  });
  // The unnamed stream is closed at the end of the statement, so the script is written out before
  // the game starts.
  std::ofstream(dir / "script.txt", std::ios::binary) << script;

  // MORBANE_E2E_BINARY runs the same scripts on another build of the program (tools/test-windows
  // names one that runs the Windows build under Wine).
  const char* other = std::getenv("MORBANE_E2E_BINARY");
  std::vector<std::string> argv = {other != nullptr && *other != '\0' ? other : MORBANE_BINARY};
  if (args.empty()) {
    argv.insert(argv.end(),
                {"--headless", "script.txt", "--screenshot", "final.png", "--text", "final.txt"});
  } else {
    argv.insert(argv.end(), args.begin(), args.end());
  }
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    // The child: in the run's directory, so that the script's shot and text files land there.
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int out = open("/dev/null", O_WRONLY);
    if (err < 0 || out < 0 || dup2(err, 2) < 0 || dup2(out, 1) < 0) _exit(126);
    // execv returns only when it fails. It doesn't search PATH, and the directory has changed by
    // now, so a relative path would be looked up in the run's directory.
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return run;
  }
  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) != pid) {
    ADD_FAILURE() << "waitpid failed";
    return run;
  }
  // A signal gives a negative value that no exit status can equal: SIGSEGV, 11, becomes -12.
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1 - WTERMSIG(wstatus);
  run.errors = ReadFile(dir / "stderr.txt");
  run.final = ReadScreen(dir / "final.png", dir / "final.txt");
  return run;
}

}  // namespace morbane::e2e
