// The regions of the board, their cuts, and the tables every search of a board size shares.
#include "solver/regions.h"

#include <atomic>
#include <bit>
#include <mutex>

namespace morbane::solver::detail {

Region::Region(const Geometry& g, Stones mask, Stones goal)
    : own_(std::make_unique<Table>(g, mask, goal, false)), table_(own_.get()) {
  Gathers(own_->Ranks());
}

Region::Region(const Table& shared, const std::array<std::int8_t, 64>& image, Stones goal)
    : table_(&shared) {
  std::array<std::int8_t, 64> rank;
  rank.fill(-1);
  for (int q = 0; q < 64; ++q)
    if (image[q] >= 0) rank[q] = shared.Ranks()[image[q]];
  Gathers(rank);
  offset_ = Index(goal);
}

// A pattern is gathered a byte of the board at a time.
void Region::Gathers(const std::array<std::int8_t, 64>& rank) {
  for (int byte = 0; byte < 8; ++byte) {
    Gather gather;
    gather.byte = byte;
    bool any = false;
    for (int b = 0; b < 8; ++b) any = any || rank[8 * byte + b] >= 0;
    if (!any) continue;
    for (unsigned v = 0; v < 256; ++v) {
      std::uint32_t out = 0;
      for (int b = 0; b < 8; ++b)
        if (rank[8 * byte + b] >= 0 && (v >> b & 1) != 0)
          out |= std::uint32_t{1} << rank[8 * byte + b];
      gather.table[v] = out;
    }
    gathers_.push_back(gather);
  }
}

namespace {

Stones Rect(const Geometry& g, int x0, int y0, int w, int h) {
  Stones m = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) m |= Stones{1} << Bit(g.size, x, y);
  return m;
}

}  // namespace

std::vector<Cut> CutsOf(const Geometry& g, int max_kept, bool large) {
  const int n = g.size;
  auto rect = [&g](int x0, int y0, int w, int h) { return Rect(g, x0, y0, w, h); };
  std::vector<Cut> cuts;
  if (large) {
    // The halves, top and bottom, left and right: three rows or columns of each kept.
    if (n == 8) cuts = {{rect(0, 0, 8, 4), rect(0, 4, 8, 4)}, {rect(0, 0, 4, 8), rect(4, 0, 4, 8)}};
  } else if (n == 8) {
    // A square near the edge of a small region is free, so the regions that count keep the
    // board's middle: its centre, its top and bottom three rows, its sides, and its corners of
    // 5 x 5 squares with the rest in three.
    cuts = {{rect(1, 1, 6, 6)},
            {rect(0, 0, 8, 3), rect(0, 5, 8, 3)},
            {rect(0, 0, 3, 8), rect(5, 0, 3, 8)}};
    for (int k = 0; k < 4; ++k) {
      const int x = k & 1 ? 3 : 0, y = k & 2 ? 3 : 0;  // the 5 x 5 corner
      const int ox = x == 0 ? 5 : 0, oy = y == 0 ? 5 : 0;
      cuts.push_back({rect(x, y, 5, 5), rect(ox, y, 3, 5), rect(x, oy, 5, 3), rect(ox, oy, 3, 3)});
    }
    Cut quarters;
    for (int k = 0; k < 4; ++k) quarters.push_back(rect(4 * (k & 1), 4 * (k >> 1), 4, 4));
    cuts.push_back(quarters);
  } else {
    // The halves, and the board cut two rows or columns from an edge (four rows kept of the six).
    const int h = n / 2;
    cuts = {{rect(0, 0, n, n - 2), rect(0, n - 2, n, 2)}, {rect(0, 0, n, 2), rect(0, 2, n, n - 2)},
            {rect(0, 0, n - 2, n), rect(n - 2, 0, 2, n)}, {rect(0, 0, 2, n), rect(2, 0, n - 2, n)},
            {rect(0, 0, n, h), rect(0, h, n, h)},         {rect(0, 0, h, n), rect(h, 0, h, n)}};
  }
  std::vector<Cut> kept;
  for (const Cut& cut : cuts) {
    bool fits = true;
    for (Stones m : cut) fits = fits && std::popcount(Table::Kept(g, m)) <= max_kept;
    if (fits) kept.push_back(cut);
  }
  return kept;
}

// ---- The shared tables ----------------------------------------------------------------------

namespace {

struct Shared {
  std::mutex mutex;
  std::unique_ptr<Table> table;
  std::atomic<bool> done{false};
};

Shared& SharedOf() {
  static Shared shared;
  return shared;
}

}  // namespace

bool GrowShared(int size) {
  if (size != 8) return true;
  Shared& s = SharedOf();
  if (s.done.load(std::memory_order_acquire)) return true;
  std::lock_guard lock(s.mutex);
  const Geometry& g = GeometryOf(8);
  if (s.table == nullptr) s.table = std::make_unique<Table>(g, Rect(g, 0, 0, 8, 4), 0, true);
  if (!s.table->Done()) s.table->Grow();
  if (s.table->Done()) s.done.store(true, std::memory_order_release);
  return s.table->Done();
}

std::size_t SharedSlices(int size) {
  return size == 8 && GrowShared(size) ? SharedOf().table->Slices() : 0;
}

std::size_t SharedBytes(int size) {
  return size == 8 && SharedOf().done.load(std::memory_order_acquire) ? SharedOf().table->Bytes()
                                                                      : 0;
}

void DropShared() {
  Shared& s = SharedOf();
  std::lock_guard lock(s.mutex);
  s.done.store(false, std::memory_order_release);
  s.table.reset();
}

std::vector<std::vector<Region>> SharedCuts(const Geometry& g, Stones goal) {
  std::vector<std::vector<Region>> cuts;
  if (g.size != 8 || !SharedOf().done.load(std::memory_order_acquire)) return cuts;
  const Table& table = *SharedOf().table;
  // The top half is the table's own; the bottom its mirror, the left and right its turns.
  auto view = [&](auto to_table) {
    std::array<std::int8_t, 64> image;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const auto [tx, ty] = to_table(x, y);
        image[Bit(8, x, y)] = static_cast<std::int8_t>(ty < 4 ? Bit(8, tx, ty) : -1);
      }
    return Region(table, image, goal);
  };
  std::vector<Region> top_bottom, left_right;
  top_bottom.push_back(view([](int x, int y) { return std::pair{x, y}; }));
  top_bottom.push_back(view([](int x, int y) { return std::pair{x, 7 - y}; }));
  left_right.push_back(view([](int x, int y) { return std::pair{y, x}; }));
  left_right.push_back(view([](int x, int y) { return std::pair{y, 7 - x}; }));
  cuts.push_back(std::move(top_bottom));
  cuts.push_back(std::move(left_right));
  return cuts;
}

}  // namespace morbane::solver::detail
