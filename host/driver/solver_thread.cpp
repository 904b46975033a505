// The solver of the stage in play beside the player: the worker's loop, and what the game's
// thread takes from it.
#include "host/driver/solver_thread.h"

#include <chrono>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace morbane {
namespace {

// The worker takes new reports and publishes what it knows after each chunk of this many nodes
// (a millisecond or two on 8 x 8).
constexpr std::uint64_t kChunkNodes = 128;
// The page's hint works in chunks of this many nodes while it waits for its proof.
constexpr std::uint64_t kHintChunkNodes = 64;
// The longest FinalPar waits for the worker (which takes a few hundred milliseconds at most).
constexpr auto kFinalWait = std::chrono::seconds(30);

// The worker gives way to the game and to everything else on the machine: the game's thread
// sleeps most of the time, and the work is for when nothing else needs the processor.
void LowerThisThreadsPriority() {
#if defined(_WIN32)
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
#elif defined(__linux__)
  // On Linux a thread has a nice value of its own.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
}

}  // namespace

bool SolverThread::ThreadsAvailable() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return false;
#else
  return true;
#endif
}

SolverThread::SolverThread(StageSolver::Settings settings, bool threaded)
    : core_(settings), threaded_(threaded && ThreadsAvailable()) {
  if (threaded_) thread_ = std::thread([this] { Run(); });
}

SolverThread::~SolverThread() {
  if (!threaded_) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

solver::Stones SolverThread::BoardNow() const {
  return size_ == 0 ? 0 : solver::StonesOf(last_.board, size_);
}

void SolverThread::Follow(const PlayReport& report) {
  const solver::Stones before = BoardNow();
  // Another stage is another generation of answers, as the solver tells stages apart.
  if (report.board_size != 0 && report.started) {
    const solver::Stones start = solver::StonesOf(report.start, report.board_size);
    const solver::Stones goal = solver::StonesOf(report.goal, report.board_size);
    if (report.board_size != size_ || start != start_ || goal != goal_) {
      ++generation_;
      to_go_asked_ = false;
      note_ = HintNote::kNone;
      size_ = report.board_size;
      start_ = start;
      goal_ = goal;
    }
  } else if (report.mode == PlayMode::kDialog && size_ != 0) {
    ++generation_;
    to_go_asked_ = false;
    note_ = HintNote::kNone;
    size_ = 0;
  }
  last_ = report;
  ++serial_;
  if (!threaded_) {
    core_.Follow(report);
    return;
  }
  std::optional<PlayReport> copy = report;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    posted_ = std::move(copy);
    posted_generation_ = generation_;
    posted_serial_ = serial_;
    // A hint asked at another board is answered; this one's waits for a hint of its own.
    if (BoardNow() != before) urgent_ = false;
  }
  wake_.notify_one();
}

void SolverThread::Forget() {
  ++generation_;
  ++serial_;
  size_ = 0;
  start_ = goal_ = 0;
  last_ = PlayReport{};
  note_ = HintNote::kNone;
  to_go_asked_ = false;
  to_go_asks_ = 0;
  if (!threaded_) {
    core_.Forget();
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    forget_ = true;
    urgent_ = false;
    posted_.reset();
    posted_generation_ = generation_;
    posted_serial_ = serial_;
  }
  wake_.notify_one();
}

bool SolverThread::Current(const Published& p) const {
  return p.generation == generation_ && p.answer.position == BoardNow();
}

std::optional<Roll> SolverThread::NextRoll() {
  HintOfBoard hint;
  if (!threaded_) {
    // No thread: the hint works for its proof itself, a short while at most.
    hint = core_.Hint();
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(kHintWaitMs);
    while (!hint.proven && !core_.Ready().settled && std::chrono::steady_clock::now() < until) {
      core_.Work(kHintChunkNodes, true);
      hint = core_.Ready().hint;
    }
  } else {
    std::unique_lock<std::mutex> lock(mutex_);
    urgent_ = true;
    wake_.notify_one();
    // The answer to the last report handed over, proven or as good as it will get.
    const auto answered = [this] {
      return published_.generation == generation_ && published_.serial == serial_ &&
             (published_.answer.hint.proven || published_.answer.settled);
    };
    answered_.wait_for(lock, std::chrono::duration<double, std::milli>(kHintWaitMs), answered);
    // Nothing known of the board yet: a `?` in the first moments of a stage, before the ball
    // around the goal is built. The first answer is waited for, a short while at most.
    const auto known = [this] { return Current(published_) && published_.answer.hint.roll; };
    if (!answered() && !known())
      answered_.wait_for(lock, std::chrono::duration<double, std::milli>(kFirstHintWaitMs),
                         [&] { return answered() || known(); });
    if (Current(published_)) hint = published_.answer.hint;
  }
  note_ = !hint.roll ? HintNote::kThinking : hint.proven ? HintNote::kNone : HintNote::kBestKnown;
  note_at_ = BoardNow();
  return hint.roll;
}

