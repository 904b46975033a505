// The beam search for good solutions: layer by layer from the start, the most promising
// positions of each by their bound, until one lands in the ball around the goal.
#include <algorithm>

#include "solver/search.h"

namespace morbane::solver {

// The beam, one node.
void Search::Impl::BeamStep() {
  if (layers.empty()) {
    layers.push_back({BeamNode{start, 0}});
    layer_at = 0;
    candidates.clear();
    Cuts::At at;
    cuts.Measure(start, at);
    layer_counts.assign(1, cuts.CountsOf(at));
    // The positions of the pass's layers: a layer never goes back to one, so the beam cannot
    // circle among a few positions of low bound.
    if (beam_seen == nullptr)
      beam_seen = std::make_unique<Ball>(searched_slots / 2, false);
    else
      beam_seen->Clear();
    beam_seen->Insert(start, 0);
  }
  const std::size_t depth = layers.size() - 1;
  std::vector<BeamNode>& layer = layers.back();
  if (layer_at < layer.size()) {
    const BeamNode& node = layer[layer_at];
    const std::uint32_t parent = static_cast<std::uint32_t>(layer_at++);
    const Stones before = depth > 0 ? layers[depth - 1][node.parent].pos : ~node.pos;
    Cuts::At at;
    cuts.Restore(node.pos, layer_counts[parent], at);
    const int parity = Parity(node.pos) ^ 1;
    ForEachChildBound(node.pos, [&](Stones c, int cheap, int line) {
      if (c == before || beam_seen->Find(c) >= 0) return;
      const int d = BallFind(c, cheap);
      const std::uint64_t h =
          static_cast<std::uint64_t>(d >= 0 ? d : ChildEstimate(at, parity, cheap, line));
      candidates.push_back(
          Candidate{h << 56 | static_cast<std::uint64_t>(detail::Popcount(c ^ goal)) << 48 |
                        (detail::Mix(c ^ width) >> 16),
                    c, parent, line});
    });
    return;
  }
  // The layer is expanded. A candidate the ball holds finishes a solution; the shortest of
  // them is the pass's. Only those with a bound within the ball's reach can be in it.
  int shortest = -1;
  std::size_t through = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (static_cast<int>(candidates[i].rank >> 56) > radius + 1) continue;
    const int d = ball.Find(candidates[i].pos);
    if (d >= 0 && (shortest < 0 || d < shortest ||
                   (d == shortest && candidates[i].rank < candidates[through].rank))) {
      shortest = d;
      through = i;
    }
  }
  // Else the best candidates, each position once, make the next layer: a position reached
  // twice is twice among the best, so twice the width is chosen before the repeats go.
  if (shortest < 0) {
    auto by_rank = [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; };
    if (candidates.size() > 2 * width) {
      std::nth_element(candidates.begin(), candidates.begin() + 2 * width, candidates.end(),
                       by_rank);
      candidates.resize(2 * width);
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      return a.pos < b.pos || (a.pos == b.pos && a.rank < b.rank);
    });
    candidates.erase(
        std::unique(candidates.begin(), candidates.end(),
                    [](const Candidate& a, const Candidate& b) { return a.pos == b.pos; }),
        candidates.end());
    std::sort(candidates.begin(), candidates.end(), by_rank);
  }
  const int reach = static_cast<int>(depth) + 1;
  if (shortest >= 0) {
    std::vector<Stones> path{candidates[through].pos};
    std::uint32_t at = candidates[through].parent;
    for (std::size_t k = depth + 1; k-- > 0;) {
      path.push_back(layers[k][at].pos);
      at = layers[k][at].parent;
    }
    std::reverse(path.begin(), path.end());
    WalkDown(path.back(), path);
    Found(std::move(path));
    NextBeam();
    return;
  }
  if (candidates.empty() || (Length() >= 0 && reach + (radius + 1) >= Length()) || reach >= 250) {
    NextBeam();
    return;
  }
  std::vector<BeamNode> next;
  next_counts.clear();
  for (std::size_t i = 0; i < candidates.size() && next.size() < width; ++i) {
    const Candidate& c = candidates[i];
    next.push_back(BeamNode{c.pos, c.parent});
    if (beam_seen->Count() < beam_seen->Capacity()) beam_seen->Insert(c.pos, 0);
    // The regions' counts of the new position, from its parent's.
    Cuts::At from, to;
    cuts.Restore(layer[c.parent].pos, layer_counts[c.parent], from);
    cuts.After(from, c.line, to);
    next_counts.push_back(cuts.CountsOf(to));
  }
  layers.push_back(std::move(next));
  layer_counts.swap(next_counts);
  next_counts.clear();
  layer_at = 0;
  candidates.clear();
}

void Search::Impl::NextBeam() {
  layers.clear();
  candidates.clear();
  layer_counts.clear();
  width *= 8;
  if (width > std::min(kLastWidth, limits.beam_width)) {
    // Its last pass: what the layers held goes.
    beam_done = true;
    std::vector<Candidate>().swap(candidates);
    std::vector<Cuts::Counts>().swap(layer_counts);
    std::vector<Cuts::Counts>().swap(next_counts);
  }
}

}  // namespace morbane::solver
