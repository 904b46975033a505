// A region's table: for every pattern of a region's squares, the fewest rolls that bring them to
// the goal's, found by a breadth-first search 64 patterns a machine word, a slice at a time.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "solver/geometry.h"

namespace morbane::solver::detail {

// All 64 patterns of the word of patterns at index w when bits a and b of w differ (63: a bit
// that is never set), none when they agree. Taken in 64 bits whatever w's type: std::size_t has
// 32 on WebAssembly, where a shift of it by 63 is undefined and a -1 of it fills half a word.
template <typename Word>
constexpr std::uint64_t WordsBitsDiffer(Word w, int a, int b) {
  static_assert(std::is_unsigned_v<Word>);
  const std::uint64_t wide = w;
  return std::uint64_t{0} - ((wide >> a ^ wide >> b) & 1);
}

// A region (any set of squares) knows nothing of the squares outside it: a roll whose far end
// lies outside may always be made there. A roll with two of its squares in the region is paid
// for there; one with a single square inside is free, so such a square can be set either way for
// nothing and is left out of the region's patterns (it is "free"; the others are "kept").
//
// Every roll moves a count by at most one (the same roll undoes it), so a pattern keeps only its
// count modulo 3, in two bits: the search knows the count of the position it came from, and the
// code tells which of the three neighbouring counts its child has.
class Table {
 public:
  static constexpr int kFar = 255;  // the goal's pattern cannot be reached

  // The region of mask's squares towards the goal. `relaxed`: a roll needs no stone on one end
  // and none on the other, so that the counts depend on the wrong squares alone: the table is
  // then the same for every goal, its patterns those of the wrong squares.
  Table(const Geometry& g, Stones mask, Stones goal, bool relaxed);

  // The squares of mask that are not free: no line holds one of them alone in the region.
  static Stones Kept(const Geometry& g, Stones mask);
  // The bit of a pattern that holds each kept square.
  const std::array<std::int8_t, 64>& Ranks() const { return rank_; }
  Stones KeptSquares() const { return kept_; }
  // The pattern of a set of squares (the kept ones count).
  std::uint32_t PatternOf(Stones s) const;

  bool Done() const { return done_; }
  // Works on the breadth-first search for about kSlice operations on words of patterns.
  void Grow();
  static constexpr std::size_t kSlice = 2048;
  // The slices the search took, once it is done.
  std::size_t Slices() const { return slices_; }

  // The count of a pattern modulo 3, or 3 when the goal's cannot be reached from it.
  int Code(std::uint32_t pattern) const {
    return static_cast<int>(codes_[pattern >> 5] >> (2 * (pattern & 31)) & 3);
  }
  // The count of a pattern one roll from a pattern whose count is `from`, given its code.
  static int Next(int from, int code) {
    if (from == kFar || code == 3) return kFar;
    const int step = (code - from % 3 + 3) % 3;  // 0: the same, 1: one more, 2: one less
    return step == 0 ? from : step == 1 ? from + 1 : from - 1;
  }
  // The count of a pattern, from nothing else: a walk down to the goal's pattern.
  int Exact(std::uint32_t pattern) const;

  // The table's bytes, and what its search holds besides while it runs.
  std::size_t Bytes() const { return codes_.capacity() * sizeof(std::uint64_t); }
  std::size_t BuildingBytes() const {
    return done_ ? 0 : 3 * WordsOf(bits_) * sizeof(std::uint64_t);
  }
  // Gives the table back: the region is no longer looked at.
  void Release() { codes_ = {}; }

 private:
  // A move of the region: its line's pattern, and where both of its ends are kept (and the
  // rule of the ends holds), the pattern's bits that must differ.
  struct Move {
    std::uint32_t toggle = 0;
    int a = -1, b = -1;
    auto operator<=>(const Move&) const = default;
  };
  // A move over the words of patterns: pattern w x 64 + j of the next ring comes from pattern
  // (w ^ from_word) x 64 + (j ^ in_word) of the ring, where the move is allowed: where the
  // parity of j's bits that are an end (in_mask, all when no end is kept) differs from that of
  // w's bits that are one (the bits word_a and word_b of w; 63: none).
  struct Pass {
    std::uint32_t from_word = 0;
    std::uint32_t in_word = 0;
    std::uint64_t in_mask = ~std::uint64_t{0};
    int word_a = 63, word_b = 63;
  };
  static std::size_t WordsOf(int bits) { return bits <= 6 ? 1 : std::size_t{1} << (bits - 6); }
  static constexpr std::size_t kBlock = 2048;  // words a move goes over in one piece
  void ExpandSparse(std::size_t w);
  void FinishWord(std::size_t w);

  int bits_ = 0;
  Stones kept_ = 0;
  std::array<std::int8_t, 64> rank_{};
  std::uint64_t valid_ = ~std::uint64_t{0};  // the patterns of the only word, below 64 patterns
  std::vector<Move> moves_;
  std::vector<Pass> passes_;
  std::vector<std::uint64_t> codes_;  // 32 patterns a word, two bits each
  std::uint32_t goal_ = 0;

  // The breadth-first search: the patterns reached, the last ring and the next, by bits.
  std::vector<std::uint64_t> reached_, ring_, next_;
  int level_ = 0;
  std::size_t ring_count_ = 0, next_count_ = 0, slices_ = 0;
  bool sparse_ = false;  // this level goes out from each pattern of the ring, not move by move
  bool finishing_ = false;
  std::size_t word_at_ = 0;                 // the word a sparse level or the level's end is at
  std::size_t block_at_ = 0, move_at_ = 0;  // where a dense level is
  bool done_ = false;
};

}  // namespace morbane::solver::detail
