// The search's state: the ball around the goal, the bounds, a beam search for good solutions
// and IDA* for the proof, all driven one counted node at a time (search.cpp, beam.cpp,
// proof.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "solver/ball.h"
#include "solver/bounds.h"
#include "solver/cuts.h"
#include "solver/geometry.h"
#include "solver/solver.h"

namespace morbane::solver {

namespace detail {

// What the proof has searched.
struct Searched {
  Stones key = 0;
  std::uint32_t pass = 0;  // the IDA* pass that last reached it (0: none)
  std::uint8_t depth = 0;  // the least depth it was reached at in that pass
  std::uint8_t bound = 0;  // a proven bound of its distance to the goal
};

}  // namespace detail

struct Search::Impl {
  using Geometry = detail::Geometry;
  using Ball = detail::Ball;
  using Cuts = detail::Cuts;

  Impl(int board_size, Stones start_stones, Stones goal_stones, const Limits& limits);

  const Geometry& g;
  const detail::ClassBound& bound;
  const Stones goal;
  const Limits limits;

  // The ball: complete up to `radius`; grown from `ring` (the positions at distance radius)
  // into `next_ring`, one position a node, until it is full or the whole graph is in it.
  Ball ball;
  int radius = 0;
  std::vector<Stones> ring, next_ring;
  std::size_t ring_at = 0;
  bool ball_done = false;
  bool ball_whole = false;  // the ball holds every position the goal can reach

  // The cuts of the board into regions, added when first needed (most searches end before):
  // the small regions' own tables, the shared tables, then the halves' own tables; the weaker
  // cuts are left out once stronger ones are built.
  Cuts cuts;
  int tiers = 0;  // the sets of cuts added: the small regions, the shared tables, the halves
  std::size_t small_cuts = 0, shared_end = 0;  // the cuts of the first set, of the first two
  bool sharing = false;                        // working towards the shared tables
  std::size_t shared_slices = 0;
  // A node of the tables' building: a few slices of their breadth-first search (about 50
  // microseconds), so that it weighs about as much as one of the proof's heavier nodes.
  static constexpr int kSlicesANode = 16;
  std::size_t ready_cuts = 0;  // the cuts whose regions were built when last looked

  // The run from one start.
  Stones start = 0;
  std::vector<Stones> best;  // positions from start to goal, both included; empty: none
  std::vector<Roll> best_rolls;
  int lower = 0;
  bool proven = false;
  bool unsolvable = false;
  std::uint64_t nodes = 0, beam_nodes = 0, proof_nodes = 0;

  // The beam search: layer by layer, the `width` most promising positions of each.
  struct BeamNode {
    Stones pos;
    std::uint32_t parent;
  };
  std::size_t width = 0;
  bool beam_done = false;
  std::vector<std::vector<BeamNode>> layers;
  std::vector<Cuts::Counts> layer_counts, next_counts;  // the last layer's regions, the next's
  std::size_t layer_at = 0;
  struct Candidate {
    std::uint64_t rank;
    Stones pos;
    std::uint32_t parent;
    int line;
  };
  std::vector<Candidate> candidates;
  std::unique_ptr<Ball> beam_seen;  // allocated when the beam first runs
  static constexpr std::size_t kFirstWidth = 8, kLastWidth = 1 << 14;

  // The proof: IDA* with a threshold that grows by two (every distance has the parity of the
  // number of wrong squares), one position expanded a node.
  struct Frame {
    Stones pos;
    int depth;
    std::size_t next;
    Cuts::At at;  // the regions' counts at pos
  };
  struct Child {
    int h;
    int line;
    Stones pos;
  };
  static constexpr int kLongest = 250;
  int threshold = 0;
  std::uint32_t pass = 0;
  std::vector<Frame> stack;
  std::vector<std::vector<Child>> children;
  std::size_t searched_slots = 0;  // allocated when the proof first needs them
  std::vector<detail::Searched> searched_;
  std::size_t searched_mask = 0;

  // search.cpp: the run, the bounds, the solutions, the ball and the work of a node.
  void Reset(Stones s);
  bool Finished() const { return proven || unsolvable; }
  // The distance's parity: every roll changes the number of stones by one.
  int Parity(Stones s) const { return detail::Popcount(s ^ goal) & 1; }
  // The least distance of s that the ball and the bounds allow, or its exact distance when the
  // ball holds it.
  int Bound(Stones s) const;
  // The bound of s outside the ball: at least `least`, and every bound built.
  int Estimate(Stones s, int least) const;
  // The bound of a child of the position that `at` measured, outside the ball: its cheap bound
  // (known), the ball's reach and the cuts' sums after its line's roll (the first that reaches
  // `enough`).
  int ChildEstimate(const Cuts::At& at, int parity, int cheap, int line, int enough = 255) const {
    auto even_up = [parity](int b) { return b + ((b & 1) != parity); };
    int b = std::max(even_up(std::max(radius + 1, 0)), cheap);
    if (at.cuts > 0) b = std::max(b, even_up(cuts.MostAfter(at, line, enough)));
    return b;
  }
  // The exact distance of s from the ball, or -1 when it is not there; a bound of s tells when
  // it cannot be (everything the ball holds is at most radius + 1 away).
  int BallFind(Stones s, int bound_of_s) const {
    return bound_of_s <= radius + 1 ? ball.Find(s) : -1;
  }
  // Calls f(child, its cheap bound, its line) for every position one roll away, each child's
  // tally found from that of s without counting again; the bound is left lower where it
  // reaches `enough`.
  template <typename F>
  void ForEachChildBound(Stones s, F&& f, int enough = 255) const {
    const detail::Tally tally = detail::TallyOf(g, s, goal);
    const int parity = Parity(s) ^ 1;
    for (int k = 0; k < 4; ++k) {
      const detail::Direction& d = g.directions[k];
      Stones ends = (s ^ (s >> d.shift)) & d.valid;
      while (ends != 0) {
        const int i = std::countr_zero(ends);
        ends &= ends - 1;
        const Stones c = s ^ (d.line << i);
        detail::Tally t = tally;
        detail::Toggle(g, s, goal, i, t);
        detail::Toggle(g, s, goal, i + d.shift / 2, t);
        detail::Toggle(g, s, goal, i + d.shift, t);
        f(c, detail::CheapBound(g, bound, t, c ^ goal, parity, enough), k * 64 + i);
      }
    }
  }
  void WalkDown(Stones s, std::vector<Stones>& path) const;
  void Found(std::vector<Stones> path);
  int Length() const { return best.empty() ? -1 : static_cast<int>(best.size()) - 1; }
  void CheckBall();
  void GrowBall();
  // Adds the next set of cuts when their time has come, or `now`; true when it did.
  bool AddCuts(bool now);
  void Share();
  // After more cuts became ready: the positions measured before are measured again.
  void CutsReady();
  void Work();
  std::size_t Bytes() const;

  // beam.cpp
  void BeamStep();
  void NextBeam();

  // proof.cpp
  const detail::Searched* Find(Stones s) const;
  detail::Searched* Find(Stones s) {
    return const_cast<detail::Searched*>(static_cast<const Impl&>(*this).Find(s));
  }
  detail::Searched& Slot(Stones s);
  bool Expand(Frame& frame, Stones parent);
  void Enter(Stones s, int depth, const Cuts::At* from, int line);
  void ProofStep();
};

}  // namespace morbane::solver
