// The solver: positions as bitboards, the bound of the squares' four parity classes, a
// breadth-first ball of exact distances around the goal, a beam search for good solutions and
// IDA* for the proof, all driven one counted node at a time.
#include "solver/solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <deque>
#include <utility>

namespace morbane::solver {

namespace {

// ---- The board ------------------------------------------------------------------------------

// Every roll rolls along a line of three squares and changes exactly those three: the stone
// leaves one end, lands on the other, and the middle toggles. So a roll is the line's mask
// XORed in, legal whenever its two ends differ, and the same line undoes it. Lines are kept in
// four directions, each from its lower end, so that one shift finds every legal roll of a
// direction at once.
struct Direction {
  int dx = 0, dy = 0;
  int shift = 0;     // from the lower end to the upper end, in bits
  Stones line = 0;   // the line's mask at bit 0
  Stones valid = 0;  // lower ends whose line lies in the active square
};

struct Geometry {
  int size = 0;
  int margin = 0;
  Stones all = 0;
  std::array<Direction, 4> directions{};
  std::array<Stones, 4> classes{};  // the squares of each (column, row) parity
  int class_size = 0;
  std::array<std::uint8_t, 64> class_of{};  // the parity class of each square
};

int Bit(int size, int x, int y) {
  return y * size + x;
}

Geometry MakeGeometry(int size) {
  Geometry g;
  g.size = size;
  g.margin = (8 - size) / 2;
  g.all = size == 8 ? ~Stones{0} : (Stones{1} << (size * size)) - 1;
  const int steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
  for (int k = 0; k < 4; ++k) {
    Direction& d = g.directions[k];
    d.dx = steps[k][0];
    d.dy = steps[k][1];
    const int half = d.dy * size + d.dx;
    d.shift = 2 * half;
    d.line = Stones{1} | Stones{1} << half | Stones{1} << d.shift;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const int tx = x + 2 * d.dx, ty = y + 2 * d.dy;
        if (tx >= 0 && tx < size && ty < size) d.valid |= Stones{1} << Bit(size, x, y);
      }
    }
  }
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      g.classes[(x & 1) | (y & 1) << 1] |= Stones{1} << Bit(size, x, y);
      g.class_of[Bit(size, x, y)] = static_cast<std::uint8_t>((x & 1) | (y & 1) << 1);
    }
  g.class_size = (size / 2) * (size / 2);
  return g;
}

const Geometry& GeometryOf(int size) {
  static const Geometry g4 = MakeGeometry(4), g6 = MakeGeometry(6), g8 = MakeGeometry(8);
  return size == 4 ? g4 : size == 6 ? g6 : g8;
}

// Calls f with every position one roll away.
template <typename F>
void ForEachChild(const Geometry& g, Stones s, F&& f) {
  for (const Direction& d : g.directions) {
    Stones ends = (s ^ (s >> d.shift)) & d.valid;
    while (ends != 0) {
      const int i = std::countr_zero(ends);
      ends &= ends - 1;
      f(s ^ (d.line << i));
    }
  }
}

// The roll that leads from a to b, one roll apart: the line's ends are its lowest and highest
// bits, and the stone leaves the end that a holds.
Roll RollBetween(const Geometry& g, Stones a, Stones b) {
  const Stones changed = a ^ b;
  const int low = std::countr_zero(changed);
  const int high = 63 - std::countl_zero(changed);
  const int from = (a >> low & 1) != 0 ? low : high;
  const int to = from == low ? high : low;
  const int fx = from % g.size, fy = from / g.size, tx = to % g.size, ty = to / g.size;
  return Roll{fx + g.margin, fy + g.margin, (tx - fx) / 2, (ty - fy) / 2};
}

// ---- The bound -------------------------------------------------------------------------------

