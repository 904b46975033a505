// The solver against the game's own roll and against exhaustive breadth-first search: the whole
// 4 x 4 graph, every position of it towards several goals, and short stages of the larger boards.
#include "solver/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "puzzle/board.h"
#include "puzzle/roll.h"
#include "puzzle/stage.h"
#include "tests/roll_rule.h"
#include "tests/solver_stages.h"

namespace morbane {
namespace {

using solver::Roll;
using solver::Search;
using solver::Stones;

// ---- The oracle's board, packed as the solver's header names the bits ----

struct Board {
  std::int8_t b[9][9] = {};
};

Board Unpack(int size, Stones s) {
  const int margin = (8 - size) / 2;
  Board board;
  for (int x = 0; x <= 7; ++x)
    for (int y = 0; y <= 7; ++y) board.b[x][y] = oracle::Active(margin, x, y) ? 0 : 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (s >> (y * size + x) & 1) board.b[x + margin][y + margin] = 1;
  return board;
}

Stones Pack(int size, const Board& board) {
  const int margin = (8 - size) / 2;
  Stones s = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (board.b[x + margin][y + margin] == 1) s |= Stones{1} << (y * size + x);
  return s;
}

// Every position one roll away, by the oracle's rule.
std::vector<Stones> Neighbours(int size, Stones s) {
  const int margin = (8 - size) / 2;
  const Board board = Unpack(size, s);
  std::vector<Stones> out;
  for (int x = 0; x <= 7; ++x)
    for (int y = 0; y <= 7; ++y)
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
          if (!oracle::Legal(board.b, margin, x, y, dx, dy)) continue;
          Board next = board;
          oracle::Roll(next.b, x, y, dx, dy);
          out.push_back(Pack(size, next));
        }
  return out;
}

// The whole 4 x 4 graph, built once by the oracle: the neighbours of position s are
// edges[first[s]] to edges[first[s + 1] - 1].
struct Graph {
  std::vector<int> first;
  std::vector<std::uint16_t> edges;
};

const Graph& Graph4() {
  static const Graph graph = [] {
    Graph g;
    for (Stones s = 0; s < (1 << 16); ++s) {
      g.first.push_back(static_cast<int>(g.edges.size()));
      for (Stones n : Neighbours(4, s)) g.edges.push_back(static_cast<std::uint16_t>(n));
    }
    g.first.push_back(static_cast<int>(g.edges.size()));
    return g;
  }();
  return graph;
}

bool Stuck4(Stones s) {
  return Graph4().first[s] == Graph4().first[s + 1];
}

// Distances from one position over the whole 4 x 4 graph; -1 where it cannot reach.
std::vector<int> Distances4(Stones from) {
  const Graph& graph = Graph4();
  std::vector<int> dist(1 << 16, -1);
  std::vector<std::uint16_t> queue{static_cast<std::uint16_t>(from)};
  queue.reserve(1 << 16);
  dist[from] = 0;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const int at = queue[head];
    for (int e = graph.first[at]; e < graph.first[at + 1]; ++e) {
      const std::uint16_t n = graph.edges[e];
      if (dist[n] >= 0) continue;
      dist[n] = dist[at] + 1;
      queue.push_back(n);
    }
  }
  return dist;
}

int Eccentricity(const std::vector<int>& dist) {
  return *std::max_element(dist.begin(), dist.end());
}

// A solution must be a run of legal rolls from start that ends on the goal.
void ExpectSolves(int size, Stones start, Stones goal, const std::vector<Roll>& rolls) {
  const int margin = (8 - size) / 2;
  Board board = Unpack(size, start);
  for (const Roll& r : rolls) {
    ASSERT_TRUE(oracle::Legal(board.b, margin, r.x, r.y, r.dx, r.dy))
        << r.x << "," << r.y << " " << r.dx << "," << r.dy;
    oracle::Roll(board.b, r.x, r.y, r.dx, r.dy);
  }
  EXPECT_EQ(Pack(size, board), goal);
}

