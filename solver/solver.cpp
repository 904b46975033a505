// The search for the shortest solution, as the game sees it: a start, a goal and budgets of
// nodes. The work is in search.cpp, beam.cpp and proof.cpp; the bounds in bounds.h, regions.h
// and cuts.h; the board in geometry.h.
#include "solver/solver.h"

#include "solver/search.h"

namespace morbane::solver {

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
std::size_t Search::Bytes() const {
  return impl_->Bytes();
}
int Search::Estimate(Stones s) {
  Impl& m = *impl_;
  while (m.AddCuts(true) || m.sharing || m.cuts.Growing()) {
    while (m.cuts.Growing()) m.cuts.Grow();
    while (m.sharing) m.Share();
  }
  m.CutsReady();
  return m.Estimate(s, 0);
}

}  // namespace morbane::solver
