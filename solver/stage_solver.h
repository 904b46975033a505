// The solver of the stage in play: the game's advisor (console/advisor.h), which follows the
// stage and the board through the play report, the par of the stage's start, and the work on
// both in budgets of nodes.
//
// Two searches: one from the stage's start (the par, and the hints along its solution), one
// from the position on the board when that lies off the start's proven solution (hints there).
// The headless driver works out every answer at once in a fixed budget, so every run of a
// script is the same; the real-time driver gives the searches slices of its idle time
// (`Work`) from the stage's start until they are done or have had their cap.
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

class StageSolver final : public Advisor {
 public:
  struct Settings {
    solver::Limits limits;
    // Every answer is worked out at once in this many nodes of each search it asks (the
    // headless driver); 0: the answers take what the background work has found.
    std::uint64_t answer_nodes = 0;
    // The most nodes a search gets in the background.
    std::uint64_t work_cap = 1'000'000;
  };

  // The headless driver's settings: deterministic answers of a fixed budget.
  static Settings Synchronous();
  // The real-time driver's: work in the background; `small` for the page.
  static Settings Background(bool small);

  explicit StageSolver(Settings settings);
  ~StageSolver() override;

  // Follows the play report: another start or goal is another stage; the stage's end (solved,
  // given up) stops the work on it, and what is known stays.
  void Follow(const PlayReport& report);
  // Advisor.
  std::optional<Roll> NextRoll() override;

  // Forgets the stage: a new run.
  void Forget();
  // Whether a stage is in play with work left on it.
  bool HasWork() const;
  // Works on the stage for at most `nodes` nodes.
  void Work(std::uint64_t nodes);
  // The par of the stage last told, where anything is known.
  std::optional<ParOfStage> Par();
  // The same at the end of a run: the par's search is stepped a little more where it has not
  // ended.
  std::optional<ParOfStage> FinalPar();
  // Whether a stage is followed and in play (not ended).
  bool InPlay() const { return followed_ && !ended_; }

 private:
  void MakeParSearch();
  void StepPar(std::uint64_t nodes);
  solver::Search* SearchForNow();
  std::optional<int> OnParPath(solver::Stones position) const;
  bool HereWork() const;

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
