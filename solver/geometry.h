// The solver's board: the lines a roll rolls along, as masks of a position's bitboard, and the
// positions one roll away.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "solver/solver.h"

namespace morbane::solver::detail {

// Every roll rolls along a line of three squares and changes exactly those three: the stone
// leaves one end, lands on the other, and the middle toggles. So a roll is the line's mask
// XORed in, legal whenever its two ends differ, and the same line undoes it. Lines are kept in
// four directions, each from its lower end, so that one shift finds every legal roll of a
// direction at once.
struct Direction {
  int dx = 0, dy = 0;
  int shift = 0;     // from the lower end to the upper end, in bits
  Stones line = 0;   // the line's mask at bit 0
  Stones valid = 0;  // lower ends whose line lies in the active square
};

// A line is named by its direction k and its lower end i as k x 64 + i.
constexpr int kLines = 4 * 64;

struct Geometry {
  int size = 0;
  int margin = 0;
  Stones all = 0;
  std::array<Direction, 4> directions{};
  std::array<Stones, 4> classes{};  // the squares of each (column, row) parity
  int class_size = 0;
  std::array<std::uint8_t, 64> class_of{};  // the parity class of each square

  // The mask of line k x 64 + i.
  Stones LineMask(int line) const { return directions[line >> 6].line << (line & 63); }
};

inline int Bit(int size, int x, int y) {
  return y * size + x;
}

// The number of bits set, inline: without the machine's own instruction (the build's baseline
// has none) std::popcount is a call.
inline int Popcount(Stones x) {
#if defined(__POPCNT__) || !(defined(__x86_64__) || defined(__i386__))
  return std::popcount(x);
#else
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<int>((x * 0x0101010101010101) >> 56);
#endif
}

// The geometry of a board size (4, 6 or 8), made once.
const Geometry& GeometryOf(int size);

// Calls f with every position one roll away.
template <typename F>
void ForEachChild(const Geometry& g, Stones s, F&& f) {
  for (const Direction& d : g.directions) {
    Stones ends = (s ^ (s >> d.shift)) & d.valid;
    while (ends != 0) {
      const int i = std::countr_zero(ends);
      ends &= ends - 1;
      f(s ^ (d.line << i));
    }
  }
}

// The roll that leads from a to b, one roll apart.
Roll RollBetween(const Geometry& g, Stones a, Stones b);

// A mix of a position's bits, for hash tables.
inline std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 31;
  x *= 0x7fb5d329728ea185ULL;
  x ^= x >> 27;
  x *= 0x81dadef4bc2dd44dULL;
  x ^= x >> 33;
  return x;
}

}  // namespace morbane::solver::detail
