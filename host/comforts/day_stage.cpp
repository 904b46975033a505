// The stage of the day: the walk from the date's hash to a stage of proven par, and its result's
// line.
#include "host/comforts/day_stage.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "flow/stage_trial.h"
#include "solver/par_table.h"
#include "solver/solver.h"

namespace morbane {
namespace {

constexpr int kNumbers = 32768;
constexpr std::array<int, 3> kSizes = {4, 6, 8};
constexpr int kFirstDifficulty = 2;  // difficulty 1 is two rolls, every time
constexpr int kDifficulties = 4;     // 2 to 5
constexpr int kKinds = static_cast<int>(kSizes.size()) * kDifficulties;
// The stages the walk looks up in the table at most (a few thousand lookups, a millisecond);
// past them (a table without proven entries) it keeps to 4 x 4 stages of difficulty 2, which the
// solver proves at once from its table of every 4 x 4 position.
constexpr int kMostTried = 4096;

// FNV-1a of the date's text: the same number everywhere, whatever the machine's word size.
std::uint32_t HashOf(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

bool IsCalendarDate(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
  for (const std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9})
    if (date[at] < '0' || date[at] > '9') return false;
  const auto two = [&date](std::size_t at) { return (date[at] - '0') * 10 + (date[at + 1] - '0'); };
  const int year = two(0) * 100 + two(2), month = two(5), day = two(8);
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month >= 1 && month <= 12 && day >= 1 &&
         day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

namespace {

// The par of a stage worth playing that the table proves, or none.
std::optional<int> TabledProvenPar(float number, int size, float difficulty) {
  const std::optional<solver::TabledPar> tabled = solver::TabledParOf(number, size, difficulty);
  if (!tabled || !tabled->proven) return std::nullopt;
  if (!WorthPlaying(MakeStageFor(number, size, difficulty))) return std::nullopt;
  return tabled->rolls;
}

// The par of a stage worth playing that the solver proves within `nodes`, or none.
std::optional<int> SolvedPar(float number, int size, float difficulty, std::uint64_t nodes) {
  if (!WorthPlaying(MakeStageFor(number, size, difficulty))) return std::nullopt;
  const StageForSolver stage = MakeStageForSolver(number, size, difficulty);
  // The small tables everywhere, so that the page proves exactly what the window proves.
  solver::Search search(size, stage.start, stage.goal, solver::Limits::Small());
  search.Offer(stage.scramble_undone);
  search.Step(nodes);
  if (!search.Proven()) return std::nullopt;
  return search.Best();
}

DayStage Made(std::string_view date, float number, int size, float difficulty, int par) {
  DayStage stage;
  stage.date = std::string(date);
  stage.number = number;
  stage.size = size;
  stage.difficulty = difficulty;
  stage.par = par;
  stage.preset = {TypedNumber(number), TypedNumber(static_cast<float>(size)),
                  TypedNumber(difficulty)};
  return stage;
}

std::string Count(int n, const char* one, const char* more) {
  return std::to_string(n) + (n == 1 ? one : more);
}

}  // namespace

std::optional<DayStage> DayStageOf(std::string_view date) {
  if (!IsCalendarDate(date)) return std::nullopt;
  constexpr std::uint32_t kStages = static_cast<std::uint32_t>(kNumbers) * kKinds;
  std::uint32_t at = HashOf(date) % kStages;
  for (int tried = 0; tried < kMostTried; ++tried, at = (at + 1) % kStages) {
    const float number = static_cast<float>(at / kKinds);
    const int kind = static_cast<int>(at % kKinds);
    const int size = kSizes[static_cast<std::size_t>(kind) % kSizes.size()];
    const float difficulty = static_cast<float>(kFirstDifficulty + kind / 3);
    if (const std::optional<int> par = TabledProvenPar(number, size, difficulty))
      return Made(date, number, size, difficulty, *par);
  }
  // Past that, the 4 x 4 stages of difficulty 2 on from the same number.
  for (std::uint32_t number = at / kKinds, n = 0; n < kNumbers;
       ++n, number = (number + 1) % kNumbers)
    if (const std::optional<int> par = SolvedPar(static_cast<float>(number), 4, 2, kDayStageNodes))
      return Made(date, static_cast<float>(number), 4, 2, *par);
  return std::nullopt;
}

std::string DayStageText(const DayStage& stage) {
  return stage.preset.number + "-" + stage.preset.size + "-" + stage.preset.difficulty;
}

std::string DayResultLine(const DayStage& stage, bool solved, int rolls, int hints) {
  const std::string board = std::to_string(stage.size) + " x " + std::to_string(stage.size);
  const std::string how = solved ? "solved in " + Count(rolls, " roll", " rolls")
                                 : "given up after " + Count(rolls, " roll", " rolls");
  return "MORBANE " + stage.date + " · " + board + " · " + how + " (par " +
         std::to_string(stage.par) + ") · " + Count(hints, " hint", " hints");
}

bool IsDayStage(const DayStage& stage, float number, int size, float difficulty) {
  return stage.number == number && stage.size == size && stage.difficulty == difficulty;
}

}  // namespace morbane
