// The search's run: its start, its bounds, the solutions it keeps, the ball around the goal and
// what one node of work does.
#include "solver/search.h"

#include <algorithm>

namespace morbane::solver {

using detail::ForEachChild;

Search::Impl::Impl(int board_size, Stones start_stones, Stones goal_stones, const Limits& lim)
    : g(detail::GeometryOf(board_size)),
      bound(detail::ClassBoundOf(board_size)),
      goal(goal_stones),
      limits(lim),
      // A 4 x 4 board has 65,536 positions: its ball is a table of them all, unless the
      // limits keep it smaller.
      ball(board_size == 4 ? std::min<std::size_t>(lim.near_goal, std::size_t{1} << 17)
                           : lim.near_goal,
           board_size == 4 && lim.near_goal >= (std::size_t{1} << 17)),
      cuts(g, goal_stones),
      searched_slots(lim.searched) {
  ball.Insert(goal, 0);
  ring.push_back(goal);
  Reset(start_stones);
}

void Search::Impl::Reset(Stones s) {
  start = s;
  best.clear();
  best_rolls.clear();
  proven = unsolvable = false;
  nodes = beam_nodes = proof_nodes = 0;
  width = kFirstWidth;
  beam_done = false;
  layers.clear();
  stack.clear();
  lower = Bound(start);
  threshold = lower;
  if (start == goal) {
    Found({start});
    proven = true;
    return;
  }
  bool any = false;
  ForEachChild(g, start, [&any](Stones) { any = true; });
  bool goal_any = false;
  ForEachChild(g, goal, [&goal_any](Stones) { goal_any = true; });
  if (!any || !goal_any) unsolvable = true;
  CheckBall();
}

int Search::Impl::Bound(Stones s) const {
  const int d = ball.Find(s);
  if (d >= 0) return d;
  return Estimate(s, std::max(radius + 1, 0));
}

int Search::Impl::Estimate(Stones s, int least) const {
  const int parity = Parity(s);
  auto even_up = [parity](int b) { return b + ((b & 1) != parity); };
  int b = std::max(even_up(least),
                   detail::CheapBound(g, bound, detail::TallyOf(g, s, goal), s ^ goal, parity));
  if (cuts.ReadyCuts() > 0) {
    Cuts::At at;
    cuts.Measure(s, at);
    b = std::max(b, even_up(cuts.Most(at)));
  }
  return b;
}

// The path from s, which the ball holds, down to the goal.
void Search::Impl::WalkDown(Stones s, std::vector<Stones>& path) const {
  int d = ball.Find(s);
  while (d > 0) {
    Stones step = s;
    ForEachChild(g, s, [&](Stones c) {
      if (step == s && ball.Find(c) == d - 1) step = c;
    });
    s = step;
    --d;
    path.push_back(s);
  }
}

// A solution (positions from the start to the goal): kept when shorter than the best, after
// cutting out its loops and letting the ball shorten its tail.
void Search::Impl::Found(std::vector<Stones> path) {
  std::vector<Stones> plain;
  for (Stones s : path) {
    const auto seen = std::find(plain.begin(), plain.end(), s);
    if (seen != plain.end())
      plain.erase(seen + 1, plain.end());
    else
      plain.push_back(s);
  }
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const int d = ball.Find(plain[i]);
    if (d >= 0 && static_cast<std::size_t>(d) < plain.size() - 1 - i) {
      plain.resize(i + 1);
      WalkDown(plain[i], plain);
      break;
    }
  }
  if (!best.empty() && plain.size() >= best.size()) return;
  best = std::move(plain);
  best_rolls.clear();
  for (std::size_t i = 1; i < best.size(); ++i)
    best_rolls.push_back(detail::RollBetween(g, best[i - 1], best[i]));
  if (Length() <= lower) proven = true;
}

// After the ball grew or a bound was built: the start may be in the ball now, or its bound
// higher.
void Search::Impl::CheckBall() {
  if (Finished()) return;
  const int d = ball.Find(start);
  if (d >= 0) {
    std::vector<Stones> path{start};
    WalkDown(start, path);
    lower = d;
    Found(std::move(path));
    proven = true;
    return;
  }
  if (ball_whole) {
    unsolvable = true;
    return;
  }
  const int b = Bound(start);
  if (b > lower) lower = b;
  // A pass under way keeps its threshold: what it has ruled out so far, it ruled out under that
  // one alone (its failure proves nothing beyond it); the next pass starts from the bound.
  if (threshold < lower && stack.empty()) threshold = lower;
  if (Length() >= 0 && Length() <= lower) proven = true;
  // A region from whose pattern the goal's cannot be reached: neither can the goal.
  if (lower >= detail::Table::kFar) unsolvable = true;
}

