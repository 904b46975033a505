// The batch tool behind tools/par-batch: solves a range of random stages into lines of entries,
// and merges such lines, each checked, into the table of pars.
//
//   par_batch solve SIZE DIFFICULTY FIRST LAST NODES
//   par_batch merge TABLE FILE...
//
// solve builds each stage FIRST to LAST (numbers 0 to 32767) of the board size and difficulty
// as the setup dialog builds it, offers the search its give-up replay as the game does, and
// searches for at most NODES nodes in fixed slices, so that a stage always gives the same entry.
// Each stage is one line:
//
//   SIZE DIFFICULTY NUMBER ROLLS LOWER PROVEN SOLUTION NODES
//
// ROLLS the best solution's length, LOWER the proven bound, PROVEN 1 or 0, SOLUTION its rolls
// as one word (each roll three digits: the stone's column and row in the 8 x 8 area and its
// direction; "-" for none), NODES the search's work. A last line starting with "#" tells the
// processor time the range took, and that of a baseline measured beside it (one search of the
// whole 4 x 4 graph).
//
// merge reads such lines from every FILE (lines of one stage from several searches combine: the
// shortest solution and the highest bound), replays each solution from the stage's start to
// its goal, checks its length and bounds, and writes TABLE (solver/par_table.h). It prints the
// entries and the proven ones by board size and difficulty, and fails, writing nothing, on any
// line that does not check.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "flow/stage_trial.h"
#include "solver/par_table.h"
#include "solver/solver.h"