// ---- The board ----

// The solver's roll is the game's RollStone, on random positions of every size, and its legal
// rolls are exactly the oracle's.
TEST(Solver, RollsAsTheGameRolls) {
  std::mt19937_64 random(7);
  for (int size : {4, 6, 8}) {
    SCOPED_TRACE(size);
    for (int trial = 0; trial < 300; ++trial) {
      const Stones all = size == 8 ? ~Stones{0} : (Stones{1} << (size * size)) - 1;
      const Stones s = trial % 2 ? (random() & all) : (random() & random() & all);
      const Board board = Unpack(size, s);
      const int margin = (8 - size) / 2;
      std::vector<Stones> want = Neighbours(size, s);
      std::vector<Stones> got;
      for (const Roll& r : solver::LegalRolls(size, s)) {
        EXPECT_TRUE(solver::IsLegal(size, s, r));
        G = GameState{};
        G.BoardSize = size;
        G.Margin = margin;
        std::copy(&board.b[0][0], &board.b[0][0] + 81, &G.Board[0][0]);
        G.CursorX = r.x;
        G.CursorY = r.y;
        G.DirX = r.dx;
        G.DirY = r.dy;
        G.DrawFlag = 0;
        RollStone();
        EXPECT_EQ(solver::StonesOf(G.Board, size), solver::Apply(size, s, r));
        got.push_back(solver::Apply(size, s, r));
      }
      std::sort(want.begin(), want.end());
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, want);
      // Every roll the oracle refuses, the solver refuses too.
      for (int x = 0; x <= 7; ++x)
        for (int y = 0; y <= 7; ++y)
          for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
              EXPECT_EQ(solver::IsLegal(size, s, Roll{x, y, dx, dy}),
                        oracle::Legal(board.b, margin, x, y, dx, dy));
    }
  }
}

// ---- The whole 4 x 4 graph ----

// 65,536 positions: those where no stone can roll stand alone; every other one reaches every
// other, and the graph is bipartite by the parity of the number of stones (a roll changes it by
// exactly one), so the distance between two positions is even exactly when their numbers of
// stones have the same parity. A stage's start lies an even number of rolls (2 x difficulty
// squared) from its goal, so every stage's distance is even.
TEST(Solver, TheWhole4x4Graph) {
  int stuck = 0;
  for (Stones s = 0; s < (1 << 16); ++s) stuck += Stuck4(s);
  EXPECT_EQ(stuck, 16);
  const Stones some = 0x6996;
  const std::vector<int> from_some = Distances4(some);
  int reached = 0;
  for (Stones s = 0; s < (1 << 16); ++s) {
    if (from_some[s] < 0) continue;
    ++reached;
    EXPECT_EQ(from_some[s] % 2, std::abs(std::popcount(s) - std::popcount(some)) % 2);
  }
  EXPECT_EQ(reached, 65520);

  // The diameter without a search from every position: with the distances from a few centres,
  // two positions are at most min over the centres of (their distances to it summed) apart.
  // Only positions in a pair whose bound exceeds 14 need their own search; the board's eight
  // symmetries and the exchange of stones and empty squares (both keep every roll a roll) give
  // one search for all the positions of an orbit.
  const std::vector<Stones> centres{0x6996, 0x9669, 0x9009, 0x6FF6};
  std::vector<std::vector<int>> from;
  for (Stones c : centres) from.push_back(Distances4(c));
  auto key = [&](Stones s) {
    std::vector<int> k;
    for (const auto& d : from) k.push_back(d[s]);
    return k;
  };
  std::map<std::vector<int>, std::vector<Stones>> classes;
  for (Stones s = 0; s < (1 << 16); ++s)
    if (!Stuck4(s)) classes[key(s)].push_back(s);
  auto bound = [](const std::vector<int>& a, const std::vector<int>& b) {
    int m = 99;
    for (std::size_t i = 0; i < a.size(); ++i) m = std::min(m, a[i] + b[i]);
    return m;
  };
  auto image = [](Stones s, int k) {
    Stones r = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        if ((s >> (y * 4 + x) & 1) == 0) continue;
        int a = k & 1 ? 3 - x : x, b = k & 2 ? 3 - y : y;
        if (k & 4) std::swap(a, b);
        r |= Stones{1} << (b * 4 + a);
      }
    return k & 8 ? r ^ 0xFFFF : r;
  };
  std::map<Stones, int> eccentricity;  // by the least image of each orbit
  int diameter = 0;
  std::vector<std::vector<int>> searched;
  for (;;) {
    const std::vector<Stones>* pick = nullptr;
    for (const auto& [a, in_a] : classes) {
      for (const auto& [b, in_b] : classes) {
        if (bound(a, b) <= 14) continue;
        if (std::find(searched.begin(), searched.end(), a) != searched.end()) continue;
        if (std::find(searched.begin(), searched.end(), b) != searched.end()) continue;
        pick = in_a.size() <= in_b.size() ? &in_a : &in_b;
        searched.push_back(in_a.size() <= in_b.size() ? a : b);
        break;
      }
      if (pick != nullptr) break;
    }
    if (pick == nullptr) break;
    for (Stones s : *pick) {
      Stones least = s;
      for (int k = 1; k < 16; ++k) least = std::min(least, image(s, k));
      auto [at, fresh] = eccentricity.try_emplace(least, 0);
      if (fresh) at->second = Eccentricity(Distances4(s));
      diameter = std::max(diameter, at->second);
    }
  }
  for (const auto& d : from) diameter = std::max(diameter, Eccentricity(d));
  EXPECT_EQ(diameter, 14);
}

