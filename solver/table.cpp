// The breadth-first search over a region's patterns, a machine word of them at a time.
#include "solver/table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace morbane::solver::detail {

namespace {

// A move over words begin to end of the next ring, its swap of patterns within a word (the
// pattern j goes to j ^ S) fixed at compile time so that the loop has no branch.
// Two words at a time, in the compiler's vectors where the machine has them.
using Pair = std::uint64_t __attribute__((vector_size(16)));

template <unsigned S, typename T>
T Swap(T x) {
  static constexpr std::uint64_t kLow[6] = {0x5555555555555555, 0x3333333333333333,
                                            0x0F0F0F0F0F0F0F0F, 0x00FF00FF00FF00FF,
                                            0x0000FFFF0000FFFF, 0x00000000FFFFFFFF};
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    ((x = (S >> K & 1) ? ((x & kLow[K]) << (1 << K)) | ((x >> (1 << K)) & kLow[K]) : x), ...);
  }
  (std::make_index_sequence<6>{});
  return x;
}

template <unsigned S>
void Run(const std::uint64_t* ring, std::uint64_t* next, std::size_t begin, std::size_t end,
         std::uint32_t from_word, std::uint64_t in_mask, int word_a, int word_b) {
  // Words w of a stretch aligned on from_word's lowest bit come from the stretch at w ^ from_word
  // in the same order.
  const std::size_t stretch =
      from_word == 0 ? end - begin : std::min<std::size_t>(end - begin, from_word & -from_word);
  if (stretch == 1) {
    for (std::size_t w = begin; w < end; ++w) {
      next[w] |= Swap<S>(ring[w ^ from_word]) & (in_mask ^ WordsBitsDiffer(w, word_a, word_b));
    }
    return;
  }
  for (std::size_t base = begin; base < end; base += stretch) {
    const std::uint64_t* from = ring + (base ^ from_word);
    std::uint64_t* to = next + base;
    Pair w = {base, base + 1};
    for (std::size_t i = 0; i < stretch; i += 2, w += 2) {
      Pair x, y;
      std::memcpy(&x, from + i, sizeof x);
      std::memcpy(&y, to + i, sizeof y);
      const Pair odd = -(((w >> word_a) ^ (w >> word_b)) & 1);
      y |= Swap<S>(x) & (in_mask ^ odd);
      std::memcpy(to + i, &y, sizeof y);
    }
  }
}

using RunFn = void (*)(const std::uint64_t*, std::uint64_t*, std::size_t, std::size_t,
                       std::uint32_t, std::uint64_t, int, int);

template <std::size_t... S>
constexpr std::array<RunFn, 64> Runs(std::index_sequence<S...>) {
  return {&Run<S>...};
}
constexpr std::array<RunFn, 64> kRuns = Runs(std::make_index_sequence<64>{});

// Bit j of v to bit 2j.
std::uint64_t Spread(std::uint32_t v) {
  std::uint64_t x = v;
  x = (x | x << 16) & 0x0000FFFF0000FFFF;
  x = (x | x << 8) & 0x00FF00FF00FF00FF;
  x = (x | x << 4) & 0x0F0F0F0F0F0F0F0F;
  x = (x | x << 2) & 0x3333333333333333;
  x = (x | x << 1) & 0x5555555555555555;
  return x;
}

}  // namespace

Stones Table::Kept(const Geometry& g, Stones mask) {
  Stones free = 0;
  for (const Direction& d : g.directions) {
    Stones lows = d.valid;
    while (lows != 0) {
      const int low = std::countr_zero(lows);
      lows &= lows - 1;
      const Stones in = d.line << low & mask;
      if (std::popcount(in) == 1) free |= in;
    }
  }
  return mask & ~free;
}

Table::Table(const Geometry& g, Stones mask, Stones goal, bool relaxed) {
  // Only the kept squares are the bits of a pattern. The squares on the most lines come first:
  // the search's moves swap patterns within a machine word where they can, and else run over
  // long stretches of words.
  const Stones kept = Kept(g, mask);
  kept_ = kept;
  bits_ = std::popcount(kept);
  std::array<int, 64> lines{};
  for (const Direction& d : g.directions) {
    for (Stones lows = d.valid; lows != 0; lows &= lows - 1) {
      const Stones line = d.line << std::countr_zero(lows);
      if ((line & kept) == 0) continue;
      for (Stones in = line & kept; in != 0; in &= in - 1) ++lines[std::countr_zero(in)];
    }
  }
  std::vector<int> order;
  for (Stones k = kept; k != 0; k &= k - 1) order.push_back(std::countr_zero(k));
  std::stable_sort(order.begin(), order.end(),
                   [&lines](int a, int b) { return lines[a] > lines[b]; });
  rank_.fill(-1);
  for (std::size_t r = 0; r < order.size(); ++r) rank_[order[r]] = static_cast<std::int8_t>(r);
  // A line with a kept square has two squares in the region (a square alone on a line is free),
  // so every move costs one roll.
  for (const Direction& d : g.directions) {
    Stones lows = d.valid;
    while (lows != 0) {
      const int low = std::countr_zero(lows);
      lows &= lows - 1;
      const Stones line = d.line << low;
      if ((line & kept) == 0) continue;
      Move m;
      m.toggle = PatternOf(line);
      // The ends must differ when both are kept; a free end is set to suit.
      const Stones ends = Stones{1} << low | Stones{1} << (low + d.shift);
      if (!relaxed && (ends & kept) == ends) {
        m.a = rank_[low];
        m.b = rank_[low + d.shift];
      }
      moves_.push_back(m);
    }
  }
  // Lines that differ only in free squares are one move here.
  std::sort(moves_.begin(), moves_.end());
  moves_.erase(std::unique(moves_.begin(), moves_.end()), moves_.end());
  for (const Move& m : moves_) {
    Pass p;
    p.from_word = m.toggle >> 6;
    p.in_word = m.toggle & 63;
    if (m.a >= 0) {
      std::uint32_t in_bits = 0;
      int* word_end = &p.word_a;
      for (int e : {m.a, m.b}) {
        if (e < 6) {
          in_bits |= std::uint32_t{1} << e;
        } else {
          *word_end = e - 6;
          word_end = &p.word_b;
        }
      }
      p.in_mask = 0;
      for (unsigned j = 0; j < 64; ++j)
        if (std::popcount(j & in_bits) & 1) p.in_mask |= std::uint64_t{1} << j;
    }
    passes_.push_back(p);
  }

  if (bits_ < 6) valid_ = (std::uint64_t{1} << (std::uint64_t{1} << bits_)) - 1;
  codes_.assign(2 * WordsOf(bits_), ~std::uint64_t{0});
  goal_ = relaxed ? 0 : PatternOf(goal);
  codes_[goal_ >> 5] &= ~(std::uint64_t{3} << (2 * (goal_ & 31)));
}

