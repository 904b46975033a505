// The solver of the stage in play: the game's advisor (console/advisor.h), which follows the
// stage and the board through the play report, the par of the stage's start, and the work on
// both in budgets of nodes.
//
// Two searches: one from the stage's start (the par, and the hints along its solution), one
// from the position on the board when that lies off the start's proven solution (hints there).
// A random stage's par may come from the table of pars (solver/par_table.h) at once. The
// headless driver works out every answer at once in a fixed budget, so every run of a script is
// the same; in the window and on the page the work runs beside the game (`Work`, on a thread of
// its own or in slices of the idle time: host/driver/solver_thread.h) and only what is ready is
// taken (`Ready`).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/advisor.h"
#include "console/play_report.h"
#include "solver/solver.h"

namespace morbane {

// The shortest solution of the stage's start, or the best found while no shorter one is ruled
// out ("par <= N").
struct ParOfStage {
  int rolls = 0;
  bool proven = false;
  bool operator==(const ParOfStage&) const = default;
};

// A hint: the first roll of a proven shortest solution from the board (`proven`), or of the best
// solution known while none is proven.
struct HintOfBoard {
  std::optional<Roll> roll;
  bool proven = false;
};

// What the last hint at the board on the screen was, for the status line and the title.
enum class HintNote {
  kNone,       // no hint asked at this board, or a proven shortest solution's roll
  kBestKnown,  // the best solution known's roll: no shortest one proven yet
  kThinking,   // nothing known yet: no hint
};

// What the solver knows of the position on the board, without working on it.
struct ReadyAnswer {
  solver::Stones position = 0;
  HintOfBoard hint;
  // The rolls left from the board: the shortest solution's, or while only a solution is known,
  // its length ("<= N").
  std::optional<ParOfStage> to_go;
  // No more work will make the answer better: proven, unsolvable, or the search has had its cap.
  bool settled = false;
};

class StageSolver final : public Advisor {
 public:
  struct Settings {
    solver::Limits limits;
    // Every answer is worked out at once in this many nodes of each search it asks (the
    // headless driver); 0: the answers take what the background work has found.
    std::uint64_t answer_nodes = 0;
    // The most nodes the search from the board gets in the background.
    std::uint64_t work_cap = 1'000'000;
    // The most nodes the par's search gets in the background; 0: no cap (it goes on as long as
    // the stage is played).
    std::uint64_t par_cap = 1'000'000;
    // A hint not proven within `answer_nodes` waits for the proof this many nodes more.
    std::uint64_t prove_nodes = 0;
  };

  // The headless driver's settings: deterministic answers of a fixed budget.
  static Settings Synchronous();
  // The real-time driver's: work in the background; `small` for the page.
  static Settings Background(bool small);
  // What a search may keep in play beside the player: the window's (and with `small`, the
  // page's) bound on the solver's memory; today the two are the same.
  static solver::Limits PlayLimits(bool small);

  explicit StageSolver(Settings settings);
  ~StageSolver() override;

  // Follows the play report: another start or goal is another stage; the stage's end (solved,
  // given up) stops the work on it, and what is known stays.
  void Follow(const PlayReport& report);
  // Advisor.
  std::optional<Roll> NextRoll() override { return Hint().roll; }
  // The hint with whether it is a proven shortest solution's roll (headless: worked out at once,
  // waiting for the proof within `prove_nodes`).
  HintOfBoard Hint();
  // The rolls left from the board (headless: worked out at once, as a hint is).
  std::optional<ParOfStage> ToGo();
  // What is known of the board now, without work.
  ReadyAnswer Ready() const;

  // Forgets the stage: a new run.
  void Forget();
  // Whether a stage is in play with work left on it.
  bool HasWork() const;
  // Works on the stage for at most `nodes` nodes; `board_first`: on the board's search alone
  // while it has work (a hint waits for it).
  void Work(std::uint64_t nodes, bool board_first = false);
  // The nodes the par's search has had, and whether it has ended (proven, or its cap).
  std::uint64_t ParNodes() const { return par_nodes_; }
  bool ParDone() const { return par_done_; }
  // The par of the stage last told, where anything is known.
  std::optional<ParOfStage> Par();
  // The same at the end of a run: the par's search is stepped a little more where it has not
  // ended.
  std::optional<ParOfStage> FinalPar();
  // Whether a stage is followed and in play (not ended).
  bool InPlay() const { return followed_ && !ended_; }
  // The board's search has work (here, off the start's proven solution).
  bool BoardWork() const { return InPlay() && now_ != goal_ && HereWork(); }

 private:
  void MakeParSearch();
  void StepPar(std::uint64_t nodes);
  solver::Search* SearchForNow();
  std::optional<int> OnParPath(solver::Stones position) const;
  bool HereWork() const;
  bool ParServesBoard() const;
  bool OnProvenPath() const;
  void StepHere(std::uint64_t nodes);
  void WorkOutAnswer();
  bool ParProven() const { return par_ && par_->proven; }

  Settings settings_;
  int size_ = 0;
  solver::Stones start_ = 0, goal_ = 0, now_ = 0;
  bool followed_ = false;
  bool ended_ = false;
  std::vector<solver::Roll> replay_, back_to_start_;

  // The search from the start, while it works; what it found stays when it is let go.
  std::unique_ptr<solver::Search> par_search_;
  std::optional<ParOfStage> par_;
  std::vector<solver::Stones> par_path_;  // the start's best solution, position by position
  std::vector<solver::Roll> par_rolls_;
  bool path_proven_ = false;  // ... which is a shortest one
  bool par_done_ = false;
  std::uint64_t par_nodes_ = 0;

  // The search from the position on the board.
  std::unique_ptr<solver::Search> here_search_;
  solver::Stones here_at_ = 0;
  std::uint64_t here_nodes_ = 0;
  bool turn_ = false;  // whose turn of the background work
};

// " (par 6)", " (par ≤ 11)", or "" while nothing is known.
std::string ParText(const std::optional<ParOfStage>& par);

}  // namespace morbane
