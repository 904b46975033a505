// The solver of the stage in play as the host runs it.
#include "solver/stage_solver.h"

#include <algorithm>
#include <utility>

#include "solver/par_table.h"

namespace morbane {
namespace {

// A search whose start is the board is asked for an answer at once: enough work for the ball
// around the goal on every board size (up to some 20,000 nodes on 6 x 6 and 8 x 8), where it has
// nothing at all yet.
constexpr std::uint64_t kFirstAnswerNodes = 40'000;
// The par at the run's end is worked on for at most this many nodes more.
constexpr std::uint64_t kFinalParNodes = 20'000;
// A hint of the headless driver not proven within its budget waits this many nodes more.
constexpr std::uint64_t kProveNodes = 300'000;
// The headless driver's hints wait for their proof in steps of this many nodes.
constexpr std::uint64_t kProveStepNodes = 4096;

}  // namespace

StageSolver::Settings StageSolver::Synchronous() {
  Settings settings;
  settings.answer_nodes = 20'000;
  settings.prove_nodes = kProveNodes;
  return settings;
}

solver::Limits StageSolver::PlayLimits(bool /*small*/) {
  // Beside the player two searches live at once, the par's and the board's, in the window as on
  // the page: each keeps the page's small tables (its ball 1.2 MiB against 9, what its proof
  // searched 1 MiB against 16, the beam's positions 0.3 MiB against 4.5, its widest layer 512
  // positions: 1.5 MiB against 12), and builds neither the shared table of 8 x 8 (4 MiB, and
  // 6 MiB more while it is built) nor the halves' own tables (16 MiB, 10 MiB more while built).
  // What that costs in proofs: SOLVER_BENCH_LIMITS=play of bench/solver_bench.
  return solver::Limits::Small();
}

StageSolver::Settings StageSolver::Background(bool small) {
  Settings settings;
  settings.limits = PlayLimits(small);
  // On a thread of its own the proof of the par goes on as long as the stage is played; in the
  // page's idle slices it stops at its cap.
  if (!small) settings.par_cap = 0;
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
  path_proven_ = false;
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
    // A random stage's par may be in the table: proven, its search is not needed; else its best
    // solution known stands until the search finds a shorter one.
    if (const std::optional<solver::TabledPar> tabled =
            solver::TabledParOf(report.stage_number, report.board_size, report.difficulty)) {
      par_ = ParOfStage{tabled->rolls, tabled->proven};
      par_done_ = tabled->proven;
    }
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

bool StageSolver::OnProvenPath() const {
  return path_proven_ && OnParPath(now_).has_value();
}

bool StageSolver::ParServesBoard() const {
  // At the start the par's search is the board's while it works, and once it has proven its
  // solution; a par the table gave, or a search that stopped short of its proof, leaves the
  // start to the board's search.
  return now_ == start_ && (par_search_ != nullptr || (!par_done_ && !ParProven()) ||
                            (path_proven_ && !par_rolls_.empty()));
}

std::optional<ParOfStage> StageSolver::Par() {
  if (!followed_) return std::nullopt;
  if (settings_.answer_nodes > 0) StepPar(settings_.answer_nodes);
  return par_;
}

bool StageSolver::HereWork() const {
  // Off the start's search, and off its proven solution, whose rest is a shortest one.
  if (ended_ || now_ == goal_ || ParServesBoard() || OnProvenPath()) return false;
  return !(here_search_ && here_at_ == now_ &&
           (here_search_->Done() || here_nodes_ >= settings_.work_cap));
}

bool StageSolver::HasWork() const {
  return InPlay() && now_ != goal_ && (!par_done_ || HereWork());
}

void StageSolver::Work(std::uint64_t nodes, bool board_first) {
  if (!followed_) return;
  const bool par_work = !par_done_;
  const bool here_work = HereWork();
  if (board_first && ParServesBoard() && par_work) {
    StepPar(nodes);
    return;
  }
  if (board_first && here_work) {
    StepHere(nodes);
    return;
  }
  // The par's search, or the board's: turn about where both have work.
  const bool par_turn = par_work && (!here_work || (turn_ = !turn_));
  if (par_turn) {
    StepPar(settings_.answer_nodes > 0 ? settings_.answer_nodes : nodes);
    return;
  }
  if (here_work) StepHere(nodes);
}

void StageSolver::StepHere(std::uint64_t nodes) {
  solver::Search* search = SearchForNow();
  const std::uint64_t budget =
      std::min(nodes, settings_.work_cap - std::min(settings_.work_cap, here_nodes_));
  search->Step(budget);
  here_nodes_ += budget;
}

void StageSolver::StepPar(std::uint64_t nodes) {
  if (par_done_) return;
  MakeParSearch();
  const std::uint64_t cap = settings_.par_cap;
  const std::uint64_t budget = settings_.answer_nodes > 0 || cap == 0
                                   ? nodes
                                   : std::min(nodes, cap - std::min(cap, par_nodes_));
  const bool done = par_search_->Step(budget);
  par_nodes_ += budget;
  if (par_search_->Best() >= 0) {
    const int best = par_search_->Best();
    const bool proven = par_search_->Proven();
    // A shorter solution that the table knows stands until this one is proven.
    if (!par_ || proven || best < par_->rolls) par_ = ParOfStage{best, proven};
    path_proven_ = proven;
    if (par_rolls_ != par_search_->BestSolution()) {
      par_rolls_ = par_search_->BestSolution();
      par_path_.assign(1, start_);
      for (const solver::Roll& r : par_rolls_)
        par_path_.push_back(solver::Apply(size_, par_path_.back(), r));
    }
  }
  // What the search found stays; its tables go.
  if (done || settings_.answer_nodes > 0 || (cap > 0 && par_nodes_ >= cap)) {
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

void StageSolver::WorkOutAnswer() {
  if (!followed_ || now_ == goal_) return;
  if (settings_.answer_nodes > 0) {
    // The headless driver: a fixed budget, then up to `prove_nodes` more while nothing is
    // proven, in steps, so that every run of a script shows the same.
    if (ParServesBoard()) StepPar(settings_.answer_nodes);
    if (ParServesBoard() || OnProvenPath()) return;
    solver::Search* search = SearchForNow();
    search->Step(settings_.answer_nodes);
    for (std::uint64_t more = 0; more < settings_.prove_nodes && !search->Done();
         more += kProveStepNodes)
      search->Step(kProveStepNodes);
    return;
  }
  // Beside the player: what the work has found, and a little work where nothing is known yet.
  if (ParServesBoard()) {
    if (!par_) StepPar(kFirstAnswerNodes);
  } else if (!OnProvenPath()) {
    if (SearchForNow()->Best() < 0) StepHere(kFirstAnswerNodes);
  }
}

HintOfBoard StageSolver::Hint() {
  WorkOutAnswer();
  return Ready().hint;
}

std::optional<ParOfStage> StageSolver::ToGo() {
  WorkOutAnswer();
  return Ready().to_go;
}

ReadyAnswer StageSolver::Ready() const {
  ReadyAnswer answer;
  answer.position = now_;
  if (!followed_) return answer;
  if (ended_) answer.settled = true;
  if (now_ == goal_) {
    answer.to_go = ParOfStage{0, true};
    answer.settled = true;
    return answer;
  }
  const std::optional<int> k = OnParPath(now_);
  if (k && static_cast<std::size_t>(*k) < par_rolls_.size()) {
    // On the start's best solution: its rest, a shortest one once it is proven.
    answer.hint = {par_rolls_[*k], path_proven_};
    answer.to_go = ParOfStage{static_cast<int>(par_rolls_.size()) - *k, path_proven_};
    if (path_proven_) {
      answer.settled = true;
      return answer;
    }
  }
  if (now_ == start_ && par_) {
    if (!answer.to_go || par_->rolls <= answer.to_go->rolls) answer.to_go = par_;
    if (ParServesBoard()) answer.settled = par_done_ || par_->proven;
  }
  if (here_search_ && here_at_ == now_ && here_search_->Best() >= 0) {
    const bool proven = here_search_->Proven();
    if (!answer.hint.proven) answer.hint = {here_search_->NextRoll(), proven};
    if (!answer.to_go || !answer.to_go->proven)
      answer.to_go = ParOfStage{here_search_->Best(), proven};
  }
  if (here_search_ && here_at_ == now_ &&
      (here_search_->Done() || here_nodes_ >= settings_.work_cap))
    answer.settled = true;
  if (!HasWork()) answer.settled = true;
  return answer;
}

std::string ParText(const std::optional<ParOfStage>& par) {
  if (!par) return "";
  // A stage that starts on its goal needs no roll: no par to beat, and nothing shorter to find.
  if (par->rolls == 0) return " (solved at the start)";
  return std::string(" (par ") + (par->proven ? "" : "≤ ") + std::to_string(par->rolls) + ")";
}

}  // namespace morbane
