// The bounds of the board's regions: a region's count of a position from its table, the cuts of
// the board into disjoint regions whose counts add up, and the tables every search of a board
// size shares.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "solver/geometry.h"
#include "solver/table.h"

namespace morbane::solver::detail {

// A region of the board with its table: a table of its own, built for the goal, or a shared one
// that counts the wrong squares of the board's image under a symmetry (both keep every line a
// line), so that one table serves the four halves of a board.
class Region {
 public:
  // A table of its own, to be built by Grow.
  Region(const Geometry& g, Stones mask, Stones goal);
  // A shared table, built, seen through the symmetry `image` of the board's squares (square q
  // of the region is square image[q] of the table's), for this goal.
  Region(const Table& shared, const std::array<std::int8_t, 64>& image, Stones goal);

  bool Done() const { return table_->Done(); }
  void Grow() {
    if (own_ != nullptr) own_->Grow();
  }

  // A position's pattern. A pattern is the XOR of its squares' patterns, so a roll moves it by
  // the pattern of the roll's line.
  std::uint32_t Index(Stones s) const {
    std::uint32_t i = offset_;
    for (const Gather& g : gathers_) i ^= g.table[s >> (8 * g.byte) & 0xFF];
    return i;
  }
  // The line's pattern, without the goal's.
  std::uint32_t Toggle(Stones line) const { return Index(line) ^ offset_; }
  int Code(std::uint32_t index) const { return table_->Code(index); }
  int Exact(std::uint32_t index) const { return table_->Exact(index); }
  static int Next(int from, int code) { return Table::Next(from, code); }

  // The bytes of a table of its own (a shared one is counted once, by its board size).
  std::size_t Bytes() const { return own_ != nullptr ? own_->Bytes() : 0; }
  std::size_t BuildingBytes() const { return own_ != nullptr ? own_->BuildingBytes() : 0; }
  void Release() {
    if (own_ != nullptr) own_->Release();
  }

 private:
  struct Gather {
    int byte = 0;
    std::array<std::uint32_t, 256> table{};
  };
  void Gathers(const std::array<std::int8_t, 64>& rank);

  std::unique_ptr<Table> own_;
  const Table* table_ = nullptr;
  std::vector<Gather> gathers_;
  std::uint32_t offset_ = 0;  // the goal's pattern, where the table counts wrong squares
};

// A cut of the board: disjoint regions whose counts add up.
using Cut = std::vector<Stones>;

// The ways a board is cut into disjoint regions of at most max_kept kept squares each, the
// strongest first; with `large`, only the cuts into the board's halves of 8 x 8 (regions of 24
// kept squares), which are built only for the hardest stages.
std::vector<Cut> CutsOf(const Geometry& g, int max_kept, bool large);

// The shared tables: one a board size of 6 or 8, of the wrong squares of a large region (on 8 x 8
// the top half, on 6 x 6 its top five rows), for every search of the process. Built a slice at a
// time by whichever search asks, under a lock; true once built.
bool GrowShared(int size);
// Once built: the slices the table took, its bytes, and the cuts it makes with this goal (on
// 8 x 8 top and bottom, left and right; on 6 x 6 each of the four sides left out in turn).
std::size_t SharedSlices(int size);
std::size_t SharedBytes(int size);
std::vector<std::vector<Region>> SharedCuts(const Geometry& g, Stones goal);
// Forgets the shared tables, so that the next search that asks builds them again; only while no
// search holds them (a test).
void DropShared();

}  // namespace morbane::solver::detail
