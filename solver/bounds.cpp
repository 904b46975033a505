// The bounds that need no table of the goal: the parity classes' counts and the wrong squares'.
#include "solver/bounds.h"

namespace morbane::solver {

namespace detail {

// Bounds from below the rolls between two positions by counting wrong squares, with no search over
// positions. The constructor fills a table breadth-first from all counts zero; as every step has
// an inverse, the distance from zero is also the distance to zero. ClassBoundOf keeps one table
// per board size, and LowerBoundOf combines its entry with the two counting bounds.
ClassBound::ClassBound(int class_size)
    : side_(class_size + 1), table_(static_cast<std::size_t>(side_ * side_ * side_ * side_), 0xFF) {
  std::vector<int> queue{0};
  table_[0] = 0;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const int at = queue[head];
    int n[4] = {at % side_, at / side_ % side_, at / (side_ * side_) % side_,
                at / (side_ * side_ * side_)};
    for (int e = 0; e < 4; ++e) {
      for (int t = 1; t < 4; ++t) {
        const int m = e ^ t;
        for (int de : {-2, 0, 2}) {
          if (de == -2 && n[e] < 2) continue;
          // One end gets mended as the other goes wrong, so the class needs both a wrong and a
          // right square. From all zeros only de = 2 with dm = 1 passes, which puts (2, 1, 0, 0)
          // at 1.
          if (de == 0 && (n[e] < 1 || n[e] > class_size - 1)) continue;
          if (de == 2 && n[e] > class_size - 2) continue;
          for (int dm : {-1, 1}) {
            if (n[m] + dm < 0 || n[m] + dm > class_size) continue;
            int next[4] = {n[0], n[1], n[2], n[3]};
            next[e] += de;
            next[m] += dm;
            const int i = Index(next[0], next[1], next[2], next[3]);
            if (table_[i] != 0xFF) continue;
            table_[i] = static_cast<std::uint8_t>(table_[at] + 1);
            queue.push_back(i);
          }
        }
      }
    }
  }
}

const ClassBound& ClassBoundOf(int size) {
  if (size == 4) {
    static const ClassBound b(4);
    return b;
  }
  if (size == 6) {
    static const ClassBound b(9);
    return b;
  }
  // Any size but 4 and 6 lands here, with 17^4 = 83521 entries.
  static const ClassBound b(16);
  return b;
}

}  // namespace detail

int LowerBoundOf(int board_size, Stones stones, Stones goal) {
  const detail::Geometry& g = detail::GeometryOf(board_size);
  return detail::CheapBound(g, detail::ClassBoundOf(board_size), detail::TallyOf(g, stones, goal),
                            stones ^ goal, detail::Popcount(stones ^ goal) & 1);
}

}  // namespace morbane::solver
