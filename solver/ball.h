// The ball around the goal: positions with their exact distance to it, kept in one table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "solver/geometry.h"

namespace morbane::solver::detail {

// Positions with their exact distance to the goal, for every distance up to a radius and some of
// the next; open addressing, grown by a breadth-first search from the goal (search.cpp). The
// beam keeps the positions it has been to in one too.
class Ball {
 public:
  // With `whole` the ball is a table of every position of a 4 x 4 board, indexed by it.
  Ball(std::size_t slots, bool whole) : direct_(whole) {
    if (whole) {
      dist_.assign(std::size_t{1} << 16, kFree);
      mask_ = 2 * dist_.size() - 1;
      return;
    }
    std::size_t n = 1024;
    while (n < slots) n <<= 1;
    keys_.assign(n, 0);
    dist_.assign(n, kFree);
    mask_ = n - 1;
  }
  // The distance of s, or -1 when it is not kept.
  int Find(Stones s) const {
    if (direct_) return dist_[Direct(s)] == kFree ? -1 : dist_[Direct(s)];
    for (std::size_t i = Mix(s) & mask_;; i = (i + 1) & mask_) {
      if (dist_[i] == kFree) return -1;
      if (keys_[i] == s) return dist_[i];
    }
  }
  // Keeps s at distance d unless it is kept already; false when it was.
  bool Insert(Stones s, int d) {
    if (direct_) {
      if (dist_[Direct(s)] != kFree) return false;
      dist_[Direct(s)] = static_cast<std::uint8_t>(d);
      ++count_;
      return true;
    }
    for (std::size_t i = Mix(s) & mask_;; i = (i + 1) & mask_) {
      if (dist_[i] == kFree) {
        keys_[i] = s;
        dist_[i] = static_cast<std::uint8_t>(d);
        ++count_;
        return true;
      }
      if (keys_[i] == s) return false;
    }
  }
  std::size_t Count() const { return count_; }
  void Clear() {
    std::fill(dist_.begin(), dist_.end(), kFree);
    count_ = 0;
  }
  // Kept half full at most, so that a search for a position not kept ends soon.
  std::size_t Capacity() const { return (mask_ + 1) / 2; }
  std::size_t Bytes() const { return keys_.size() * sizeof(Stones) + dist_.size(); }

 private:
  static constexpr std::uint8_t kFree = 0xFF;
  // A 4 x 4 position as its slot: its 16 bits, whatever the width of the machine's sizes.
  static std::size_t Direct(Stones s) { return static_cast<std::size_t>(s & 0xFFFF); }
  bool direct_ = false;
  std::vector<Stones> keys_;
  std::vector<std::uint8_t> dist_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

}  // namespace morbane::solver::detail
