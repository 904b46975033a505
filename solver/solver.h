// The puzzle's solver: shortest solutions from any position, found in slices of counted work.
//
// Pure functions of a position and one search object; nothing here knows the game's shared state,
// the console or the screen. A position is the stones of the active square as a bitboard, bit
// (y - Margin) x size + (x - Margin) for the square in column x and row y of the 8 x 8 area, so a
// position is complete exactly when it equals the goal's bitboard.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "console/play_report.h"

namespace morbane::solver {

using Stones = std::uint64_t;

// A roll as the game makes it (console/play_report.h): the stone on column x, row y of the
// 8 x 8 area rolls two squares in direction (dx, dy).
using Roll = ::morbane::Roll;

// The stones of the active square of a board indexed [x][y] (1 a stone, anything else none).
Stones StonesOf(const std::int8_t (&board)[9][9], int board_size);
// Whether the roll is legal: a stone on its square, its target two squares on inside the active
// square and empty.
bool IsLegal(int board_size, Stones stones, const Roll& roll);
// The position after a legal roll: the middle square toggles, the stone lands, its square empties.
Stones Apply(int board_size, Stones stones, const Roll& roll);
// Every legal roll of the position.
std::vector<Roll> LegalRolls(int board_size, Stones stones);
// A bound the shortest solution from stones to goal never falls below (0 only when they are equal).
int LowerBoundOf(int board_size, Stones stones, Stones goal);

// What a search may keep; the page keeps less than a native program.
struct Limits {
  // Positions nearest the goal, kept with their distances (on a 4 x 4 board: every position).
  std::size_t near_goal = std::size_t{1} << 20;
  // Positions the proof has already searched, kept to search them once.
  std::size_t searched = std::size_t{1} << 20;
  // The proof's nodes before it builds the bound of the board's regions (a few thousand nodes
  // of work, which the easy stages are spared).
  std::uint64_t halves_after = 2000;
  // The most squares a region of the board's bounds may have: a region of n squares keeps 2^n
  // two-bit counts (on 6 x 6, twelve regions of up to 18 squares: 264 KiB; on 8 x 8, 24 of up
  // to 16: 136 KiB).
  int region_squares = 18;
  // The proof's nodes before it takes the shared tables of an 8 x 8 board's halves, which leave
  // out the rule of a roll's ends and so serve every goal: one table of 24 squares (4 MiB, and
  // 6 MiB more while it is built), made once for the process by the first search that asks.
  std::uint64_t shared_after = 2000;
  bool shared_tables = true;
  // The proof's nodes before it builds the bound of an 8 x 8 board's halves, four regions of 24
  // squares (4 MiB each, and 6 MiB more while each is built); only the hardest stages get there.
  std::uint64_t large_after = 300000;
  // The most squares of those regions; 0: none are built.
  int large_region_squares = 24;
  // The widest layer of the beam (its passes widen eightfold from 8 up to this): the candidates of
  // a layer take some 3 KiB a position of it on 8 x 8 (12 MiB at the widest by default, 4,096).
  std::size_t beam_width = std::size_t{1} << 14;

  // What the page keeps: about 5 MiB in all. By default a search keeps about 30 MiB (the ball
  // 9 MiB, what the proof searched 16 MiB, the beam's positions 4.5 MiB) and 12 MiB more while
  // the beam's widest layer runs, the shared table 4 MiB more for the process, and on the
  // hardest 8 x 8 stages the halves' own 16 MiB.
  static Limits Small() {
    Limits small;
    small.near_goal = std::size_t{1} << 17;
    small.searched = std::size_t{1} << 16;
    small.large_region_squares = 0;
    small.shared_tables = false;
    small.beam_width = 512;
    return small;
  }
};

// The search for the shortest solution from start to goal. Step it with budgets of work, in
// nodes (one position expanded), never of time: the same budgets give the same results
// everywhere, however they are sliced (two steps of n do what one of 2n does).
class Search {
 public:
  Search(int board_size, Stones start, Stones goal, const Limits& limits = {});
  ~Search();
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  // Starts again from another position towards the same goal, keeping what is known of the
  // positions near the goal.
  void Restart(Stones start);
  // A known solution (the give-up replay, for one): taken when it is one and shorter than the
  // best found.
  void Offer(const std::vector<Roll>& rolls);
  // Works for at most `nodes` nodes; true once the search is done (proven or unsolvable).
  bool Step(std::uint64_t nodes);

  bool Done() const;
  // The best solution found is a shortest one.
  bool Proven() const;
  // No solution exists (no stone can roll, or the goal lies in another part of the graph).
  bool Unsolvable() const;
  // The length of the best solution found; -1 while none is known.
  int Best() const;
  // The shortest solution is at least this long (equal to Best() once proven).
  int LowerBound() const;
  const std::vector<Roll>& BestSolution() const;
  // The first roll of the best solution; none when the start is the goal or none is known.
  std::optional<Roll> NextRoll() const;
  std::uint64_t Nodes() const;
  // The bytes the search holds now: its tables, and the regions' searches while they run.
  std::size_t Bytes() const;
  // The bound the proof holds s to on its way to the goal, without the positions kept near the
  // goal: never above the true distance. Builds the board's region bounds at once, outside any
  // budget, when they are not built yet (for tests and tools).
  int Estimate(Stones s);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace morbane::solver
