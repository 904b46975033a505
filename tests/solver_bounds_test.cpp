// The solver's bounds one by one against exact distances: every 4 x 4 position by breadth-first
// search with the oracle's rule (and the check itself shown to catch a bound raised on purpose),
// the positions of proven solutions on the larger boards, the regions' tables against a plain
// breadth-first search, and the shared tables against tables of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "puzzle/board.h"
#include "puzzle/stage.h"
#include "solver/bounds.h"
#include "solver/cuts.h"
#include "solver/regions.h"
#include "solver/solver.h"
#include "solver/table.h"
#include "tests/roll_rule.h"
#include "tests/solver_stages.h"

namespace morbane {
namespace {

using solver::Roll;
using solver::Search;
using solver::Stones;
namespace detail = solver::detail;

// ---- Exact distances ----

// Every position one roll away, by the oracle's rule on the solver's bits.
std::vector<Stones> Neighbours(int size, Stones s) {
  const int margin = (8 - size) / 2;
  int b[9][9] = {};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) b[x + margin][y + margin] = (s >> (y * size + x) & 1) ? 1 : 0;
  for (int x = 0; x <= 7; ++x)
    for (int y = 0; y <= 7; ++y)
      if (!oracle::Active(margin, x, y)) b[x][y] = 2;
  std::vector<Stones> out;
  for (int x = margin; x < margin + size; ++x)
    for (int y = margin; y < margin + size; ++y)
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
          if (!oracle::Legal(b, margin, x, y, dx, dy)) continue;
          const int mx = x + dx - margin, my = y + dy - margin;
          const int tx = x + 2 * dx - margin, ty = y + 2 * dy - margin;
          out.push_back(s ^ Stones{1} << ((y - margin) * size + (x - margin)) ^
                        Stones{1} << (my * size + mx) ^ Stones{1} << (ty * size + tx));
        }
  return out;
}

// The distance of every 4 x 4 position to the goal; -1 where the goal cannot be reached.
std::vector<int> Distances4(Stones goal) {
  std::vector<int> dist(1 << 16, -1);
  std::vector<Stones> queue{goal};
  dist[goal] = 0;
  for (std::size_t head = 0; head < queue.size(); ++head)
    for (Stones n : Neighbours(4, queue[head]))
      if (dist[n] < 0) {
        dist[n] = dist[queue[head]] + 1;
        queue.push_back(n);
      }
  return dist;
}

// ---- The check of a bound ----

using BoundFn = std::function<int(Stones)>;

// The first 4 x 4 position from which the bound passes the distance to the goal, or differs
// from it in parity where `parity` is asked; none when the bound is admissible everywhere.
std::optional<Stones> Inadmissible4x4(const std::vector<int>& dist, const BoundFn& bound,
                                      bool parity) {
  for (Stones s = 0; s < (1 << 16); ++s) {
    if (dist[s] < 0) continue;
    const int b = bound(s);
    if (b > dist[s] || (parity && b % 2 != dist[s] % 2)) return s;
  }
  return std::nullopt;
}

// The bounds of a 4 x 4 goal, each a function of the position, and whether it keeps the
// distance's parity.
struct NamedBound {
  std::string name;
  BoundFn bound;
  bool parity;
};

std::vector<NamedBound> BoundsOf4x4(Stones goal) {
  const detail::Geometry* g = &detail::GeometryOf(4);
  const detail::ClassBound* classes = &detail::ClassBoundOf(4);
  std::vector<NamedBound> bounds = {
      {"classes", [=](Stones s) { return classes->Of(detail::TallyOf(*g, s, goal)); }, true},
      {"stones", [=](Stones s) { return detail::StoneBound(detail::TallyOf(*g, s, goal)); }, false},
      {"count", [=](Stones s) { return detail::CountBound(*g, s ^ goal); }, false},
      {"cheap",
       [=](Stones s) {
         return detail::CheapBound(*g, *classes, detail::TallyOf(*g, s, goal), s ^ goal,
                                   detail::Popcount(s ^ goal) & 1);
       },
       true},
      {"LowerBoundOf", [goal](Stones s) { return solver::LowerBoundOf(4, s, goal); }, true}};
  // Every region of every cut, on its own, with the rule of the ends and without.
  for (const detail::Cut& cut : detail::CutsOf(*g, 24, false)) {
    for (Stones mask : cut) {
      for (bool relaxed : {false, true}) {
        auto table = std::make_shared<detail::Table>(*g, mask, relaxed ? 0 : goal, relaxed);
        while (!table->Done()) table->Grow();
        bounds.push_back({std::string(relaxed ? "relaxed " : "region ") + std::to_string(mask),
                          [table, relaxed, goal](Stones s) {
                            return table->Exact(table->PatternOf(relaxed ? s ^ goal : s));
                          },
                          false});
      }
    }
  }
  return bounds;
}