// The squares fall into four classes by the parity of their column and row. A roll's two ends
// lie in one class and its middle in another, so it changes the number of wrong squares (where
// the position differs from the goal) of one class by -2, 0 or +2 and of another by -1 or +1.
// The fewest such steps that bring all four counts to zero never exceed the true distance; they
// are found once per board size by a breadth-first search over the four counts.
class ClassBound {
 public:
  explicit ClassBound(int class_size)
      : side_(class_size + 1),
        table_(static_cast<std::size_t>(side_ * side_ * side_ * side_), 0xFF) {
    std::vector<int> queue{0};
    table_[0] = 0;
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const int at = queue[head];
      int n[4] = {at % side_, at / side_ % side_, at / (side_ * side_) % side_,
                  at / (side_ * side_ * side_)};
      for (int e = 0; e < 4; ++e) {
        for (int t = 1; t < 4; ++t) {
          const int m = e ^ t;
          for (int de : {-2, 0, 2}) {
            if (de == -2 && n[e] < 2) continue;
            if (de == 0 && (n[e] < 1 || n[e] > class_size - 1)) continue;
            if (de == 2 && n[e] > class_size - 2) continue;
            for (int dm : {-1, 1}) {
              if (n[m] + dm < 0 || n[m] + dm > class_size) continue;
              int next[4] = {n[0], n[1], n[2], n[3]};
              next[e] += de;
              next[m] += dm;
              const int i = Index(next[0], next[1], next[2], next[3]);
              if (table_[i] != 0xFF) continue;
              table_[i] = static_cast<std::uint8_t>(table_[at] + 1);
              queue.push_back(i);
            }
          }
        }
      }
    }
  }

  int Of(const Geometry& g, Stones wrong) const { return table_[IndexOf(g, wrong)]; }
  // The entry of a position's wrong squares.
  int IndexOf(const Geometry& g, Stones wrong) const {
    return Index(std::popcount(wrong & g.classes[0]), std::popcount(wrong & g.classes[1]),
                 std::popcount(wrong & g.classes[2]), std::popcount(wrong & g.classes[3]));
  }
  // The bound after a roll along the line from square low, `shift` bits long, from the entry of
  // the wrong squares before it: its ends change their class's count by two, one or none, its
  // middle its class's by one, with no count taken again.
  int AfterRoll(const Geometry& g, int at, Stones wrong, int low, int shift) const {
    const int half = shift / 2;
    const int wrong_ends = static_cast<int>((wrong >> low & 1) + (wrong >> (low + shift) & 1));
    const int wrong_middle = static_cast<int>(wrong >> (low + half) & 1);
    const int i = at + stride_[g.class_of[low]] * (2 - 2 * wrong_ends) +
                  stride_[g.class_of[low + half]] * (1 - 2 * wrong_middle);
    return table_[static_cast<std::size_t>(i)];
  }

 private:
  int Index(int a, int b, int c, int d) const { return ((d * side_ + c) * side_ + b) * side_ + a; }

  int side_;
  std::array<int, 4> stride_{1, side_, side_* side_, side_* side_* side_};
  std::vector<std::uint8_t> table_;
};

const ClassBound& BoundOf(int size) {
  // Built on first use only: the 8 x 8 table takes a few milliseconds.
  if (size == 4) {
    static const ClassBound b(4);
    return b;
  }
  if (size == 6) {
    static const ClassBound b(9);
    return b;
  }
  static const ClassBound b(16);
  return b;
}

// A region of the board (any set of squares): the fewest rolls that bring its squares to the
// goal's, knowing nothing of the squares outside it (a roll whose far end lies outside may always
// be made there). A roll with two of its squares in the region is paid for there; one with a
// single square inside is free. Of disjoint regions at most one holds two squares of any roll,
// so their counts add up to a bound. Built per goal by a breadth-first search over the region's
// patterns (free rolls go to the front of the queue), a slice at a time.
class Region {
 public:
  Region(const Geometry& g, Stones mask, Stones goal)
      : dist_(std::size_t{1} << std::popcount(Kept(g, mask)), kFar) {
    // Only the kept squares are the bits of a pattern, in the board's order: a square on a line
    // whose other squares lie outside can be set either way for nothing, so every pattern that
    // differs from another only there is as far from the goal. A pattern is gathered a byte of
    // the board at a time.
    const Stones kept = Kept(g, mask);
    int rank = 0;
    for (int byte = 0; byte < 8; ++byte) {
      const unsigned bits = static_cast<unsigned>(kept >> (8 * byte) & 0xFF);
      if (bits == 0) continue;
      Gather gather;
      gather.byte = byte;
      for (unsigned v = 0; v < 256; ++v) {
        std::uint32_t out = 0;
        int r = rank;
        for (int b = 0; b < 8; ++b) {
          if ((bits >> b & 1) == 0) continue;
          if (v >> b & 1) out |= std::uint32_t{1} << r;
          ++r;
        }
        gather.table[v] = out;
      }
      rank += std::popcount(bits);
      gathers_.push_back(gather);
    }
    for (const Direction& d : g.directions) {
      Stones lows = d.valid;
      while (lows != 0) {
        const int low = std::countr_zero(lows);
        lows &= lows - 1;
        const Stones line = d.line << low;
        const int in = std::popcount(line & mask);
        if (in == 0 || (line & kept) == 0) continue;
        Move m;
        m.toggle = Index(line);
        m.cost = in >= 2 ? 1 : 0;
        // The ends must differ when both are kept; a free end is set to suit.
        const Stones ends = Stones{1} << low | Stones{1} << (low + d.shift);
        if ((ends & kept) == ends) {
          m.low = std::countr_zero(Index(Stones{1} << low));
          m.high = std::countr_zero(Index(Stones{1} << (low + d.shift)));
        }
        moves_.push_back(m);
      }
    }
    // Lines that differ only in free squares are one move here.
    std::sort(moves_.begin(), moves_.end());
    moves_.erase(std::unique(moves_.begin(), moves_.end()), moves_.end());
    const std::uint32_t at = Index(goal);
    dist_[at] = 0;
    queue_.push_back(at);
  }