// From every position of the 4 x 4 board towards several goals (stage goals, a lone stone, a
// goal where no stone can roll), the solver proves exactly the breadth-first distance at once,
// and its solution is a shortest one.
TEST(Solver, Every4x4PositionAgreesWithBreadthFirstSearch) {
  std::vector<Stones> goals{GameStage(4, 1, 1).goal, GameStage(4, 2024, 1).goal,
                            GameStage(4, 15976, 5).goal, Stones{1} << 5, Stones{0}};
  for (Stones goal : goals) {
    SCOPED_TRACE(goal);
    const std::vector<int> dist = Distances4(goal);
    Search search(4, goal, goal);
    for (Stones s = 0; s < (1 << 16); ++s) {
      search.Restart(s);
      search.Step(1 << 20);
      ASSERT_TRUE(search.Done());
      if (dist[s] < 0) {
        EXPECT_TRUE(search.Unsolvable()) << s;
        EXPECT_EQ(search.Best(), -1);
        continue;
      }
      ASSERT_TRUE(search.Proven()) << s;
      ASSERT_EQ(search.Best(), dist[s]) << s;
      EXPECT_EQ(search.LowerBound(), dist[s]);
      if (s % 61 == 0) ExpectSolves(4, s, goal, search.BestSolution());
      if (dist[s] > 0) {
        const Stones next = solver::Apply(4, s, *search.NextRoll());
        ASSERT_EQ(dist[next], dist[s] - 1) << s;
      } else {
        EXPECT_FALSE(search.NextRoll());
      }
    }
  }
}

// The bound never exceeds the true distance and is 0 only on the goal.
TEST(Solver, TheBoundIsAdmissibleOnEvery4x4Position) {
  for (Stones goal : {GameStage(4, 983, 3).goal, Stones{0xFFFF}, Stones{0x0001}}) {
    const std::vector<int> dist = Distances4(goal);
    for (Stones s = 0; s < (1 << 16); ++s) {
      if (dist[s] < 0) continue;
      const int bound = solver::LowerBoundOf(4, s, goal);
      ASSERT_LE(bound, dist[s]) << s;
      EXPECT_EQ(bound == 0, s == goal) << s;
      EXPECT_EQ(bound % 2, dist[s] % 2) << s;
    }
  }
}