const std::vector<Stones>& Goals4x4() {
  static const std::vector<Stones> goals{GameStage(4, 983, 3).goal, GameStage(4, 2024, 1).goal,
                                         Stones{0x0660}, Stones{0xFFFF}, Stones{0x0001}};
  return goals;
}

// Each bound the solver takes the greatest of, alone, never passes the distance of any 4 x 4
// position towards several goals; the ones that claim the distance's parity have it.
TEST(SolverBounds, EachBoundIsAdmissibleOnEvery4x4Position) {
  for (Stones goal : Goals4x4()) {
    const std::vector<int> dist = Distances4(goal);
    for (const NamedBound& b : BoundsOf4x4(goal)) {
      const std::optional<Stones> at = Inadmissible4x4(dist, b.bound, b.parity);
      EXPECT_FALSE(at.has_value())
          << b.name << " towards " << goal << " at " << at.value_or(0) << ": "
          << b.bound(at.value_or(0)) << " against " << dist[at.value_or(0)];
    }
  }
}

// The check above fails a bound raised on purpose: by one everywhere (the parity breaks), by
// two everywhere, and by two only where the stones' bound is already four or more.
TEST(SolverBounds, TheCheckCatchesABoundRaisedOnPurpose) {
  const Stones goal = Goals4x4().front();
  const std::vector<int> dist = Distances4(goal);
  const BoundFn real = [goal](Stones s) { return solver::LowerBoundOf(4, s, goal); };
  ASSERT_FALSE(Inadmissible4x4(dist, real, true));
  const detail::Geometry& g = detail::GeometryOf(4);
  const std::vector<std::pair<std::string, BoundFn>> raised = {
      {"+1", [&](Stones s) { return real(s) + 1; }},
      {"+2", [&](Stones s) { return real(s) + 2; }},
      {"+2 far off", [&](Stones s) {
         return real(s) + (detail::StoneBound(detail::TallyOf(g, s, goal)) >= 4 ? 2 : 0);
       }}};
  for (const auto& [name, bound] : raised) {
    const std::optional<Stones> at = Inadmissible4x4(dist, bound, true);
    ASSERT_TRUE(at.has_value()) << name;
    EXPECT_TRUE(bound(*at) > dist[*at] || bound(*at) % 2 != dist[*at] % 2) << name;
  }
  // The real bound is the distance itself on some positions away from the goal: raising it by
  // two anywhere there is caught.
  int tight = 0;
  for (Stones s = 0; s < (1 << 16); ++s) tight += dist[s] > 0 && real(s) == dist[s];
  EXPECT_GT(tight, 1000);
}

// ---- The larger boards ----

// The positions of a proven solution lie at exactly the distance left along it; every bound of
// the search (with all its tables built) holds there, on 6 x 6 and 8 x 8 stages.
TEST(SolverBounds, BoundsHoldAlongProvenSolutions) {
  struct Case {
    int size, number, difficulty;
  };
  const Case cases[] = {{6, 983, 3}, {6, 2024, 4}, {6, 31000, 5}, {6, 7, 5},
                        {8, 983, 2}, {8, 1, 3},    {8, 5462, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.size) + "-" + std::to_string(k.number) + "-" +
                 std::to_string(k.difficulty));
    const StageCase c = GameStage(k.size, k.number, k.difficulty);
    Search proof(k.size, c.start, c.goal);
    proof.Offer(c.replay);
    proof.Step(3'000'000);
    ASSERT_TRUE(proof.Proven());
    Search bounds(k.size, c.goal, c.goal);  // only its tables are asked
    Stones s = c.start;
    int left = proof.Best();
    const std::vector<Roll> rolls = proof.BestSolution();
    for (std::size_t i = 0;; ++i) {
      ASSERT_LE(bounds.Estimate(s), left) << i;
      ASSERT_EQ(bounds.Estimate(s) % 2, left % 2) << i;
      ASSERT_LE(solver::LowerBoundOf(k.size, s, c.goal), left) << i;
      if (i == rolls.size()) break;
      s = solver::Apply(k.size, s, rolls[i]);
      --left;
    }
    EXPECT_EQ(s, c.goal);
  }
}