  bool Done() const { return queue_.empty(); }
  // Expands up to n patterns.
  void Grow(int n) {
    for (; n > 0 && !queue_.empty(); --n) {
      const std::uint32_t at = queue_.front();
      queue_.pop_front();
      for (const Move& m : moves_) {
        if (m.low >= 0 && (at >> m.low & 1) == (at >> m.high & 1)) continue;
        const std::uint32_t next = at ^ m.toggle;
        const int d = dist_[at] + m.cost;
        if (d >= dist_[next]) continue;
        dist_[next] = static_cast<std::uint8_t>(d);
        if (m.cost == 0)
          queue_.push_front(next);
        else
          queue_.push_back(next);
      }
    }
  }
  int Of(Stones s) const { return dist_[Index(s)]; }
  // A pattern's entry and its count. The entry of a position is the XOR of its squares' entries,
  // so a roll moves it by the entry of the roll's line.
  std::uint32_t Index(Stones s) const {
    std::uint32_t i = 0;
    for (const Gather& g : gathers_) i |= g.table[s >> (8 * g.byte) & 0xFF];
    return i;
  }
  int At(std::uint32_t index) const { return dist_[index]; }
  // The squares of mask that are not free: no line holds one of them alone in the region.
  static Stones Kept(const Geometry& g, Stones mask) {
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

 private:
  struct Move {
    std::uint32_t toggle = 0;
    int cost = 1;
    int low = -1,
        high = -1;  // the line's ends, when both are kept: a roll needs them to differ
    auto operator<=>(const Move&) const = default;
  };
  struct Gather {
    int byte = 0;
    std::array<std::uint32_t, 256> table{};
  };
  static constexpr std::uint8_t kFar = 0xFF;

  std::vector<std::uint8_t> dist_;
  std::vector<Gather> gathers_;
  std::vector<Move> moves_;
  std::deque<std::uint32_t> queue_;
};

// The ways a board is cut into disjoint regions; the bound is the greatest of their sums, the
// strongest cuts first (a search stops adding once the bound is high enough).
std::vector<std::vector<Stones>> CutsOf(const Geometry& g, int max_bits) {
  const int n = g.size;
  auto rect = [&](int x0, int y0, int w, int h) {
    Stones m = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) m |= Stones{1} << Bit(n, x, y);
    return m;
  };
  std::vector<std::vector<Stones>> cuts;
  if (n == 8) {
    // A square near the edge of a small region is free, so the regions that count keep the
    // board's middle: its centre, its top and bottom three rows, its sides, and its corners of
    // 5 x 5 squares with the rest in three.
    cuts = {{rect(1, 1, 6, 6)},
            {rect(0, 0, 8, 3), rect(0, 5, 8, 3)},
            {rect(0, 0, 3, 8), rect(5, 0, 3, 8)}};
    for (int k = 0; k < 4; ++k) {
      const int x = k & 1 ? 3 : 0, y = k & 2 ? 3 : 0;  // the 5 x 5 corner
      const int ox = x == 0 ? 5 : 0, oy = y == 0 ? 5 : 0;
      cuts.push_back({rect(x, y, 5, 5), rect(ox, y, 3, 5), rect(x, oy, 5, 3), rect(ox, oy, 3, 3)});
    }
    std::vector<Stones> quarters;
    for (int k = 0; k < 4; ++k) quarters.push_back(rect(4 * (k & 1), 4 * (k >> 1), 4, 4));
    cuts.push_back(quarters);
    cuts.push_back({g.classes[0], g.classes[1], g.classes[2], g.classes[3]});
  } else {
    // The halves, and the board cut two rows or columns from an edge (four rows kept of the six).
    const int h = n / 2;
    cuts = {{rect(0, 0, n, n - 2), rect(0, n - 2, n, 2)}, {rect(0, 0, n, 2), rect(0, 2, n, n - 2)},
            {rect(0, 0, n - 2, n), rect(n - 2, 0, 2, n)}, {rect(0, 0, 2, n), rect(2, 0, n - 2, n)},
            {rect(0, 0, n, h), rect(0, h, n, h)},         {rect(0, 0, h, n), rect(h, 0, h, n)}};
  }
  std::vector<std::vector<Stones>> kept;
  for (const auto& cut : cuts) {
    bool fits = true;
    for (Stones m : cut) fits = fits && std::popcount(Region::Kept(g, m)) <= max_bits;
    if (fits) kept.push_back(cut);
  }
  return kept;
}

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 31;
  x *= 0x7fb5d329728ea185ULL;
  x ^= x >> 27;
  x *= 0x81dadef4bc2dd44dULL;
  x ^= x >> 33;
  return x;
}