// The bound of the board's regions, built at once: on every 4 x 4 position towards several goals
// it never exceeds the breadth-first distance, has its parity, and is 0 only on the goal.
TEST(Solver, TheRegionBoundIsAdmissibleOnEvery4x4Position) {
  solver::Limits limits;
  limits.near_goal = 64;
  int above_classes = 0;
  for (Stones goal : {GameStage(4, 983, 3).goal, GameStage(4, 2024, 1).goal, Stones{0x0660},
                      Stones{0xFFFF}, Stones{0x0001}}) {
    SCOPED_TRACE(goal);
    const std::vector<int> dist = Distances4(goal);
    Search search(4, goal, goal, limits);
    for (Stones s = 0; s < (1 << 16); ++s) {
      if (dist[s] < 0) continue;
      const int bound = search.Estimate(s);
      ASSERT_LE(bound, dist[s]) << s;
      ASSERT_EQ(bound == 0, s == goal) << s;
      ASSERT_EQ(bound % 2, dist[s] % 2) << s;
      ASSERT_GE(bound, solver::LowerBoundOf(4, s, goal)) << s;
      above_classes += bound > solver::LowerBoundOf(4, s, goal);
    }
  }
  // The regions see more than the counts of the parity classes on some positions.
  EXPECT_GT(above_classes, 0);
}

// Exact distances to the goal of every position within `radius` rolls of it, by breadth-first
// search with the oracle's rule.
std::unordered_map<Stones, int> BallOf(int size, Stones goal, int radius) {
  std::unordered_map<Stones, int> ball{{goal, 0}};
  std::vector<Stones> ring{goal};
  for (int d = 1; d <= radius; ++d) {
    std::vector<Stones> next;
    for (Stones s : ring)
      for (Stones n : Neighbours(size, s))
        if (ball.emplace(n, d).second) next.push_back(n);
    ring = std::move(next);
  }
  return ball;
}

// The exact distance from s to the goal when it is at most `reach` more than the ball's radius:
// the least of (rolls to a position in the ball + its distance) over every position within
// `reach` rolls of s; -1 when none within reach lies in the ball.
int DistanceThrough(int size, Stones s, const std::unordered_map<Stones, int>& ball, int reach) {
  std::unordered_map<Stones, int> seen{{s, 0}};
  std::vector<Stones> ring{s};
  int best = -1;
  auto meet = [&](Stones p, int d) {
    const auto at = ball.find(p);
    if (at != ball.end() && (best < 0 || d + at->second < best)) best = d + at->second;
  };
  meet(s, 0);
  for (int d = 1; d <= reach; ++d) {
    std::vector<Stones> next;
    for (Stones p : ring)
      for (Stones n : Neighbours(size, p))
        if (seen.emplace(n, d).second) {
          next.push_back(n);
          meet(n, d);
        }
    ring = std::move(next);
  }
  return best;
}

// On the larger boards, the region bound against exact distances: every position within a few
// rolls of stage goals, and positions farther off on random walks, whose distance is found
// through that ball.
TEST(Solver, TheRegionBoundIsAdmissibleOnSampledLargerBoards) {
  struct Case {
    int size, number, difficulty, radius, reach;
  };
  const Case cases[] = {{6, 983, 3, 3, 2}, {6, 2024, 5, 3, 2}, {8, 1, 3, 2, 2}};
  std::mt19937_64 random(23);
  int above_classes = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.size) + "-" + std::to_string(k.number));
    const Stones goal = GameStage(k.size, k.number, k.difficulty).goal;
    const auto ball = BallOf(k.size, goal, k.radius);
    Search search(k.size, goal, goal);
    int checked = 0;
    for (const auto& [s, d] : ball) {
      const int bound = search.Estimate(s);
      ASSERT_LE(bound, d) << s;
      ASSERT_EQ(bound % 2, d % 2) << s;
    }
    for (int walk = 0; walk < 60; ++walk) {
      Stones s = goal;
      const int length = 3 + walk % 8;
      for (int r = 0; r < length; ++r) {
        const std::vector<Roll> rolls = solver::LegalRolls(k.size, s);
        s = solver::Apply(k.size, s, rolls[random() % rolls.size()]);
      }
      const int d = DistanceThrough(k.size, s, ball, k.reach);
      if (d < 0) continue;
      ++checked;
      const int bound = search.Estimate(s);
      ASSERT_LE(bound, d) << s;
      ASSERT_EQ(bound % 2, d % 2) << s;
      above_classes += bound > solver::LowerBoundOf(k.size, s, goal);
    }
    EXPECT_GT(checked, 20);
  }
  EXPECT_GT(above_classes, 0);
}

