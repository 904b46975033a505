// The status line: the host's own line beside the game's picture (under it in the window, in
// the border full screen leaves, in the page's panel), never over it. In play it tells the stage,
// the rolls, the par, the hints and the time since START; once the stage has ended, the result
// and the keys of the farewell. Made from the play report and what the host knows besides (the
// par, the player's best); drawn in the game's own font.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/play_report.h"
#include "console/screen_model.h"
#include "flow/texts.h"
#include "solver/stage_solver.h"

namespace morbane {

// What the status line tells.
struct StatusFacts {
  bool started = false;  // the START line is shown: a stage is played (or was)
  std::string stage;     // the stage line's numbers, "983ｰ6ｰ3" (UTF-8)
  int rolls = 0;
  int hints = 0;
  std::optional<ParOfStage> par;
  long seconds = 0;  // since START (to the stage's end once it has ended)
  PlayEnding ending = PlayEnding::kNone;
  bool farewell = false;     // the farewell waits for its key
  bool next_stage = false;   // ... and N goes on to the next stage
  std::optional<int> best;   // the player's fewest rolls on this stage, from before this run
  std::optional<int> level;  // the ladder's level of the stage, for a stage of N's ladder
  std::string today;         // the date, YYYY-MM-DD, when the stage is the day's
  HintNote hint_note = HintNote::kNone;  // the hint at the board was not a proven one's
  bool to_go_asked = false;              // F5 asked for the rolls left at the board
  std::optional<ParOfStage> to_go;       // ... which are these, where known
  Language language = Language::kEnglish;
  bool operator==(const StatusFacts&) const = default;
};

// The most cells the parts of the line take on its row: the 80 of the game's text less a cell's
// margin each side.
inline constexpr int kStatusRowCells = 78;

// The parts of the line, in order, each a few words (UTF-8); none before play. They keep to
// kStatusRowCells on a row.
std::vector<std::string> StatusParts(const StatusFacts& facts);
// The cells the parts take on one row, two between each.
int StatusCells(const std::vector<std::string>& parts);
// The parts on one line, two spaces between.
std::string StatusText(const StatusFacts& facts);

// The status line's size in the game's text cells at a scale of one: a row of 80 cells (640 x 20
// pixels with its margins), or a column of rows of `columns` cells.
inline constexpr int kStatusCellWidth = 8;
inline constexpr int kStatusRowHeight = 20;
inline constexpr int kStatusWidth = 640;

// The rows of `parts` in a column of `columns` cells: a part a row, a part too long broken at its
// spaces (a word longer than the column stays whole, and is cut when drawn).
std::vector<std::string> StackedRows(const std::vector<std::string>& parts, int columns);

// Draws `parts` into `pixels`, `width` x `height` (0xRRGGBB), one row of text centred in each
// kStatusRowHeight pixels: on one row side by side when `stacked` is false (cut at the width),
// else in the StackedRows of the width less a cell each side. Light text on a dark ground.
void DrawStatusLine(const std::vector<std::string>& parts, bool stacked, int width, int height,
                    std::vector<Rgb>& pixels);

}  // namespace morbane
