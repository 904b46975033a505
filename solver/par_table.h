// The table of pars of every random stage: numbers 0 to 32767 of every board size and whole
// difficulty 1 to 5, each with its shortest solution's length where a batch has proven it, or
// the best solution it found and the bound it proved where not. Embedded in the program and the
// page, read at once when a stage starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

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

// The table's stages: every number of every board size and difficulty.
inline constexpr int kTabledNumbers = 32768;
inline constexpr int kTabledSizes[] = {4, 6, 8};
inline constexpr int kTabledDifficulties = 5;

// The table's file, read. Each board size and difficulty is a run of fixed-width values, one a
// stage (none, not proven, or a proven par above the run's least), with the entries not proven
// listed after it by number; nothing is unpacked, so reading an entry costs a few bytes' look.
class ParTable {
 public:
  // The table of a file's bytes, which must outlive it; none when they are not a whole,
  // well-formed table.
  static std::optional<ParTable> Parse(std::span<const std::uint8_t> bytes);
  // The entry of a stage (a number 0 to 32767, a size 4, 6 or 8, a difficulty 1 to 5; anything
  // else has none).
  std::optional<TabledPar> Of(int number, int board_size, int difficulty) const;

 private:
  struct Run {
    int width = 0, least = 0;
    std::size_t values = 0, listed = 0, listed_count = 0;  // offsets into bytes_, and a count
  };
  std::span<const std::uint8_t> bytes_;
  Run runs_[3 * kTabledDifficulties];
};

// The table's file, written: every entry set, the file's bytes made from them.
class ParTableWriter {
 public:
  ParTableWriter();
  // Sets or clears a stage's entry; false, changing nothing, for a stage outside the table or
  // an entry it cannot hold (rolls or lower outside 0 to 255, lower above rolls, proven with a
  // lower other than the rolls).
  bool Set(int number, int board_size, int difficulty, std::optional<TabledPar> entry);
  std::optional<TabledPar> Of(int number, int board_size, int difficulty) const;
  std::vector<std::uint8_t> Bytes() const;

 private:
  std::vector<std::optional<TabledPar>> entries_;
};

// The index of a board size and difficulty's run (0 to 14), or -1 outside the table.
int ParTableRun(int board_size, int difficulty);

}  // namespace morbane::solver
