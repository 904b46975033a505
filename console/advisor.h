// What the host may know of the stage in play: the next roll of a shortest solution from the
// position on the board, found by the host's solver from what the game tells it.
//
// The game tells and asks; it never waits on the answer's work, which the host does when and
// where it likes (at once, in a fixed budget, or in the idle time of play). A backend without
// one gives none, and the game then shows no hint.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace morbane {

// A board array, indexed [x][y] as the game keeps it.
using BoardCells = std::int8_t[9][9];

// A roll: the stone on column x, row y of the 8 x 8 area rolls two squares in direction (dx, dy).
struct AdvisedRoll {
  int x = 0, y = 0, dx = 0, dy = 0;
  bool operator==(const AdvisedRoll&) const = default;
};

// The stage in play and the position on its board, as the game tells it.
struct StageInPlay {
  int board_size = 0;
  float stage_number = 0;
  float difficulty = 0;
  const BoardCells* start = nullptr;
  const BoardCells* goal = nullptr;
  const BoardCells* board = nullptr;
  int rolls = 0;                           // the player's rolls so far
  std::vector<AdvisedRoll> replay;         // a solution from the start: the give-up replay
  std::vector<AdvisedRoll> back_to_start;  // rolls from the board back to the start
};

class Advisor {
 public:
  virtual ~Advisor() = default;
  // Told before each turn and after each step taken back or given again. Another start or goal
  // is another stage.
  virtual void Tell(const StageInPlay& stage) = 0;
  // The first roll of the shortest solution from the position last told (or of the best found
  // where no shorter one is proven); none when the board is complete or nothing is known.
  virtual std::optional<AdvisedRoll> NextRoll() = 0;
  // The stage has ended (solved or given up): the work on it stops, what is known stays.
  virtual void StageEnded() = 0;
};

}  // namespace morbane
