// The board's cuts into regions as one bound: the regions built a slice at a time, and the
// regions' counts carried from a position to the positions one roll away.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "solver/regions.h"

namespace morbane::solver::detail {

// The bound is the greatest of the cuts' sums. Regions are built in the order their cuts were
// added, and a cut counts once all of its regions are built.
class Cuts {
 public:
  static constexpr std::size_t kMostRegions = 40, kMostCuts = 16;

  // The counts of the regions at one position, and the sums of its cuts. A measure covers the
  // regions that were built when its position was first measured; the positions one roll away
  // inherit it.
  struct At {
    std::uint8_t regions = 0;  // the regions measured: the first `regions` of them
    std::uint8_t cuts = 0;     // the cuts whose regions all are
    std::array<std::uint32_t, kMostRegions> index;
    std::array<std::uint8_t, kMostRegions> count;
    std::array<std::int16_t, kMostCuts> sum;
  };

  // A measure without its entries (which its position gives again) nor its sums: what the beam
  // keeps of each of its positions.
  struct Counts {
    std::uint8_t regions = 0, cuts = 0;
    std::array<std::uint8_t, kMostRegions> count;
  };

  Cuts(const Geometry& g, Stones goal) : g_(g), goal_(goal) {}

  // Adds cuts, as many as fit; their regions are built by Grow.
  void Add(const std::vector<Cut>& cuts);
  // Adds cuts of regions made already.
  void Add(std::vector<std::vector<Region>> cuts);
  // Whether a region is still being built, and one slice of its building.
  bool Growing() const { return built_ < regions_.size(); }
  void Grow();
  // The regions and cuts built.
  std::size_t Built() const { return built_; }
  std::size_t ReadyCuts() const { return ready_cuts_; }
  std::size_t Count() const { return cut_ends_.size(); }

  // Leaves out the first cuts (the others are stronger), their tables given back.
  void Retire(std::size_t cuts);

  // Measures s from nothing (a walk in each region built).
  void Measure(Stones s, At& at) const;
  // The measure of the position one roll along `line` from the one measured.
  void After(const At& at, int line, At& child) const;
  // A measure's counts, and the measure again from them and its position.
  Counts CountsOf(const At& at) const;
  void Restore(Stones s, const Counts& counts, At& at) const;
  // The greatest sum of a measure's cuts.
  int Most(const At& at) const;
  // The greatest sum after a roll along `line`, or the first that reaches `enough`.
  int MostAfter(const At& at, int line, int enough = 255) const;

  // The tables' bytes, and the most that building them holds at once.
  std::size_t Bytes() const;
  std::size_t BuildingBytes() const;

 private:
  // What a line's roll does to a region: the region, its cut, and the move of its entry.
  struct Touch {
    std::uint16_t region;
    std::uint16_t cut;
    std::uint32_t toggle;
  };
  void Ready();
  void Touches();

  const Geometry& g_;
  Stones goal_;
  std::vector<Region> regions_;
  std::vector<std::size_t> cut_ends_;  // cut k is regions [cut_ends_[k - 1], cut_ends_[k])
  std::size_t built_ = 0, ready_cuts_ = 0;
  std::size_t first_cut_ = 0, first_region_ = 0;  // the cuts and regions left out
  // Line k x 64 + i's touches are touches_[touch_first_[line]] to touches_[touch_first_[line+1]],
  // by region.
  std::vector<Touch> touches_;
  std::array<std::uint16_t, kLines + 1> touch_first_{};
};

}  // namespace morbane::solver::detail