// A region's table, against a plain breadth-first search over the region's patterns written
// out here: a move toggles the kept squares of a line holding one, and when both of the line's
// ends are kept (and the rule holds) they must differ. Large enough for the search's word-wide
// levels, with the rule and without.
TEST(SolverBounds, TablesCountAsAPlainBreadthFirstSearch) {
  const detail::Geometry& g = detail::GeometryOf(6);
  const Stones goal = GameStage(6, 983, 3).goal;
  Stones mask = 0;
  for (int i = 0; i < 24; ++i) mask |= Stones{1} << i;  // the top four rows
  for (bool relaxed : {false, true}) {
    SCOPED_TRACE(relaxed);
    detail::Table table(g, mask, relaxed ? 0 : goal, relaxed);
    while (!table.Done()) table.Grow();
    const Stones kept = detail::Table::Kept(g, mask);
    ASSERT_EQ(std::popcount(kept), 18);
    struct Move {
      std::uint32_t toggle;
      int a, b;
    };
    std::vector<Move> moves;
    for (const detail::Direction& d : g.directions)
      for (int low = 0; low < 36; ++low) {
        if ((d.valid >> low & 1) == 0) continue;
        const Stones line = d.line << low;
        if ((line & kept) == 0) continue;
        const bool ends = (kept >> low & 1) && (kept >> (low + d.shift) & 1);
        moves.push_back(Move{table.PatternOf(line), ends && !relaxed ? table.Ranks()[low] : -1,
                             ends && !relaxed ? table.Ranks()[low + d.shift] : -1});
      }
    std::vector<int> dist(std::size_t{1} << 18, -1);
    const std::uint32_t from = relaxed ? 0 : table.PatternOf(goal);
    std::vector<std::uint32_t> queue{from};
    dist[from] = 0;
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const std::uint32_t p = queue[head];
      for (const Move& m : moves) {
        if (m.a >= 0 && ((p >> m.a) & 1) == ((p >> m.b) & 1)) continue;
        if (dist[p ^ m.toggle] < 0) {
          dist[p ^ m.toggle] = dist[p] + 1;
          queue.push_back(p ^ m.toggle);
        }
      }
    }
    int far = 0;
    for (std::uint32_t p = 0; p < dist.size(); ++p) {
      ASSERT_EQ(table.Code(p), dist[p] < 0 ? 3 : dist[p] % 3) << p;
      if (p % 7 == 0) {
        ASSERT_EQ(table.Exact(p), dist[p] < 0 ? detail::Table::kFar : dist[p]) << p;
      }
      far = std::max(far, dist[p]);
    }
    EXPECT_GE(far, 6);
  }
}

// The regions' counts carried from a position to the next along random walks are the counts
// measured there from nothing, for every table of a 6 x 6 and an 8 x 8 search.
TEST(SolverBounds, CountsCarriedAlongARollAreCountsMeasured) {
  std::mt19937_64 random(5);
  for (int size : {6, 8}) {
    SCOPED_TRACE(size);
    const detail::Geometry& g = detail::GeometryOf(size);
    const Stones goal = GameStage(size, 2024, 4).goal;
    detail::Cuts cuts(g, goal);
    cuts.Add(detail::CutsOf(g, 18, false));
    cuts.Add(detail::CutsOf(g, 24, true));
    while (cuts.Growing()) cuts.Grow();
    ASSERT_GT(cuts.ReadyCuts(), 0u);
    for (int walk = 0; walk < 20; ++walk) {
      Stones s = goal;
      detail::Cuts::At at;
      cuts.Measure(s, at);
      for (int step = 0; step < 30; ++step) {
        std::vector<int> lines;  // the lines of the legal rolls
        for (int k = 0; k < 4; ++k) {
          const detail::Direction& d = g.directions[k];
          for (Stones ends = (s ^ (s >> d.shift)) & d.valid; ends != 0; ends &= ends - 1)
            lines.push_back(k * 64 + std::countr_zero(ends));
        }
        const int line = lines[random() % lines.size()];
        detail::Cuts::At next, measured;
        const int most = cuts.MostAfter(at, line);
        cuts.After(at, line, next);
        s ^= g.LineMask(line);
        cuts.Measure(s, measured);
        ASSERT_EQ(cuts.Most(next), most);
        ASSERT_EQ(cuts.Most(measured), most);
        for (int r = 0; r < measured.regions; ++r) ASSERT_EQ(next.count[r], measured.count[r]);
        at = next;
      }
    }
  }
}