// With room for only a few positions around the goal the proof is IDA*'s own; it must still find
// exactly the breadth-first distance, and its bound before it ends must never pass it.
TEST(Solver, TheProofAloneAgreesWithBreadthFirstSearch) {
  const Stones goal = GameStage(4, 1991, 2).goal;
  const std::vector<int> dist = Distances4(goal);
  solver::Limits small;
  small.near_goal = 64;
  small.searched = 4096;
  for (Stones s = 0; s < (1 << 16); s += 37) {
    if (dist[s] < 0) continue;
    Search search(4, s, goal, small);
    while (!search.Step(50)) {
      ASSERT_LE(search.LowerBound(), dist[s]) << s;
      if (search.Best() >= 0) {
        ASSERT_GE(search.Best(), dist[s]) << s;
      }
    }
    ASSERT_TRUE(search.Proven()) << s;
    ASSERT_EQ(search.Best(), dist[s]) << s;
    ExpectSolves(4, s, goal, search.BestSolution());
  }
}

// ---- The larger boards ----

// The shortest distance between two positions by a breadth-first search from both ends with the
// oracle's rule, up to `reach` rolls from each; -1 when they do not meet.
int MeetInTheMiddle(int size, Stones a, Stones b, int reach) {
  if (a == b) return 0;
  std::unordered_map<Stones, int> from_a{{a, 0}}, from_b{{b, 0}};
  std::vector<Stones> ring_a{a}, ring_b{b};
  int best = -1;
  for (int depth = 1; depth <= reach; ++depth) {
    for (auto* side : {&ring_a, &ring_b}) {
      auto& mine = side == &ring_a ? from_a : from_b;
      const auto& other = side == &ring_a ? from_b : from_a;
      std::vector<Stones> next;
      for (Stones s : *side)
        for (Stones n : Neighbours(size, s)) {
          if (mine.count(n)) continue;
          mine[n] = depth;
          next.push_back(n);
          const auto meet = other.find(n);
          if (meet != other.end() && (best < 0 || depth + meet->second < best))
            best = depth + meet->second;
        }
      *side = std::move(next);
      if (best >= 0) return best;
    }
  }
  return best;
}

// Stages of difficulty 1 and 2 on the larger boards: the proven length is the one found by
// exhaustive search from both ends, and the solution plays.
TEST(Solver, ShortStagesOfTheLargerBoardsAgreeWithExhaustiveSearch) {
  struct Case {
    int size, number, difficulty;
  };
  const Case cases[] = {{6, 1, 1},     {6, 1, 2}, {6, 983, 1}, {6, 983, 2},  {6, 2024, 2},
                        {6, 31000, 2}, {8, 1, 1}, {8, 983, 2}, {8, 2024, 1}, {8, 2024, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.size) + "-" + std::to_string(k.number) + "-" +
                 std::to_string(k.difficulty));
    const StageCase c = GameStage(k.size, k.number, k.difficulty);
    Search search(k.size, c.start, c.goal);
    search.Offer(c.replay);
    search.Step(2000000);
    ASSERT_TRUE(search.Proven());
    EXPECT_EQ(search.Best(), MeetInTheMiddle(k.size, c.start, c.goal, 4));
    ExpectSolves(k.size, c.start, c.goal, search.BestSolution());
  }
}

