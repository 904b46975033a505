// The solver of the stage in play beside the player: on a thread of its own with a copy of the
// position (the window), or in slices of the idle time where there are no threads (the page).
//
// The game's thread hands over each play report and takes only answers that are ready: the
// worker holds its lock only to copy a report in or an answer out, never while it searches, so
// no key and no picture waits for the search. A hint waits for its proof a short while at most,
// and says when it has none (`Note`).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "console/advisor.h"
#include "console/play_report.h"
#include "solver/stage_solver.h"

namespace morbane {

class SolverThread final : public Advisor {
 public:
  // The longest a hint waits for its proof (the page works that long at its `?`): under one
  // display refresh, so that the hint's lamps are never a refresh late. A proof that takes longer
  // still comes, and the hint says meanwhile that it is the best known.
  static constexpr double kHintWaitMs = 12;
  // The longest a hint waits where nothing at all is known of the board yet (the ball around
  // the goal is still being built, in the first moments of a stage): some tens of milliseconds
  // of work, so that the first `?` has its answer.
  static constexpr double kFirstHintWaitMs = 1000;

  // `threaded`: the work runs on a thread of its own; else in the caller's slices (Work).
  SolverThread(StageSolver::Settings settings, bool threaded);
  ~SolverThread() override;
  SolverThread(const SolverThread&) = delete;
  SolverThread& operator=(const SolverThread&) = delete;

  // Whether threads are there to be had (not on the page).
  static bool ThreadsAvailable();

  // The game's thread.
  void Follow(const PlayReport& report);
  void Forget();
  std::optional<Roll> NextRoll() override;
  std::optional<ParOfStage> Par();
  // At a run's end: the par after at least a few thousand nodes more of work where not proven
  // (as StageSolver::FinalPar).
  std::optional<ParOfStage> FinalPar();
  // Waits until the work on the last report handed over is done (what it found is what there
  // is to find in its budgets), at most `limit_ms`; whether it is. For tests and tools: play
  // never waits for the work.
  bool AwaitIdle(double limit_ms);
  // The rolls left from the board, where anything is known; none while nothing is.
  std::optional<ParOfStage> ToGo();
  // What the hint at the board on the screen was.
  HintNote Note() const;
  // F5: the count of the rolls left is asked at the board on the screen, and shown while it
  // stays there; how many times it was asked in the run.
  void AskToGo();
  bool ToGoAsked() const;
  int ToGoAsks() const { return to_go_asks_; }
  // Work for the caller's slices: none when the work has a thread of its own.
  bool HasWork() const;
  void Work(std::uint64_t nodes);

 private:
  struct Published {
    std::uint64_t generation = 0;  // the stage it is of
    std::uint64_t serial = 0;      // the report it answers
    ReadyAnswer answer;
    std::optional<ParOfStage> par;
    std::uint64_t par_nodes = 0;
    bool par_done = false;
    std::uint64_t finals = 0;  // the FinalPar requests answered
    bool idle = false;         // no work is left on it
  };

  void Run();
  Published PublishedNow(std::uint64_t generation, std::uint64_t serial) const;
  bool Current(const Published& p) const;
  solver::Stones BoardNow() const;

  StageSolver core_;  // the worker's alone while it has a thread
  const bool threaded_;

  // The game thread's own.
  PlayReport last_;
  std::uint64_t generation_ = 1;
  std::uint64_t serial_ = 0;
  solver::Stones start_ = 0, goal_ = 0;
  int size_ = 0;
  HintNote note_ = HintNote::kNone;
  solver::Stones note_at_ = 0;
  solver::Stones to_go_at_ = 0;
  bool to_go_asked_ = false;
  int to_go_asks_ = 0;

  // Shared under mutex_, held for copies alone.
  mutable std::mutex mutex_;
  std::condition_variable wake_;      // the worker: something was handed over
  std::condition_variable answered_;  // the game's thread: something was published
  bool stop_ = false;
  bool forget_ = false;
  bool urgent_ = false;  // a hint waits: the board's search first
  std::optional<PlayReport> posted_;
  std::uint64_t posted_generation_ = 1, posted_serial_ = 0, posted_finals_ = 0;
  Published published_;
  std::thread thread_;
};

}  // namespace morbane
