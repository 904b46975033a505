// The solver's board and the pure functions of a position: its stones, its legal rolls, a roll.
#include "solver/geometry.h"

#include <vector>

namespace morbane::solver {

namespace detail {

namespace {

// Turns the board into bit masks and answers questions about rolls with them. MakeGeometry works
// out the lines and parity classes of one size, and GeometryOf shares the three results. The
// functions below convert between board coordinates, which include the margin, and bits, which do
// not; LegalRolls walks the neighbouring positions and reads each roll back from the changed bits.
Geometry MakeGeometry(int size) {
  Geometry g;
  g.size = size;
  g.margin = (8 - size) / 2;
  // Shifting a 64-bit value by 64 is undefined, so the full board is written apart.
  g.all = size == 8 ? ~Stones{0} : (Stones{1} << (size * size)) - 1;
  // Each step leads to a higher bit, even the one going left: on a 4 x 4 board it is 4 - 1 = 3,
  // which makes the line bits 0, 3 and 6.
  const int steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
  for (int k = 0; k < 4; ++k) {
    Direction& d = g.directions[k];
    d.dx = steps[k][0];
    d.dy = steps[k][1];
    const int half = d.dy * size + d.dx;
    d.shift = 2 * half;
    d.line = Stones{1} | Stones{1} << half | Stones{1} << d.shift;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const int tx = x + 2 * d.dx, ty = y + 2 * d.dy;
        // dy is never negative, so ty needs no lower test. Without this mask, lines would wrap
        // round into the next row.
        if (tx >= 0 && tx < size && ty < size) d.valid |= Stones{1} << Bit(size, x, y);
      }
    }
  }
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      g.classes[(x & 1) | (y & 1) << 1] |= Stones{1} << Bit(size, x, y);
      g.class_of[Bit(size, x, y)] = static_cast<std::uint8_t>((x & 1) | (y & 1) << 1);
    }
  g.class_size = (size / 2) * (size / 2);
  return g;
}

}  // namespace

const Geometry& GeometryOf(int size) {
  static const Geometry g4 = MakeGeometry(4), g6 = MakeGeometry(6), g8 = MakeGeometry(8);
  return size == 4 ? g4 : size == 6 ? g6 : g8;
}

// The line's ends are its lowest and highest bits, and the stone leaves the end that a holds.
Roll RollBetween(const Geometry& g, Stones a, Stones b) {
  // a and b must differ by exactly one line. If bits 0 to 2 change on a 4 x 4 board and a has its
  // stone at bit 2, the roll is {4, 2, -1, 0}, margin 2 included.
  const Stones changed = a ^ b;
  const int low = std::countr_zero(changed);
  const int high = 63 - std::countl_zero(changed);
  const int from = (a >> low & 1) != 0 ? low : high;
  const int to = from == low ? high : low;
  const int fx = from % g.size, fy = from / g.size, tx = to % g.size, ty = to / g.size;
  return Roll{fx + g.margin, fy + g.margin, (tx - fx) / 2, (ty - fy) / 2};
}

}  // namespace detail

using detail::Bit;
using detail::Geometry;
using detail::GeometryOf;

// The array is indexed by column first, and any value but 1 counts as no stone.
Stones StonesOf(const std::int8_t (&board)[9][9], int board_size) {
  const Geometry& g = GeometryOf(board_size);
  Stones s = 0;
  for (int y = 0; y < g.size; ++y)
    for (int x = 0; x < g.size; ++x)
      if (board[x + g.margin][y + g.margin] == 1) s |= Stones{1} << Bit(g.size, x, y);
  return s;
}

bool IsLegal(int board_size, Stones stones, const Roll& roll) {
  const Geometry& g = GeometryOf(board_size);
  if (roll.dx < -1 || roll.dx > 1 || roll.dy < -1 || roll.dy > 1) return false;
  if (roll.dx == 0 && roll.dy == 0) return false;
  const int x = roll.x - g.margin, y = roll.y - g.margin;
  const int tx = x + 2 * roll.dx, ty = y + 2 * roll.dy;
  auto inside = [&g](int a, int b) { return a >= 0 && a < g.size && b >= 0 && b < g.size; };
  // This must come before the shifts below, which need a bit number on the board.
  if (!inside(x, y) || !inside(tx, ty)) return false;
  return (stones >> Bit(g.size, x, y) & 1) != 0 && (stones >> Bit(g.size, tx, ty) & 1) == 0;
}

// Checks nothing: the roll must be legal, or at least lie on the board.
Stones Apply(int board_size, Stones stones, const Roll& roll) {
  const Geometry& g = GeometryOf(board_size);
  const int x = roll.x - g.margin, y = roll.y - g.margin;
  return stones ^ Stones { 1 } << Bit(g.size, x, y) ^
         Stones { 1 } << Bit(g.size, x + roll.dx, y + roll.dy) ^
         Stones { 1 } << Bit(g.size, x + 2 * roll.dx, y + 2 * roll.dy);
}

// Rolls come by direction, then by rising lower end, each line giving at most one.
std::vector<Roll> LegalRolls(int board_size, Stones stones) {
  const Geometry& g = GeometryOf(board_size);
  std::vector<Roll> rolls;
  detail::ForEachChild(
      g, stones, [&](Stones child) { rolls.push_back(detail::RollBetween(g, stones, child)); });
  return rolls;
}

}  // namespace morbane::solver
