// The proof: IDA* from the start, its threshold raised by two a pass, with a table of what it has
// searched and the bounds it learned there.
#include <algorithm>

#include "solver/search.h"

namespace morbane::solver {

using detail::Searched;

// The table holds a position in one of two neighbouring slots.
const Searched* Search::Impl::Find(Stones s) const {
  const std::size_t i = detail::Mix(s) & searched_mask;
  if (searched_[i].key == s) return &searched_[i];
  if (searched_[i ^ 1].key == s) return &searched_[i ^ 1];
  return nullptr;
}

// The slot for s: its own, or else the one of the two that an earlier pass last reached, or else
// the one reached deeper (the less work it stands for).
Searched& Search::Impl::Slot(Stones s) {
  if (Searched* e = Find(s)) return *e;
  const std::size_t i = detail::Mix(s) & searched_mask;
  Searched& a = searched_[i];
  Searched& b = searched_[i ^ 1];
  Searched& victim = a.pass != b.pass ? (a.pass < b.pass ? a : b) : (a.depth >= b.depth ? a : b);
  victim = Searched{s, 0, 0, 0};
  return victim;
}

// Fills children[depth] with the children of the frame's position worth searching under the
// threshold; false when one of them finishes a solution within it, which is then the shortest.
bool Search::Impl::Expand(Frame& frame, Stones parent) {
  const Stones s = frame.pos;
  const int depth = frame.depth;
  if (children.size() <= static_cast<std::size_t>(depth)) children.resize(depth + 1);
  std::vector<Child>& out = children[depth];
  out.clear();
  bool solved = false;
  Stones through = 0;
  const int enough = threshold - depth;  // a child this far off is not searched
  const int parity = Parity(s) ^ 1;
  ForEachChildBound(
      s,
      [&](Stones c, int cheap, int line) {
        // The cheap bound first: most children end here, without a look at any table.
        if (solved || cheap >= enough || c == parent) return;
        const int d = BallFind(c, cheap);
        if (d >= 0) {
          if (depth + 1 + d <= threshold) {
            solved = true;
            through = c;
          }
          return;
        }
        int h = ChildEstimate(frame.at, parity, cheap, line, enough);
        if (h >= enough) return;
        if (const Searched* e = Find(c); e != nullptr && e->pass != 0)
          h = std::max<int>(h, e->bound);
        if (depth + 1 + h <= threshold) out.push_back(Child{h, line, c});
      },
      enough);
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

// Goes to s at depth, one roll along `line` from the position `from` measured (none: the start).
void Search::Impl::Enter(Stones s, int depth, const Cuts::At* from, int line) {
  Searched& e = Slot(s);
  e.pass = pass;
  e.depth = static_cast<std::uint8_t>(depth);
  Frame frame{s, depth, 0, {}};
  if (from != nullptr)
    cuts.After(*from, line, frame.at);
  else
    cuts.Measure(s, frame.at);
  stack.push_back(frame);
}

// The proof, one node.
void Search::Impl::ProofStep() {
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
    threshold = std::max(threshold, lower);
    ++pass;
    Enter(start, 0, nullptr, 0);
    Expand(stack.back(), ~start);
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
    Enter(c.pos, top.depth + 1, &top.at, c.line);
    Expand(stack.back(), parent);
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

}  // namespace morbane::solver
