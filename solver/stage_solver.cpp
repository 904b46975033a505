// The solver of the stage in play as the host runs it.
#include "solver/stage_solver.h"

#include <algorithm>
#include <utility>

namespace morbane {
namespace {

// A search whose start is `position` is asked for an answer at once: a little work, where it
// has nothing at all yet.
constexpr std::uint64_t kFirstAnswerNodes = 2000;
// The par at the run's end is worked on for at most this many nodes more.
constexpr std::uint64_t kFinalParNodes = 20'000;

}  // namespace

StageSolver::Settings StageSolver::Synchronous() {
  Settings settings;
  settings.answer_nodes = 20'000;
  return settings;
}

StageSolver::Settings StageSolver::Background(bool small) {
  Settings settings;
  if (small) settings.limits = solver::Limits::Small();
  return settings;
}

StageSolver::StageSolver(Settings settings) : settings_(settings) {}
StageSolver::~StageSolver() = default;

void StageSolver::Forget() {
  size_ = 0;
  start_ = goal_ = now_ = 0;
  followed_ = false;
  ended_ = false;
  replay_.clear();
  back_to_start_.clear();
  par_search_.reset();
  par_.reset();
  par_path_.clear();
  par_rolls_.clear();
  par_done_ = false;
  par_nodes_ = 0;
  here_search_.reset();
  here_at_ = 0;
  here_nodes_ = 0;
  turn_ = false;
}

void StageSolver::Follow(const PlayReport& report) {
  // Only a stage in play is followed; its end stops the work, and a new run's dialog forgets it.
  if (report.board_size == 0 || !report.started) {
    if (followed_ && report.mode == PlayMode::kDialog) Forget();
    return;
  }
  const solver::Stones start = solver::StonesOf(report.start, report.board_size);
  const solver::Stones goal = solver::StonesOf(report.goal, report.board_size);
  if (!followed_ || report.board_size != size_ || start != start_ || goal != goal_) {
    Forget();
    followed_ = true;
    size_ = report.board_size;
    start_ = start;
    goal_ = goal;
    replay_ = report.solution;
  }
  if (report.ending != PlayEnding::kNone) {
    ended_ = true;
    return;
  }
  now_ = solver::StonesOf(report.board, report.board_size);
  back_to_start_ = report.back_to_start;
}

void StageSolver::MakeParSearch() {
  if (par_search_ || par_done_) return;
  par_search_ = std::make_unique<solver::Search>(size_, start_, goal_, settings_.limits);
  par_search_->Offer(replay_);
}

std::optional<int> StageSolver::OnParPath(solver::Stones position) const {
  const auto at = std::find(par_path_.begin(), par_path_.end(), position);
  if (at == par_path_.end()) return std::nullopt;
  return static_cast<int>(at - par_path_.begin());
}

std::optional<ParOfStage> StageSolver::Par() {
  if (!followed_) return std::nullopt;
  if (settings_.answer_nodes > 0) StepPar(settings_.answer_nodes);
  return par_;
}

bool StageSolver::HereWork() const {
  // Off the start, and off its proven solution, whose rest is a shortest one.
  if (ended_ || now_ == goal_ || now_ == start_ || (par_ && par_->proven && OnParPath(now_)))
    return false;
  return !(here_search_ && here_at_ == now_ &&
           (here_search_->Done() || here_nodes_ >= settings_.work_cap));
}

bool StageSolver::HasWork() const {
  return InPlay() && now_ != goal_ && (!par_done_ || HereWork());
}

void StageSolver::Work(std::uint64_t nodes) {
  if (!followed_) return;
  // The par's search, or the board's: turn about where both have work.
  const bool par_work = !par_done_;
  const bool here_work = HereWork();
  const bool par_turn = par_work && (!here_work || (turn_ = !turn_));
  if (par_turn) {
    StepPar(settings_.answer_nodes > 0 ? settings_.answer_nodes : nodes);
    return;
  }
  if (!here_work) return;
  solver::Search* search = SearchForNow();
  const std::uint64_t budget =
      std::min(nodes, settings_.work_cap - std::min(settings_.work_cap, here_nodes_));
  search->Step(budget);
  here_nodes_ += budget;
}

void StageSolver::StepPar(std::uint64_t nodes) {
  if (par_done_) return;
  MakeParSearch();
  const std::uint64_t budget =
      settings_.answer_nodes > 0
          ? nodes
          : std::min(nodes, settings_.work_cap - std::min(settings_.work_cap, par_nodes_));
  const bool done = par_search_->Step(budget);
  par_nodes_ += budget;
  if (par_search_->Best() >= 0) {
    par_ = ParOfStage{par_search_->Best(), par_search_->Proven()};
    if (par_rolls_ != par_search_->BestSolution()) {
      par_rolls_ = par_search_->BestSolution();
      par_path_.assign(1, start_);
      for (const solver::Roll& r : par_rolls_)
        par_path_.push_back(solver::Apply(size_, par_path_.back(), r));
    }
  }
  // What the search found stays; its tables go.
  if (done || settings_.answer_nodes > 0 || par_nodes_ >= settings_.work_cap) {
    par_done_ = true;
    par_search_.reset();
  }
}

std::optional<ParOfStage> StageSolver::FinalPar() {
  if (!followed_) return std::nullopt;
  // What the idle time did not find (a replay gives it none) gets a budget of its own.
  if (!par_done_) StepPar(kFinalParNodes);
  return par_;
}

solver::Search* StageSolver::SearchForNow() {
  if (!here_search_) {
    here_search_ = std::make_unique<solver::Search>(size_, now_, goal_, settings_.limits);
  } else if (here_at_ != now_) {
    here_search_->Restart(now_);
  } else {
    return here_search_.get();
  }
  here_at_ = now_;
  here_nodes_ = 0;
  // What is known already: the rest of the start's best solution, or back to the start and on.
  if (const std::optional<int> k = OnParPath(now_))
    here_search_->Offer(std::vector<solver::Roll>(par_rolls_.begin() + *k, par_rolls_.end()));
  std::vector<solver::Roll> known = back_to_start_;
  known.insert(known.end(), par_rolls_.empty() ? replay_.begin() : par_rolls_.begin(),
               par_rolls_.empty() ? replay_.end() : par_rolls_.end());
  here_search_->Offer(known);
  return here_search_.get();
}

std::optional<Roll> StageSolver::NextRoll() {
  if (!followed_ || now_ == goal_) return std::nullopt;
  std::optional<solver::Roll> roll;
  if (now_ == start_) {
    // The par's own search: its answer at once where it has nothing yet (headless: its budget).
    if (settings_.answer_nodes > 0)
      StepPar(settings_.answer_nodes);
    else if (!par_)
      StepPar(kFirstAnswerNodes);
    if (!par_rolls_.empty()) roll = par_rolls_.front();
  } else if (const std::optional<int> k = OnParPath(now_); k && par_ && par_->proven) {
    roll = par_rolls_[*k];
  } else {
    solver::Search* search = SearchForNow();
    if (settings_.answer_nodes > 0) {
      search->Step(settings_.answer_nodes);
    } else if (search->Best() < 0) {
      search->Step(kFirstAnswerNodes);
    }
    roll = search->NextRoll();
  }
  return roll;
}

std::string ParText(const std::optional<ParOfStage>& par) {
  if (!par) return "";
  // A stage that starts on its goal needs no roll: no par to beat, and nothing shorter to find.
  if (par->rolls == 0) return " (solved at the start)";
  return std::string(" (par ") + (par->proven ? "" : "≤ ") + std::to_string(par->rolls) + ")";
}

}  // namespace morbane