// The shared table of an 8 x 8 board, seen as each of the four halves, counts as a table built
// for that half without the rule of the ends; and never more than the half's own table with it.
TEST(SolverBounds, TheSharedTableSeesEachHalfAsItsOwnTableWould) {
  const detail::Geometry& g = detail::GeometryOf(8);
  while (!detail::GrowShared(8)) {
  }
  const StageCase c = GameStage(8, 1, 4);
  std::vector<std::vector<detail::Region>> shared = detail::SharedCuts(g, c.goal);
  const std::vector<detail::Cut> halves = detail::CutsOf(g, 24, true);
  ASSERT_EQ(shared.size(), 2u);
  ASSERT_EQ(halves.size(), 2u);
  std::mt19937_64 random(3);
  for (std::size_t cut = 0; cut < 2; ++cut) {
    for (std::size_t k = 0; k < 2; ++k) {
      SCOPED_TRACE(std::to_string(cut) + "/" + std::to_string(k));
      detail::Table relaxed(g, halves[cut][k], 0, true), own(g, halves[cut][k], c.goal, false);
      while (!relaxed.Done()) relaxed.Grow();
      while (!own.Done()) own.Grow();
      const detail::Region& view = shared[cut][k];
      int below = 0;
      for (int trial = 0; trial < 2000; ++trial) {
        Stones s = c.goal;
        for (int r = 0; r < 1 + trial % 40; ++r) {
          const std::vector<Roll> rolls = solver::LegalRolls(8, s);
          s = solver::Apply(8, s, rolls[random() % rolls.size()]);
        }
        const int seen = view.Exact(view.Index(s));
        ASSERT_EQ(seen, relaxed.Exact(relaxed.PatternOf(s ^ c.goal))) << s;
        const int with_rule = own.Exact(own.PatternOf(s));
        ASSERT_LE(seen, with_rule) << s;
        below += seen < with_rule;
      }
      EXPECT_GT(below, 0);
    }
  }
}

// The same budgets give the same search whether the shared table was built before or the
// search builds it, in one step or in slices.
TEST(SolverBounds, TheSharedTableBuiltBeforeOrNotGivesTheSameSearch) {
  const StageCase c = GameStage(8, 5734, 4);
  solver::Limits limits;
  limits.halves_after = 0;
  limits.shared_after = 0;
  limits.large_after = 150000;
  // What the search knows every 10,000 nodes, and its solution at the end.
  auto run = [&](bool drop, std::uint64_t slice) {
    if (drop) detail::DropShared();
    Search search(8, c.start, c.goal, limits);
    search.Offer(c.replay);
    std::vector<std::pair<int, int>> known;
    for (std::uint64_t done = 0; done < 400000;) {
      const std::uint64_t step = std::min(slice, 10000 - done % 10000);
      search.Step(step);
      done += step;
      if (done % 10000 == 0) known.emplace_back(search.LowerBound(), search.Best());
    }
    return std::tuple{search.Nodes(), known, search.BestSolution()};
  };
  const auto built_here = run(true, 400000);
  EXPECT_EQ(run(false, 400000), built_here);
  EXPECT_EQ(run(true, 997), built_here);
  EXPECT_EQ(run(false, 3000), built_here);
  // The search gets somewhere in that time: its bound rises.
  const auto& known = std::get<1>(built_here);
  EXPECT_GT(known.back().first, known.front().first);
}

}  // namespace
}  // namespace morbane