// ---- The ball around the goal ----------------------------------------------------------------

// Positions with their exact distance to the goal, for every distance up to `radius` and some of
// the next; open addressing, grown by a breadth-first search from the goal.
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
    if (direct_) return dist_[s] == kFree ? -1 : dist_[s];
    for (std::size_t i = Mix(s) & mask_;; i = (i + 1) & mask_) {
      if (dist_[i] == kFree) return -1;
      if (keys_[i] == s) return dist_[i];
    }
  }
  // Keeps s at distance d unless it is kept already; false when it was.
  bool Insert(Stones s, int d) {
    if (direct_) {
      if (dist_[s] != kFree) return false;
      dist_[s] = static_cast<std::uint8_t>(d);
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

 private:
  static constexpr std::uint8_t kFree = 0xFF;
  bool direct_ = false;
  std::vector<Stones> keys_;
  std::vector<std::uint8_t> dist_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

// ---- What the proof has searched -------------------------------------------------------------

struct Searched {
  Stones key = 0;
  std::uint32_t pass = 0;  // the IDA* pass that last reached it (0: none)
  std::uint8_t depth = 0;  // the least depth it was reached at in that pass
  std::uint8_t bound = 0;  // a proven bound of its distance to the goal
};

}  // namespace

// ---- Pure functions --------------------------------------------------------------------------

Stones StonesOf(const std::int8_t (&board)[9][9], int board_size) {
  const Geometry& g = GeometryOf(board_size);
  Stones s = 0;
  for (int y = 0; y < g.size; ++y)
    for (int x = 0; x < g.size; ++x)
      if (board[x + g.margin][y + g.margin] == 1) s |= Stones{1} << Bit(g.size, x, y);
  return s;
}

bool IsLegal(int board_size, Stones stones, const Roll& roll) {
  const Geometry& g = GeometryOf(board_size);
  if (roll.dx < -1 || roll.dx > 1 || roll.dy < -1 || roll.dy > 1) return false;
  if (roll.dx == 0 && roll.dy == 0) return false;
  const int x = roll.x - g.margin, y = roll.y - g.margin;
  const int tx = x + 2 * roll.dx, ty = y + 2 * roll.dy;
  auto inside = [&g](int a, int b) { return a >= 0 && a < g.size && b >= 0 && b < g.size; };
  if (!inside(x, y) || !inside(tx, ty)) return false;
  return (stones >> Bit(g.size, x, y) & 1) != 0 && (stones >> Bit(g.size, tx, ty) & 1) == 0;
}

Stones Apply(int board_size, Stones stones, const Roll& roll) {
  const Geometry& g = GeometryOf(board_size);
  const int x = roll.x - g.margin, y = roll.y - g.margin;
  return stones ^ Stones { 1 } << Bit(g.size, x, y) ^
         Stones { 1 } << Bit(g.size, x + roll.dx, y + roll.dy) ^
         Stones { 1 } << Bit(g.size, x + 2 * roll.dx, y + 2 * roll.dy);
}

std::vector<Roll> LegalRolls(int board_size, Stones stones) {
  const Geometry& g = GeometryOf(board_size);
  std::vector<Roll> rolls;
  ForEachChild(g, stones, [&](Stones child) { rolls.push_back(RollBetween(g, stones, child)); });
  return rolls;
}

int LowerBoundOf(int board_size, Stones stones, Stones goal) {
  return BoundOf(board_size).Of(GeometryOf(board_size), stones ^ goal);
}

// ---- The search ------------------------------------------------------------------------------

struct Search::Impl {
  Impl(int board_size, Stones start_stones, Stones goal_stones, const Limits& limits)
      : g(GeometryOf(board_size)),
        bound(BoundOf(board_size)),
        goal(goal_stones),
        // A 4 x 4 board has 65,536 positions: its ball is a table of them all, unless the
        // limits keep it smaller.
        ball(board_size == 4 ? std::min<std::size_t>(limits.near_goal, std::size_t{1} << 17)
                             : limits.near_goal,
             board_size == 4 && limits.near_goal >= (std::size_t{1} << 17)),
        searched_slots(limits.searched) {
    halves_after = limits.halves_after;
    ball.Insert(goal, 0);
    ring.push_back(goal);
    region_squares = limits.region_squares;
    Reset(start_stones);
  }

  const Geometry& g;
  const ClassBound& bound;
  const Stones goal;

  // The ball: complete up to `radius`; grown from `ring` (the positions at distance radius)
  // into `next_ring`, one position a node, until it is full or the whole graph is in it.
  Ball ball;
  int radius = 0;
  std::vector<Stones> ring, next_ring;
  std::size_t ring_at = 0;
  bool ball_done = false;
  bool ball_whole = false;  // the ball holds every position the goal can reach

  // The regions of the board's cuts, cut after cut: cut k is regions[cut_ends[k - 1]] up to
  // regions[cut_ends[k]]. Used once all are built.
  std::vector<Region> regions;
  std::vector<std::size_t> cut_ends;
  bool halves_done = false;
  std::uint64_t halves_after = 0;
  int region_squares = 0;
  bool regions_made = false;

  // What each line's roll does to the regions: the regions whose entry it moves, and by what.
  // Line k x 64 + i is direction k's line from square i; its regions are
  // touches[touch_first[line]] up to touches[touch_first[line + 1]].
  struct Touch {
    std::uint16_t region;
    std::uint16_t cut;
    std::uint32_t toggle;
  };
  std::vector<Touch> touches;
  std::array<std::uint16_t, 4 * 64 + 1> touch_first{};
  static constexpr std::size_t kMostRegions = 32, kMostCuts = 16;

  // The regions are made when first needed: most searches end before.
  void MakeRegions() {
    if (regions_made) return;
    regions_made = true;
    for (const std::vector<Stones>& cut : CutsOf(g, region_squares)) {
      if (regions.size() + cut.size() > kMostRegions || cut_ends.size() == kMostCuts) break;
      for (Stones mask : cut) regions.emplace_back(g, mask, goal);
      cut_ends.push_back(regions.size());
    }
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i < 64; ++i) {
        touch_first[k * 64 + i] = static_cast<std::uint16_t>(touches.size());
        if ((g.directions[k].valid >> i & 1) == 0) continue;
        const Stones line = g.directions[k].line << i;
        std::size_t r = 0;
        for (std::size_t cut = 0; cut < cut_ends.size(); ++cut) {
          for (; r < cut_ends[cut]; ++r) {
            const std::uint32_t toggle = regions[r].Index(line);
            if (toggle != 0)
              touches.push_back(
                  Touch{static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(cut), toggle});
          }
        }
      }
    }
    touch_first[4 * 64] = static_cast<std::uint16_t>(touches.size());
  }

  // The regions' entries and counts at one position, and its cuts' sums, so that the bound of
  // each position one roll away costs only the regions its line touches.
  struct RegionsAt {
    std::array<std::uint32_t, kMostRegions> index;
    std::array<std::uint8_t, kMostRegions> count;
    std::array<int, kMostCuts> sum;
  };
  void Measure(Stones s, RegionsAt& at) const {
    std::size_t r = 0;
    for (std::size_t cut = 0; cut < cut_ends.size(); ++cut) {
      int sum = 0;
      for (; r < cut_ends[cut]; ++r) {
        at.index[r] = regions[r].Index(s);
        at.count[r] = static_cast<std::uint8_t>(regions[r].At(at.index[r]));
        sum += at.count[r];
      }
      at.sum[cut] = sum;
    }
  }
  // The greatest cut sum after the roll along `line`.
  int CutsAfter(const RegionsAt& at, int line) const {
    std::array<int, kMostCuts> sum = at.sum;
    for (int t = touch_first[line]; t < touch_first[line + 1]; ++t) {
      const Touch& touch = touches[t];
      sum[touch.cut] +=
          regions[touch.region].At(at.index[touch.region] ^ touch.toggle) - at.count[touch.region];
    }
    int most = 0;
    for (std::size_t cut = 0; cut < cut_ends.size(); ++cut) most = std::max(most, sum[cut]);
    return most;
  }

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
  std::size_t layer_at = 0;
  struct Candidate {
    std::uint64_t rank;
    Stones pos;
    std::uint32_t parent;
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
  };
  struct Child {
    int h;
    Stones pos;
  };
  static constexpr int kLongest = 250;
  int threshold = 0;
  std::uint32_t pass = 0;
  std::vector<Frame> stack;
  std::vector<std::vector<Child>> children;
  std::size_t searched_slots = 0;  // allocated when the proof first needs them
  std::vector<Searched> searched_;
  std::size_t searched_mask = 0;

  void Reset(Stones s) {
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

  bool Finished() const { return proven || unsolvable; }

  // The distance's parity: every roll changes the number of stones by one.
  int Parity(Stones s) const { return std::popcount(s ^ goal) & 1; }

  // The least distance of s that the ball and the bounds allow, or its exact distance when the
  // ball holds it. The costlier bounds are skipped once the bound reaches `enough`.
  int Bound(Stones s, int enough = 255) const {
    const int d = ball.Find(s);
    if (d >= 0) return d;
    return Estimate(s, std::max(radius + 1, 0), enough);
  }

  // The bound of s outside the ball: at least `least`, the class bound, and each built cut's sum.
  int Estimate(Stones s, int least, int enough = 255) const {
    return Estimate(s, bound.Of(g, s ^ goal), least, enough);
  }
  // The same, with the class bound of s known.
  int Estimate(Stones s, int class_bound, int least, int enough) const {
    const int parity = Parity(s);
    auto even_up = [parity](int b) { return b + ((b & 1) != parity); };
    int b = std::max(even_up(least), class_bound);
    if (!halves_done) return b;
    std::size_t at = 0;
    for (std::size_t end : cut_ends) {
      if (b >= enough) break;
      int sum = 0;
      for (; at < end; ++at) sum += regions[at].Of(s);
      b = std::max(b, even_up(sum));
    }
    return b;
  }

  // Calls f(child, its class bound) for every position one roll away, each bound found from
  // the counts of s without counting again.
  template <typename F>
  void ForEachChildBound(Stones s, F&& f) const {
    const Stones wrong = s ^ goal;
    const int at = bound.IndexOf(g, wrong);
    for (int k = 0; k < 4; ++k) {
      const Direction& d = g.directions[k];
      Stones ends = (s ^ (s >> d.shift)) & d.valid;
      while (ends != 0) {
        const int i = std::countr_zero(ends);
        ends &= ends - 1;
        f(s ^ (d.line << i), bound.AfterRoll(g, at, wrong, i, d.shift), k * 64 + i);
      }
    }
  }

  // The bound of a child of the position that `at` measured, outside the ball: its class
  // bound, the ball's reach and the cuts' sums after its line's roll.
  int ChildEstimate(const RegionsAt* at, int parity, int class_bound, int line) const {
    auto even_up = [parity](int b) { return b + ((b & 1) != parity); };
    int b = std::max(even_up(std::max(radius + 1, 0)), class_bound);
    if (at != nullptr) b = std::max(b, even_up(CutsAfter(*at, line)));
    return b;
  }

  // The exact distance of s from the ball, or -1 when it is not there; s's class bound tells
  // when it cannot be (everything the ball holds is at most radius + 1 away).
  int BallFind(Stones s, int class_bound) const {
    return class_bound <= radius + 1 ? ball.Find(s) : -1;
  }

  // The path from s, which the ball holds, down to the goal.
  void WalkDown(Stones s, std::vector<Stones>& path) const {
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
  void Found(std::vector<Stones> path) {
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
      best_rolls.push_back(RollBetween(g, best[i - 1], best[i]));
    if (Length() <= lower) proven = true;
  }

  int Length() const { return best.empty() ? -1 : static_cast<int>(best.size()) - 1; }

  // After the ball grew: the start may be in it now.
  void CheckBall() {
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
    if (threshold < lower) threshold = lower;
    if (Length() >= 0 && Length() <= lower) proven = true;
  }

  // -- the ball, one node --
  void GrowBall() {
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

  // -- the beam, one node --
  void BeamStep() {
    if (layers.empty()) {
      layers.push_back({BeamNode{start, 0}});
      layer_at = 0;
      candidates.clear();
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
      RegionsAt at;
      if (halves_done) Measure(node.pos, at);
      const int parity = Parity(node.pos) ^ 1;
      ForEachChildBound(node.pos, [&](Stones c, int class_bound, int line) {
        if (c == before || beam_seen->Find(c) >= 0) return;
        const int d = BallFind(c, class_bound);
        const std::uint64_t h = static_cast<std::uint64_t>(
            d >= 0 ? d : ChildEstimate(halves_done ? &at : nullptr, parity, class_bound, line));
        candidates.push_back(
            Candidate{h << 56 | static_cast<std::uint64_t>(std::popcount(c ^ goal)) << 48 |
                          (Mix(c ^ width) >> 16),
                      c, parent});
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
    for (std::size_t i = 0; i < candidates.size() && next.size() < width; ++i) {
      next.push_back(BeamNode{candidates[i].pos, candidates[i].parent});
      if (beam_seen->Count() < beam_seen->Capacity()) beam_seen->Insert(candidates[i].pos, 0);
    }
    layers.push_back(std::move(next));
    layer_at = 0;
    candidates.clear();
  }

  void NextBeam() {
    layers.clear();
    candidates.clear();
    width *= 8;
    if (width > kLastWidth) beam_done = true;
  }

  // -- the proof, one node --
  // The table holds a position in one of two neighbouring slots.
  const Searched* Find(Stones s) const {
    const std::size_t i = Mix(s) & searched_mask;
    if (searched_[i].key == s) return &searched_[i];
    if (searched_[i ^ 1].key == s) return &searched_[i ^ 1];
    return nullptr;
  }
  Searched* Find(Stones s) {
    return const_cast<Searched*>(static_cast<const Impl&>(*this).Find(s));
  }
  // The slot for s: its own, or else the one of the two that an earlier pass last reached, or
  // else the one reached deeper (the less work it stands for).
  Searched& Slot(Stones s) {
    if (Searched* e = Find(s)) return *e;
    const std::size_t i = Mix(s) & searched_mask;
    Searched& a = searched_[i];
    Searched& b = searched_[i ^ 1];
    Searched& victim = a.pass != b.pass ? (a.pass < b.pass ? a : b) : (a.depth >= b.depth ? a : b);
    victim = Searched{s, 0, 0, 0};
    return victim;
  }

  // Fills children[depth] with the children of s worth searching under the threshold; false
  // when one of them finishes a solution within it, which is then the shortest.
  bool Expand(Stones s, int depth, Stones parent) {
    if (children.size() <= static_cast<std::size_t>(depth)) children.resize(depth + 1);
    std::vector<Child>& out = children[depth];
    out.clear();
    bool solved = false;
    Stones through = 0;
    const int enough = threshold - depth;  // a child this far off is not searched
    RegionsAt at;
    if (halves_done) Measure(s, at);
    const int parity = Parity(s) ^ 1;
    ForEachChildBound(s, [&](Stones c, int class_bound, int line) {
      // The cheap bound first: most children end here, without a look at any table.
      if (solved || class_bound >= enough || c == parent) return;
      const int d = BallFind(c, class_bound);
      if (d >= 0) {
        if (depth + 1 + d <= threshold) {
          solved = true;
          through = c;
        }
        return;
      }
      int h = ChildEstimate(halves_done ? &at : nullptr, parity, class_bound, line);
      if (h >= enough) return;
      if (const Searched* e = Find(c); e != nullptr && e->pass != 0) h = std::max<int>(h, e->bound);
      if (depth + 1 + h <= threshold) out.push_back(Child{h, c});
    });
    if (solved) {
      std::vector<Stones> path;
      for (const Frame& f : stack) path.push_back(f.pos);
      path.push_back(through);
      WalkDown(through, path);
      Found(std::move(path));
      lower = Length();
      proven = true;
      return false;
    }
    std::sort(out.begin(), out.end(), [](const Child& a, const Child& b) {
      return a.h < b.h || (a.h == b.h && a.pos < b.pos);
    });
    return true;
  }

  void Enter(Stones s, int depth) {
    Searched& e = Slot(s);
    e.pass = pass;
    e.depth = static_cast<std::uint8_t>(depth);
    stack.push_back(Frame{s, depth, 0});
  }

  void ProofStep() {
    if (searched_.empty()) {
      std::size_t n = 1024;
      while (n < searched_slots) n <<= 1;
      searched_.assign(n, Searched{});
      searched_mask = n - 1;
    }
    if (stack.empty()) {
      if (Length() >= 0 && threshold >= Length()) {
        proven = true;
        return;
      }
      // No stage comes near: a position this far away is in no part of the graph the game makes.
      if (threshold > kLongest) {
        unsolvable = true;
        return;
      }
      ++pass;
      Enter(start, 0);
      if (!Expand(start, 0, ~start)) return;
      return;
    }
    Frame& top = stack.back();
    std::vector<Child>& list = children[top.depth];
    while (top.next < list.size()) {
      const Child c = list[top.next++];
      if (const Searched* e = Find(c.pos)) {
        if (e->pass == pass && e->depth <= top.depth + 1) continue;
        if (top.depth + 1 + e->bound > threshold) continue;
      }
      const Stones parent = top.pos;
      const int depth = top.depth + 1;
      Enter(c.pos, depth);
      Expand(c.pos, depth, parent);
      return;
    }
    // Every child failed: the distance from here exceeds what was left of the threshold.
    const int learned = threshold - top.depth + 2;
    if (Searched* e = Find(top.pos); e != nullptr && e->bound < learned)
      e->bound = static_cast<std::uint8_t>(std::min(learned, 255));
    stack.pop_back();
    if (stack.empty()) {
      // The whole pass failed: no solution within the threshold.
      threshold += 2;
      lower = std::max(lower, threshold);
      if (Length() >= 0 && Length() <= lower) proven = true;
    }
  }

  void Work() {
    ++nodes;
    if (!ball_done) {
      GrowBall();
      return;
    }
    // The halves are built only once the proof has not ended soon.
    if (!halves_done && proof_nodes >= halves_after) {
      // About the work of one node of the search, a slice.
      if (!regions_made) {
        MakeRegions();
        return;
      }
      for (Region& r : regions) {
        if (r.Done()) continue;
        r.Grow(64);
        return;
      }
      halves_done = true;
      CheckBall();
      return;
    }
    if (!beam_done && 3 * beam_nodes <= proof_nodes) {
      ++beam_nodes;
      BeamStep();
      return;
    }
    ++proof_nodes;
    ProofStep();
  }
};

Search::Search(int board_size, Stones start, Stones goal, const Limits& limits)
    : impl_(std::make_unique<Impl>(board_size, start, goal, limits)) {}

Search::~Search() = default;

void Search::Restart(Stones start) {
  impl_->Reset(start);
}

void Search::Offer(const std::vector<Roll>& rolls) {
  Impl& m = *impl_;
  if (m.Finished()) return;
  std::vector<Stones> path{m.start};
  for (const Roll& r : rolls) {
    if (!IsLegal(m.g.size, path.back(), r)) return;
    path.push_back(Apply(m.g.size, path.back(), r));
  }
  if (path.back() != m.goal) return;
  m.Found(std::move(path));
}

bool Search::Step(std::uint64_t nodes) {
  Impl& m = *impl_;
  for (std::uint64_t n = 0; n < nodes && !m.Finished(); ++n) m.Work();
  return m.Finished();
}

bool Search::Done() const {
  return impl_->Finished();
}
bool Search::Proven() const {
  return impl_->proven;
}
bool Search::Unsolvable() const {
  return impl_->unsolvable;
}
int Search::Best() const {
  return impl_->Length();
}
int Search::LowerBound() const {
  return impl_->proven ? impl_->Length() : impl_->lower;
}
const std::vector<Roll>& Search::BestSolution() const {
  return impl_->best_rolls;
}
std::optional<Roll> Search::NextRoll() const {
  if (impl_->best_rolls.empty()) return std::nullopt;
  return impl_->best_rolls.front();
}
std::uint64_t Search::Nodes() const {
  return impl_->nodes;
}
int Search::Estimate(Stones s) {
  Impl& m = *impl_;
  if (!m.halves_done) {
    m.MakeRegions();
    for (Region& r : m.regions)
      while (!r.Done()) r.Grow(1 << 16);
    m.halves_done = true;
    m.CheckBall();
  }
  return m.Estimate(s, 0);
}

}  // namespace morbane::solver