// The ball, one node.
void Search::Impl::GrowBall() {
  if (ring_at == ring.size()) {
    ++radius;
    ring.swap(next_ring);
    next_ring.clear();
    ring_at = 0;
    if (ring.empty()) {
      ball_whole = ball_done = true;
    } else {
      // Grow another ring only while the one after it is likely to fit.
      const std::size_t left = ball.Capacity() - ball.Count();
      if (ring.size() * 16 > left) ball_done = true;
    }
    CheckBall();
    return;
  }
  const Stones s = ring[ring_at++];
  ForEachChild(g, s, [&](Stones c) {
    if (ball_done) return;
    if (ball.Count() >= ball.Capacity()) {
      ball_done = true;  // full: complete up to radius, some of the next ring kept exact
      return;
    }
    if (ball.Insert(c, radius + 1)) next_ring.push_back(c);
  });
  if (ball_done) CheckBall();
}

bool Search::Impl::AddCuts(bool now) {
  if (tiers == 0 && (now || proof_nodes >= limits.halves_after)) {
    tiers = 1;
    cuts.Add(detail::CutsOf(g, limits.region_squares, false));
    small_cuts = shared_end = cuts.Count();
    return true;
  }
  if (tiers == 1 && (now || proof_nodes >= limits.shared_after)) {
    tiers = 2;
    sharing = limits.shared_tables && g.size == 8;
    return true;
  }
  if (tiers == 2 && !sharing && (now || proof_nodes >= limits.large_after)) {
    tiers = 3;
    if (limits.large_region_squares > 0) {
      const std::vector<detail::Cut> large = detail::CutsOf(g, limits.large_region_squares, true);
      if (!large.empty()) cuts.Add(large);
    }
    return true;
  }
  return false;
}

// One node towards the shared tables: a few slices of their building, each done while they are
// not built (by this search or another), until the search has spent on them the slices building
// them takes; so the same budgets give the same results whether they were built before or not.
void Search::Impl::Share() {
  bool built = false;
  for (int k = 0; k < kSlicesANode; ++k) {
    ++shared_slices;
    built = detail::GrowShared(g.size);
  }
  if (!built || shared_slices < detail::SharedSlices(g.size)) return;
  sharing = false;
  cuts.Add(detail::SharedCuts(g, goal));
  shared_end = cuts.Count();
  CutsReady();
}

void Search::Impl::CutsReady() {
  ready_cuts = cuts.ReadyCuts();
  // The halves of an 8 x 8 board bound more than the small regions, and their own tables more
  // than the shared ones (which leave out the rule of a roll's ends).
  if (!cuts.Growing()) {
    if (tiers == 3 && cuts.Count() > shared_end)
      cuts.Retire(shared_end);
    else if (shared_end > small_cuts)
      cuts.Retire(small_cuts);
  }
  for (Frame& f : stack) cuts.Measure(f.pos, f.at);
  CheckBall();
}

void Search::Impl::Work() {
  ++nodes;
  if (!ball_done) {
    GrowBall();
    return;
  }
  // The regions are built only once the proof has not ended soon, a few slices a node.
  if (cuts.Growing()) {
    for (int k = 0; k < kSlicesANode && cuts.Growing(); ++k) cuts.Grow();
    if (cuts.ReadyCuts() != ready_cuts) CutsReady();
    return;
  }
  if (sharing) {
    Share();
    return;
  }
  if (AddCuts(false)) return;
  // The beam gets a quarter of the work, and a sixteenth once it could only find what the
  // proof's pass is about to rule out or find (a solution of the length of the bound).
  const std::uint64_t share = Length() >= 0 && Length() - lower <= 2 ? 15 : 3;
  if (!beam_done && share * beam_nodes <= proof_nodes) {
    ++beam_nodes;
    BeamStep();
    return;
  }
  ++proof_nodes;
  ProofStep();
}

std::size_t Search::Impl::Bytes() const {
  std::size_t bytes = ball.Bytes() + cuts.Bytes() + cuts.BuildingBytes();
  // The shared tables, once for the process.
  if (shared_end > small_cuts) bytes += detail::SharedBytes(g.size);
  if (beam_seen != nullptr) bytes += beam_seen->Bytes();
  bytes += searched_.capacity() * sizeof(detail::Searched);
  for (const auto& layer : layers) bytes += layer.capacity() * sizeof(BeamNode);
  bytes += (layer_counts.capacity() + next_counts.capacity()) * sizeof(Cuts::Counts);
  bytes += candidates.capacity() * sizeof(Candidate);
  bytes += stack.capacity() * sizeof(Frame);
  return bytes;
}

}  // namespace morbane::solver