HintNote SolverThread::Note() const {
  return size_ != 0 && note_at_ == BoardNow() ? note_ : HintNote::kNone;
}

void SolverThread::AskToGo() {
  if (size_ == 0 || !last_.started || last_.ending != PlayEnding::kNone) return;
  to_go_asked_ = true;
  to_go_at_ = BoardNow();
  ++to_go_asks_;
}

bool SolverThread::ToGoAsked() const {
  return to_go_asked_ && size_ != 0 && to_go_at_ == BoardNow() && last_.ending == PlayEnding::kNone;
}

std::optional<ParOfStage> SolverThread::Par() {
  if (!threaded_) return core_.Par();
  const std::lock_guard<std::mutex> lock(mutex_);
  return published_.generation == generation_ ? published_.par : std::nullopt;
}

std::optional<ParOfStage> SolverThread::FinalPar() {
  if (!threaded_) return core_.FinalPar();
  std::unique_lock<std::mutex> lock(mutex_);
  const std::uint64_t asked = ++posted_finals_;
  wake_.notify_one();
  answered_.wait_for(lock, kFinalWait, [this, asked] { return published_.finals >= asked; });
  return published_.generation == generation_ ? published_.par : std::nullopt;
}

std::optional<ParOfStage> SolverThread::ToGo() {
  if (!threaded_) return core_.Ready().to_go;
  const std::lock_guard<std::mutex> lock(mutex_);
  return Current(published_) ? published_.answer.to_go : std::nullopt;
}

bool SolverThread::AwaitIdle(double limit_ms) {
  if (!threaded_) {
    while (core_.HasWork()) core_.Work(kChunkNodes);
    return true;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  return answered_.wait_for(lock, std::chrono::duration<double, std::milli>(limit_ms), [this] {
    return published_.generation == generation_ && published_.serial == serial_ && !posted_ &&
           published_.idle;
  });
}

bool SolverThread::HasWork() const {
  return !threaded_ && core_.HasWork();
}

void SolverThread::Work(std::uint64_t nodes) {
  if (!threaded_) core_.Work(nodes);
}

SolverThread::Published SolverThread::PublishedNow(std::uint64_t generation,
                                                   std::uint64_t serial) const {
  Published p;
  p.generation = generation;
  p.serial = serial;
  p.answer = core_.Ready();
  p.par_nodes = core_.ParNodes();
  p.par_done = core_.ParDone();
  return p;
}

void SolverThread::Run() {
  LowerThisThreadsPriority();
  std::uint64_t generation = 0, serial = 0, finals_done = 0;
  bool work = false;
  for (;;) {
    std::optional<PlayReport> report;
    bool forget = false, urgent = false;
    std::uint64_t finals = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] {
        return stop_ || forget_ || posted_ || work || posted_finals_ != finals_done;
      });
      if (stop_) return;
      forget = std::exchange(forget_, false);
      report = std::exchange(posted_, std::nullopt);
      generation = posted_generation_;
      serial = posted_serial_;
      urgent = urgent_;
      finals = posted_finals_;
    }
    // The search runs without the lock.
    if (forget) core_.Forget();
    if (report) core_.Follow(*report);
    if (finals != finals_done)
      core_.FinalPar();
    else if (core_.HasWork())
      core_.Work(kChunkNodes, urgent);
    work = core_.HasWork();
    Published p = PublishedNow(generation, serial);
    p.par = core_.Par();
    p.finals = finals;
    p.idle = !work;
    finals_done = finals;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      published_ = std::move(p);
    }
    answered_.notify_all();
  }
}

}  // namespace morbane
