// The board's cuts as one bound, carried from position to position.
#include "solver/cuts.h"

#include <algorithm>

namespace morbane::solver::detail {

// Keeps a lower bound as sums of region counts, one sum per cut, and updates it roll by roll
// instead of measuring again. Adding cuts appends their regions and lists which regions each line
// touches; Grow then builds the regions in order, and Ready moves on the number of cuts that
// count. Measure starts a measure from a position alone, After derives a neighbour's from it, and
// CountsOf and Restore pack and unpack one. Adding stops at the first cut that does not fit, even
// if a later one would.
void Cuts::Add(const std::vector<Cut>& cuts) {
  for (const Cut& cut : cuts) {
    if (regions_.size() + cut.size() > kMostRegions || cut_ends_.size() == kMostCuts) break;
    for (Stones mask : cut) regions_.emplace_back(g_, mask, goal_);
    cut_ends_.push_back(regions_.size());
  }
  Touches();
  Ready();
}

void Cuts::Add(std::vector<std::vector<Region>> cuts) {
  for (std::vector<Region>& cut : cuts) {
    if (regions_.size() + cut.size() > kMostRegions || cut_ends_.size() == kMostCuts) break;
    for (Region& region : cut) regions_.push_back(std::move(region));
    cut_ends_.push_back(regions_.size());
  }
  Touches();
  Ready();
}

// The number counts from the very first cut, those retired before included. The other regions keep
// their numbers, so measures taken earlier still line up with them.
void Cuts::Retire(std::size_t cuts) {
  first_cut_ = std::min(cuts, cut_ends_.size());
  first_region_ = first_cut_ == 0 ? 0 : cut_ends_[first_cut_ - 1];
  for (std::size_t r = 0; r < first_region_; ++r) regions_[r].Release();
  Touches();
}

// Touches are listed by line, then by rising region and so by rising cut; After and MostAfter rely
// on that order. Regions still being built are listed too, so Grow need not come back here. At
// most 256 x 40 = 10240 touches arise, which fits the 16-bit starts.
void Cuts::Touches() {
  touches_.clear();
  for (int line = 0; line < kLines; ++line) {
    touch_first_[line] = static_cast<std::uint16_t>(touches_.size());
    // A line that leaves the board keeps an empty range, its start being equal to the next line's.
    if ((g_.directions[line >> 6].valid >> (line & 63) & 1) == 0) continue;
    const Stones mask = g_.LineMask(line);
    std::size_t r = first_region_;
    for (std::size_t cut = first_cut_; cut < cut_ends_.size(); ++cut) {
      for (; r < cut_ends_[cut]; ++r) {
        const std::uint32_t toggle = regions_[r].Toggle(mask);
        if (toggle != 0)
          touches_.push_back(
              Touch{static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(cut), toggle});
      }
    }
  }
  touch_first_[kLines] = static_cast<std::uint16_t>(touches_.size());
}

void Cuts::Grow() {
  if (!Growing()) return;
  regions_[built_].Grow();
  Ready();
}

// Both numbers stop at the first gap: with cuts ending at regions 3 and 7 and five regions built,
// one cut is ready.
void Cuts::Ready() {
  while (built_ < regions_.size() && regions_[built_].Done()) ++built_;
  while (ready_cuts_ < cut_ends_.size() && cut_ends_[ready_cuts_] <= built_) ++ready_cuts_;
}

void Cuts::Measure(Stones s, At& at) const {
  at.cuts = static_cast<std::uint8_t>(ready_cuts_);
  // Ends at the last ready cut and not at built_, so a cut half built adds nothing. Entries of
  // retired regions stay unset.
  at.regions = static_cast<std::uint8_t>(ready_cuts_ == 0 ? 0 : cut_ends_[ready_cuts_ - 1]);
  std::size_t r = first_region_;
  for (std::size_t cut = first_cut_; cut < ready_cuts_; ++cut) {
    int sum = 0;
    for (; r < cut_ends_[cut]; ++r) {
      at.index[r] = regions_[r].Index(s);
      at.count[r] = static_cast<std::uint8_t>(regions_[r].Exact(at.index[r]));
      sum += at.count[r];
    }
    at.sum[cut] = static_cast<std::int16_t>(sum);
  }
}

// The measure at `at` must be exact for its position, as each new count is worked out from the old
// one.
void Cuts::After(const At& at, int line, At& child) const {
  child.regions = at.regions;
  child.cuts = at.cuts;
  // Only what is measured: the regions and cuts left out are not.
  const std::size_t from = std::min<std::size_t>(first_region_, at.regions);
  std::copy(at.index.begin() + from, at.index.begin() + at.regions, child.index.begin() + from);
  std::copy(at.count.begin() + from, at.count.begin() + at.regions, child.count.begin() + from);
  const std::size_t first = std::min<std::size_t>(first_cut_, at.cuts);
  std::copy(at.sum.begin() + first, at.sum.begin() + at.cuts, child.sum.begin() + first);
  for (int t = touch_first_[line]; t < touch_first_[line + 1]; ++t) {
    const Touch& touch = touches_[t];
    // Touches rise by region, so all that follow are outside this measure as well.
    if (touch.region >= at.regions) break;
    const std::uint32_t index = at.index[touch.region] ^ touch.toggle;
    const int count = Region::Next(at.count[touch.region], regions_[touch.region].Code(index));
    child.index[touch.region] = index;
    // Only the difference goes in: a sum of 12 with a region going from 4 to 5 becomes 13.
    child.sum[touch.cut] =
        static_cast<std::int16_t>(child.sum[touch.cut] + count - at.count[touch.region]);
    child.count[touch.region] = static_cast<std::uint8_t>(count);
  }
}

Cuts::Counts Cuts::CountsOf(const At& at) const {
  Counts counts;
  counts.regions = at.regions;
  counts.cuts = at.cuts;
  const std::size_t from = std::min<std::size_t>(first_region_, at.regions);
  std::copy(at.count.begin() + from, at.count.begin() + at.regions, counts.count.begin() + from);
  return counts;
}

// s must be the position the counts were taken from. The stored number of cuts is used, not
// ready_cuts_, so counts packed before more cuts became ready still restore correctly.
void Cuts::Restore(Stones s, const Counts& counts, At& at) const {
  at.regions = counts.regions;
  at.cuts = counts.cuts;
  std::size_t r = first_region_;
  for (std::size_t cut = first_cut_; cut < at.cuts; ++cut) {
    int sum = 0;
    for (; r < cut_ends_[cut]; ++r) {
      at.index[r] = regions_[r].Index(s);
      at.count[r] = counts.count[r];
      sum += at.count[r];
    }
    at.sum[cut] = static_cast<std::int16_t>(sum);
  }
}

// Gives 0 when no cut is measured, which is still a valid lower bound.
int Cuts::Most(const At& at) const {
  int most = 0;
  for (std::size_t cut = first_cut_; cut < at.cuts; ++cut) most = std::max<int>(most, at.sum[cut]);
  return most;
}

// Gives what After followed by Most would, without writing a child, as long as no sum reaches
// `enough`.
int Cuts::MostAfter(const At& at, int line, int enough) const {
  // The line's touches come cut by cut: each cut's sum is known once its touches are passed.
  int t = touch_first_[line];
  const int end = touch_first_[line + 1];
  int most = 0;
  for (std::size_t cut = first_cut_; cut < at.cuts; ++cut) {
    int sum = at.sum[cut];
    for (; t < end && touches_[t].cut == cut; ++t) {
      const Touch& touch = touches_[t];
      const int from = at.count[touch.region];
      sum +=
          Region::Next(from, regions_[touch.region].Code(at.index[touch.region] ^ touch.toggle)) -
          from;
    }
    // This sum may not be the greatest, but it already settles whether the bound reaches `enough`.
    if (sum >= enough) return sum;
    most = std::max(most, sum);
  }
  return most;
}

std::size_t Cuts::Bytes() const {
  std::size_t bytes = touches_.size() * sizeof(Touch);
  for (const Region& r : regions_) bytes += r.Bytes();
  return bytes;
}

// Regions are built one at a time, so the one at built_ accounts for all of it.
std::size_t Cuts::BuildingBytes() const {
  return Growing() ? regions_[built_].BuildingBytes() : 0;
}

}  // namespace morbane::solver::detail