namespace {

using morbane::solver::Roll;
using morbane::solver::Stones;
using morbane::solver::TabledPar;

constexpr std::uint64_t kSlice = 1 << 14;

struct Stage {
  Stones start = 0, goal = 0;
  std::vector<Roll> replay;
};

Stage Build(int size, int number, int difficulty) {
  morbane::StageForSolver built =
      morbane::MakeStageForSolver(static_cast<float>(number), size, static_cast<float>(difficulty));
  return Stage{built.start, built.goal, std::move(built.scramble_undone)};
}

// A roll's direction as one digit: 3 (dy + 1) + dx + 1, 0 up and to the left to 8 down and to
// the right (4, no move, is none).
char DirectionOf(const Roll& r) {
  return static_cast<char>('0' + 3 * (r.dy + 1) + r.dx + 1);
}

std::string Word(const std::vector<Roll>& rolls) {
  if (rolls.empty()) return "-";
  std::string word;
  for (const Roll& r : rolls) {
    word += static_cast<char>('0' + r.x);
    word += static_cast<char>('0' + r.y);
    word += DirectionOf(r);
  }
  return word;
}

std::optional<std::vector<Roll>> RollsOf(const std::string& word) {
  std::vector<Roll> rolls;
  if (word == "-") return rolls;
  if (word.size() % 3 != 0) return std::nullopt;
  for (std::size_t i = 0; i < word.size(); i += 3) {
    Roll r{word[i] - '0', word[i + 1] - '0', 0, 0};
    if (r.x < 0 || r.x > 7 || r.y < 0 || r.y > 7) return std::nullopt;
    const int d = word[i + 2] - '0';
    if (d < 0 || d > 8 || d == 4) return std::nullopt;
    r.dx = d % 3 - 1;
    r.dy = d / 3 - 1;
    rolls.push_back(r);
  }
  return rolls;
}

double ProcessMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

bool ParseInt(const char* text, long low, long high, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

bool IsTabledSize(int size) {
  return size == 4 || size == 6 || size == 8;
}

// What a search keeps: on 6 x 6 a quarter of the default tables, which proves the same stages
// sooner (their cost is mostly clearing the tables); on 8 x 8 the default, which the hard
// stages need.
morbane::solver::Limits LimitsOf(int size) {
  morbane::solver::Limits limits;
  if (size == 6) limits.near_goal = limits.searched = std::size_t{1} << 18;
  return limits;
}

int Solve(int size, int difficulty, int first, int last, std::uint64_t budget) {
  const double t0 = ProcessMs();
  for (int number = first; number <= last; ++number) {
    const Stage stage = Build(size, number, difficulty);
    morbane::solver::Search search(size, stage.start, stage.goal, LimitsOf(size));
    search.Offer(stage.replay);
    while (!search.Done() && search.Nodes() < budget) search.Step(kSlice);
    std::printf("%d %d %d %d %d %d %s %llu\n", size, difficulty, number, search.Best(),
                search.LowerBound(), search.Proven() ? 1 : 0,
                search.Best() >= 0 ? Word(search.BestSolution()).c_str() : "-",
                static_cast<unsigned long long>(search.Nodes()));
  }
  const double t1 = ProcessMs();
  // A baseline measured beside the stages, to hold their time against: one search of the whole
  // 4 x 4 graph from far off its goal, as the solver's benchmark measures it.
  morbane::solver::Search whole(4, 0xFFFF ^ 0x0001, 0x0660);
  whole.Step(~std::uint64_t{0});
  std::printf("# %d stages in %.1f ms of processor time; the whole 4 x 4 graph in %.2f ms\n",
              last - first + 1, t1 - t0, ProcessMs() - t1);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

struct Known {
  int rolls = -1, lower = 0;
};

// Checks one line; the entry it gives, or a reason.
std::optional<std::string> Check(const std::string& line, int& size, int& difficulty, int& number,
                                 Known& entry) {
  std::istringstream in(line);
  int proven = 0;
  std::string word;
  unsigned long long nodes = 0;
  if (!(in >> size >> difficulty >> number >> entry.rolls >> entry.lower >> proven >> word >>
        nodes))
    return "not an entry";
  std::string rest;
  if (in >> rest) return "more than an entry";
  if (!IsTabledSize(size) || difficulty < 1 || difficulty > 5 || number < 0 || number > 32767)
    return "not a stage of the table";
  if (entry.rolls < 0 || entry.rolls > 255) return "no solution";
  if (entry.lower < 0 || entry.lower > entry.rolls) return "its bound above its solution";
  if ((proven == 1) != (entry.lower == entry.rolls) || (proven != 0 && proven != 1))
    return "proven without its bound at its solution, or the other way round";
  const std::optional<std::vector<Roll>> rolls = RollsOf(word);
  if (!rolls) return "its solution is not rolls";
  if (static_cast<int>(rolls->size()) != entry.rolls) return "its solution's length";
  const Stage stage = Build(size, number, difficulty);
  Stones s = stage.start;
  for (const Roll& r : *rolls) {
    if (!morbane::solver::IsLegal(size, s, r)) return "an illegal roll in its solution";
    s = morbane::solver::Apply(size, s, r);
  }
  if (s != stage.goal) return "its solution does not reach the goal";
  return std::nullopt;
}

int Merge(const char* table_path, int files, char** paths) {
  std::map<std::tuple<int, int, int>, Known> known;
  int bad = 0;
  for (int f = 0; f < files; ++f) {
    std::ifstream in(paths[f]);
    if (!in) {
      std::fprintf(stderr, "par_batch: cannot read %s\n", paths[f]);
      return 1;
    }
    std::string line;
    for (int at = 1; std::getline(in, line); ++at) {
      if (line.empty() || line[0] == '#') continue;
      int size = 0, difficulty = 0, number = 0;
      Known entry;
      if (const std::optional<std::string> why = Check(line, size, difficulty, number, entry)) {
        std::fprintf(stderr, "par_batch: %s:%d: %s\n", paths[f], at, why->c_str());
        ++bad;
        continue;
      }
      auto [it, fresh] = known.try_emplace({size, difficulty, number}, entry);
      if (!fresh) {
        it->second.rolls = std::min(it->second.rolls, entry.rolls);
        it->second.lower = std::max(it->second.lower, entry.lower);
        if (it->second.lower > it->second.rolls) {
          std::fprintf(stderr, "par_batch: %s:%d: a bound above another line's solution\n",
                       paths[f], at);
          ++bad;
        }
      }
    }
  }
  if (bad > 0) {
    std::fprintf(stderr, "par_batch: %d lines do not check; %s is not written\n", bad, table_path);
    return 1;
  }
  morbane::solver::ParTableWriter table;
  int entries[3][5] = {}, proven[3][5] = {};
  for (const auto& [stage, entry] : known) {
    const auto [size, difficulty, number] = stage;
    table.Set(number, size, difficulty,
              TabledPar{entry.rolls, entry.lower, entry.lower == entry.rolls});
    ++entries[size / 2 - 2][difficulty - 1];
    proven[size / 2 - 2][difficulty - 1] += entry.lower == entry.rolls;
  }
  const std::vector<std::uint8_t> bytes = table.Bytes();
  const std::string temporary = std::string(table_path) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "par_batch: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), table_path) != 0) {
    std::fprintf(stderr, "par_batch: cannot write %s\n", table_path);
    return 1;
  }
  std::printf("%s: %zu bytes, %zu entries\n", table_path, bytes.size(), known.size());
  std::printf("size difficulty  entries  proven\n");
  for (int k = 0; k < 3; ++k)
    for (int d = 0; d < 5; ++d)
      if (entries[k][d] > 0)
        std::printf("%4d %10d  %7d  %6d\n", 4 + 2 * k, d + 1, entries[k][d], proven[k][d]);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: par_batch solve SIZE DIFFICULTY FIRST LAST NODES\n"
               "       par_batch merge TABLE FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "solve" && argc == 7) {
    int size = 0, difficulty = 0, first = 0, last = 0;
    char* end = nullptr;
    const unsigned long long budget = std::strtoull(argv[6], &end, 10);
    if (!ParseInt(argv[2], 4, 8, size) || !IsTabledSize(size) ||
        !ParseInt(argv[3], 1, 5, difficulty) || !ParseInt(argv[4], 0, 32767, first) ||
        !ParseInt(argv[5], first, 32767, last) || end == argv[6] || *end != '\0' || budget == 0)
      return Usage();
    return Solve(size, difficulty, first, last, budget);
  }
  if (command == "merge" && argc >= 3) return Merge(argv[2], argc - 3, argv + 3);
  return Usage();
}
