// The solver's bounds that need no table of the goal: the counts of the wrong squares of the
// squares' four parity classes, of their stones, and against the lines that can mend them.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "solver/geometry.h"

namespace morbane::solver::detail {

// The wrong squares (where the position differs from the goal) of each of the four classes of
// squares by the parity of their column and row: p with a stone, h without.
struct Tally {
  std::array<std::int8_t, 4> p{}, h{};
};

inline Tally TallyOf(const Geometry& g, Stones s, Stones goal) {
  Tally t;
  for (int c = 0; c < 4; ++c) {
    t.p[c] = static_cast<std::int8_t>(Popcount(s & ~goal & g.classes[c]));
    t.h[c] = static_cast<std::int8_t>(Popcount(~s & goal & g.classes[c]));
  }
  return t;
}

// The tally after square i of s toggles.
inline void Toggle(const Geometry& g, Stones s, Stones goal, int i, Tally& t) {
  const int c = g.class_of[i];
  const bool stone = (s >> i & 1) != 0, wanted = (goal >> i & 1) != 0;
  if (stone != wanted)
    --(stone ? t.p : t.h)[c];
  else
    ++(wanted ? t.h : t.p)[c];
}

// A roll's two ends lie in one class and its middle in another, so it changes the number of
// wrong squares of one class by -2, 0 or +2 and of another by -1 or +1. The fewest such steps
// that bring all four counts to zero never exceed the true distance; they are found once per
// board size by a breadth-first search over the four counts.
class ClassBound {
 public:
  explicit ClassBound(int class_size);

  int Of(const Tally& t) const {
    return table_[Index(t.p[0] + t.h[0], t.p[1] + t.h[1], t.p[2] + t.h[2], t.p[3] + t.h[3])];
  }

 private:
  int Index(int a, int b, int c, int d) const { return ((d * side_ + c) * side_ + b) * side_ + a; }

  int side_;
  std::vector<std::uint8_t> table_;
};

// A roll moves a stone between its ends, of one class, and toggles its middle, of another: it
// changes the stones of exactly one class, by one. So the rolls whose middle lies in class c
// number at least |p - h|. Each wrong square is touched by a roll: one whose middle lies in its
// class touches one square of the class, one whose ends do, two; and a roll has its middle in one
// class and its ends in another. With m_c rolls whose middle lies in class c, the rolls number
// sum m_c and at least sum (p + h - m_c) / 2, whence the least of the greater of the two over
// m_c >= |p - h| (of the same parity).
inline int StoneBound(const Tally& t) {
  int apart = 0, paired = 0;  // the sums of |p - h| and of min(p, h)
  for (int c = 0; c < 4; ++c) {
    apart += t.p[c] > t.h[c] ? t.p[c] - t.h[c] : t.h[c] - t.p[c];
    paired += std::min(t.p[c], t.h[c]);
  }
  if (apart >= paired) return apart;
  // Each pair of extra middles takes one pair from the other sum.
  const int k = (paired - apart) / 3;
  return std::min(paired - k, apart + 2 * k + 2);
}

// Every roll changes the three squares of a line, so the lines of a solution's rolls, each taken
// an odd number of times, hold every wrong square. Give each wrong square 1/m, m the most wrong
// squares that one line through it holds: a line's wrong squares then add up to at most one, so
// the sum over all wrong squares (rounded up) is never more than the rolls. A wrong square that
// shares no line with another counts one; three in a row a third each.
inline int CountBound(const Geometry& g, Stones wrong) {
  Stones two = 0, three = 0;  // wrong squares on a line with two wrong squares, with three
  for (const Direction& d : g.directions) {
    const int half = d.shift / 2;
    const Stones a = wrong & d.valid, b = wrong >> half & d.valid, c = wrong >> d.shift & d.valid;
    const Stones at_least_two = (a & b) | (a & c) | (b & c), all = a & b & c;
    two |= at_least_two | at_least_two << half | at_least_two << d.shift;
    three |= all | all << half | all << d.shift;
  }
  three &= wrong;
  two &= wrong & ~three;
  const int ones = Popcount(wrong & ~two & ~three);
  return (6 * ones + 3 * Popcount(two) + 2 * Popcount(three) + 5) / 6;
}

// The greatest of the bounds above, raised to the distance's parity (that of the number of wrong
// squares: every roll changes three squares); the dearest is left out once the others reach
// `enough`.
inline int CheapBound(const Geometry& g, const ClassBound& classes, const Tally& t, Stones wrong,
                      int parity, int enough = 255) {
  auto even_up = [parity](int b) { return b + ((b & 1) != parity); };
  const int b = std::max(classes.Of(t), even_up(StoneBound(t)));
  if (b >= enough) return b;
  return std::max(b, even_up(CountBound(g, wrong)));
}

// The class bound of a board size, built on first use (the 8 x 8 table takes a few
// milliseconds).
const ClassBound& ClassBoundOf(int size);

}  // namespace morbane::solver::detail
