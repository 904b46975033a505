// The table of pars of every random stage: numbers 0 to 32767 of every board size and whole
// difficulty 1 to 5, each with its shortest solution's length where a batch has proven it, or
// the best solution it found and the bound it proved where not. Embedded in the program and the
// page, read at once when a stage starts.
#pragma once

#include <optional>

namespace morbane::solver {

// One stage's entry. `rolls` is the best solution known (the par once `proven`); `lower` the
// proven bound the shortest solution never falls below (equal to `rolls` once proven).
struct TabledPar {
  int rolls = 0;
  int lower = 0;
  bool proven = false;
  bool operator==(const TabledPar&) const = default;
};

// The entry of the stage (number, board size, difficulty); none for a stage outside the table
// (a number that is not a whole 0 to 32767, a fractional difficulty, a size other than 4, 6, 8)
// or one the batch has not reached yet.
std::optional<TabledPar> TabledParOf(float number, int board_size, float difficulty);

}  // namespace morbane::solver