std::uint32_t Table::PatternOf(Stones s) const {
  std::uint32_t p = 0;
  for (Stones k = s & kept_; k != 0; k &= k - 1)
    p |= std::uint32_t{1} << rank_[std::countr_zero(k)];
  return p;
}

// Out from each pattern of the ring in word w.
void Table::ExpandSparse(std::size_t w) {
  for (std::uint64_t bits = ring_[w]; bits != 0; bits &= bits - 1) {
    const std::uint32_t i =
        static_cast<std::uint32_t>(w * 64) + static_cast<std::uint32_t>(std::countr_zero(bits));
    for (const Move& m : moves_) {
      if (m.a >= 0 && ((i >> m.a ^ i >> m.b) & 1) == 0) continue;
      const std::uint32_t j = i ^ m.toggle;
      next_[j >> 6] |= std::uint64_t{1} << (j & 63);
    }
  }
}

void Table::FinishWord(std::size_t w) {
  const std::uint64_t n = next_[w] & ~reached_[w] & valid_;
  next_[w] = 0;
  ring_[w] = n;
  if (n == 0) return;
  reached_[w] |= n;
  next_count_ += static_cast<std::size_t>(std::popcount(n));
  const std::uint64_t code = static_cast<std::uint64_t>((level_ + 1) % 3) * 0x5555555555555555;
  for (int half = 0; half < 2; ++half) {
    const std::uint64_t spread = Spread(static_cast<std::uint32_t>(n >> (32 * half)));
    const std::uint64_t lanes = spread | spread << 1;
    std::uint64_t& c = codes_[2 * w + static_cast<std::size_t>(half)];
    c = (c & ~lanes) | (code & lanes);
  }
}

void Table::Grow() {
  const std::size_t words = WordsOf(bits_);
  if (done_) return;
  if (reached_.empty()) {
    // The search's bits are taken when it starts, and given back when it ends.
    reached_.assign(words, 0);
    ring_.assign(words, 0);
    next_.assign(words, 0);
    reached_[goal_ >> 6] = ring_[goal_ >> 6] = std::uint64_t{1} << (goal_ & 63);
    ring_count_ = 1;
    sparse_ = true;
  }
  const std::size_t blocks = (words + kBlock - 1) / kBlock;
  std::size_t units = 0;
  ++slices_;
  while (units < kSlice && !done_) {
    if (finishing_) {
      if (word_at_ < words) {
        const std::size_t end = std::min(words, word_at_ + 64);
        for (; word_at_ < end; ++word_at_) FinishWord(word_at_);
        units += 16;
        continue;
      }
      // The level is done: the next ring is the ring.
      finishing_ = false;
      word_at_ = 0;
      ++level_;
      ring_count_ = next_count_;
      next_count_ = 0;
      if (ring_count_ == 0) {
        done_ = true;
        reached_ = {};
        ring_ = {};
        next_ = {};
        break;
      }
      // Out from each pattern of a small ring; else move by move over every word.
      sparse_ = ring_count_ * 4 < words * 3;
      continue;
    }
    if (sparse_) {
      if (word_at_ == words) {
        word_at_ = 0;
        finishing_ = true;
        continue;
      }
      units += 1 + static_cast<std::size_t>(std::popcount(ring_[word_at_])) * moves_.size() / 4;
      ExpandSparse(word_at_++);
      continue;
    }
    if (block_at_ == blocks) {
      block_at_ = 0;
      finishing_ = true;
      continue;
    }
    const std::size_t begin = block_at_ * kBlock, end = std::min(words, begin + kBlock);
    const Pass& p = passes_[move_at_];
    kRuns[p.in_word](ring_.data(), next_.data(), begin, end, p.from_word, p.in_mask, p.word_a,
                     p.word_b);
    units += end - begin;
    if (++move_at_ == passes_.size()) {
      move_at_ = 0;
      ++block_at_;
    }
  }
}

int Table::Exact(std::uint32_t index) const {
  if (Code(index) == 3) return kFar;
  int d = 0;
  while (index != goal_ && d < kFar) {
    const int down = (Code(index) + 2) % 3;
    for (const Move& m : moves_) {
      if (m.a >= 0 && ((index >> m.a ^ index >> m.b) & 1) == 0) continue;
      if (Code(index ^ m.toggle) != down) continue;
      index ^= m.toggle;
      break;
    }
    ++d;
  }
  return d;
}

}  // namespace morbane::solver::detail