// On 6 x 6 the proof also uses the bound of the board's halves; with it built at once and little
// room around the goal, positions a few random rolls from stage goals still get exactly the
// distance that exhaustive search finds, and no bound before the end passes it.
TEST(Solver, TheHalvesOfA6x6BoardKeepTheProofExact) {
  std::mt19937_64 random(11);
  solver::Limits limits;
  limits.near_goal = 256;
  limits.halves_after = 0;
  for (int number : {1, 983, 2024}) {
    const Stones goal = GameStage(6, number, 1).goal;
    for (int walk = 0; walk < 6; ++walk) {
      Stones s = goal;
      for (int k = 0; k < 4 + walk % 3; ++k) {
        const std::vector<Roll> rolls = solver::LegalRolls(6, s);
        s = solver::Apply(6, s, rolls[random() % rolls.size()]);
      }
      SCOPED_TRACE(std::to_string(number) + ": " + std::to_string(s));
      const int want = MeetInTheMiddle(6, s, goal, 3);
      Search search(6, s, goal, limits);
      while (!search.Step(500)) ASSERT_LE(search.LowerBound(), want);
      ASSERT_TRUE(search.Proven());
      EXPECT_EQ(search.Best(), want);
      ExpectSolves(6, s, goal, search.BestSolution());
    }
  }
}

// The same budgets give the same results however they are sliced, and what is known before the
// end is honest: a solution no longer than the replay and a bound no higher than it.
TEST(Solver, WorkInSlicesIsTheWorkInOne) {
  for (int size : {6, 8}) {
    const StageCase c = GameStage(size, 983, 4);
    Search whole(size, c.start, c.goal), sliced(size, c.start, c.goal);
    whole.Offer(c.replay);
    sliced.Offer(c.replay);
    whole.Step(30000);
    for (int i = 0; i < 300; ++i) sliced.Step(100);
    EXPECT_EQ(whole.Nodes(), sliced.Nodes());
    EXPECT_EQ(whole.Best(), sliced.Best());
    EXPECT_EQ(whole.LowerBound(), sliced.LowerBound());
    EXPECT_EQ(whole.BestSolution(), sliced.BestSolution());
    ASSERT_GE(whole.Best(), 0);
    EXPECT_LE(whole.Best(), static_cast<int>(c.replay.size()));
    EXPECT_LE(whole.LowerBound(), whole.Best());
    ExpectSolves(size, c.start, c.goal, whole.BestSolution());
  }
}

// An offer that is no solution is refused; a solution is taken, its loops cut out.
TEST(Solver, OffersAreChecked) {
  const StageCase c = GameStage(6, 983, 3);
  Search search(6, c.start, c.goal);
  std::vector<Roll> wrong = c.replay;
  wrong.pop_back();
  search.Offer(wrong);
  EXPECT_EQ(search.Best(), -1);
  // A roll and its undo, then the replay: the loop goes.
  const Roll first = solver::LegalRolls(6, c.start).front();
  std::vector<Roll> looped{
      first, Roll{first.x + 2 * first.dx, first.y + 2 * first.dy, -first.dx, -first.dy}};
  looped.insert(looped.end(), c.replay.begin(), c.replay.end());
  search.Offer(looped);
  ASSERT_GE(search.Best(), 0);
  EXPECT_LE(search.Best(), static_cast<int>(c.replay.size()));
  ExpectSolves(6, c.start, c.goal, search.BestSolution());
}

// A start equal to the goal is solved with no roll; a start where no stone can roll is not.
TEST(Solver, TheEnds) {
  Search same(8, 0x00FF00, 0x00FF00);
  EXPECT_TRUE(same.Done());
  EXPECT_EQ(same.Best(), 0);
  EXPECT_FALSE(same.NextRoll());
  Search stuck(6, 0, 0x7);
  EXPECT_TRUE(stuck.Step(10));
  EXPECT_TRUE(stuck.Unsolvable());
  EXPECT_EQ(stuck.Best(), -1);
}

}  // namespace
}  // namespace morbane
