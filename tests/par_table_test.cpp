// The table of pars: its file written and read back, malformed files refused, the stages it
// answers for, and the embedded table's entries against the live solver.
#include "solver/par_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/solver_stages.h"

namespace morbane {
namespace {

using solver::ParTable;
using solver::ParTableWriter;
using solver::TabledPar;

struct Entry {
  int number, size, difficulty;
  std::optional<TabledPar> par;
};

// A few entries in several runs: proven pars far apart (a wide run), entries not proven at both
// ends of the numbers, a run of entries not proven alone, and a par of 0.
const Entry kEntries[] = {
    {0, 4, 1, TabledPar{3, 3, true}},         {32767, 4, 1, TabledPar{9, 9, true}},
    {17, 4, 1, TabledPar{0, 0, true}},        {5, 6, 3, TabledPar{14, 12, false}},
    {6, 6, 3, TabledPar{12, 12, true}},       {32767, 6, 3, TabledPar{30, 2, false}},
    {0, 8, 5, TabledPar{40, 38, false}},      {100, 8, 5, TabledPar{255, 0, false}},
    {12345, 8, 2, TabledPar{200, 200, true}}, {12346, 8, 2, TabledPar{60, 60, true}},
};

ParTableWriter Written() {
  ParTableWriter writer;
  for (const Entry& e : kEntries) EXPECT_TRUE(writer.Set(e.number, e.size, e.difficulty, e.par));
  return writer;
}

TEST(ParTableFile, ReadsBackEveryEntryAndNoneElsewhere) {
  const std::vector<std::uint8_t> bytes = Written().Bytes();
  const std::optional<ParTable> table = ParTable::Parse(bytes);
  ASSERT_TRUE(table.has_value());
  int found = 0;
  for (int size : {4, 6, 8})
    for (int difficulty = 1; difficulty <= 5; ++difficulty)
      for (int number = 0; number < solver::kTabledNumbers; ++number) {
        std::optional<TabledPar> want;
        for (const Entry& e : kEntries)
          if (e.number == number && e.size == size && e.difficulty == difficulty) want = e.par;
        ASSERT_EQ(table->Of(number, size, difficulty), want)
            << number << "-" << size << "-" << difficulty;
        found += want.has_value();
      }
  EXPECT_EQ(found, static_cast<int>(std::size(kEntries)));
}

TEST(ParTableFile, AnEmptyTableIsSmallAndAnswersNone) {
  const std::vector<std::uint8_t> bytes = ParTableWriter().Bytes();
  EXPECT_LT(bytes.size(), 100u);
  const std::optional<ParTable> table = ParTable::Parse(bytes);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->Of(0, 4, 1), std::nullopt);
  EXPECT_EQ(table->Of(32767, 8, 5), std::nullopt);
}

TEST(ParTableFile, AFullRunTakesItsWidthInBits) {
  // 32768 proven pars of 10 to 20 take 4 bits each (values 2 to 12), not a byte.
  ParTableWriter writer;
  for (int n = 0; n < solver::kTabledNumbers; ++n)
    ASSERT_TRUE(writer.Set(n, 6, 4, TabledPar{10 + n % 11, 10 + n % 11, true}));
  const std::vector<std::uint8_t> bytes = writer.Bytes();
  EXPECT_EQ(bytes.size(), ParTableWriter().Bytes().size() + solver::kTabledNumbers / 2);
  const std::optional<ParTable> table = ParTable::Parse(bytes);
  ASSERT_TRUE(table.has_value());
  for (int n : {0, 1, 10, 11, 32767}) EXPECT_EQ(table->Of(n, 6, 4)->rolls, 10 + n % 11);
}

TEST(ParTableFile, StagesOutsideTheTableHaveNoEntry) {
  const std::vector<std::uint8_t> bytes = Written().Bytes();
  const std::optional<ParTable> table = ParTable::Parse(bytes);
  ASSERT_TRUE(table.has_value());
  const struct {
    int number, size, difficulty;
  } outside[] = {{-1, 4, 1}, {32768, 4, 1}, {0, 5, 1}, {0, 7, 1}, {0, 4, 0}, {0, 4, 6}};
  for (const auto& o : outside) EXPECT_EQ(table->Of(o.number, o.size, o.difficulty), std::nullopt);
  EXPECT_EQ(solver::ParTableRun(4, 1), 0);
  EXPECT_EQ(solver::ParTableRun(8, 5), 14);
  EXPECT_EQ(solver::ParTableRun(6, 0), -1);
}

TEST(ParTableFile, TheWriterRefusesWhatTheFileCannotHold) {
  const struct {
    int number, size, difficulty;
    TabledPar par;
  } refused[] = {
      {0, 4, 1, TabledPar{5, 6, false}},     // the bound above the solution
      {0, 4, 1, TabledPar{5, 4, true}},      // proven short of its bound
      {0, 4, 1, TabledPar{5, 5, false}},     // its bound at its solution, yet not proven
      {0, 4, 1, TabledPar{256, 256, true}},  // longer than a byte
      {0, 4, 1, TabledPar{5, -1, false}},    // a bound below nothing
      {-1, 4, 1, TabledPar{5, 5, true}},    {32768, 4, 1, TabledPar{5, 5, true}},
      {0, 5, 1, TabledPar{5, 5, true}},     {0, 4, 6, TabledPar{5, 5, true}},
  };
  ParTableWriter writer;
  for (const auto& r : refused) {
    EXPECT_FALSE(writer.Set(r.number, r.size, r.difficulty, r.par)) << r.par.rolls;
    EXPECT_EQ(writer.Of(0, 4, 1), std::nullopt);
  }
}

// Each change of a well-formed file that breaks it, by what it breaks.
TEST(ParTableFile, MalformedFilesAreRefused) {
  const std::vector<std::uint8_t> good = Written().Bytes();
  ASSERT_TRUE(ParTable::Parse(good).has_value());
  // The header: magic 0-3, version 4, runs 5, then each run's width, least, a zero byte and
  // the count of its entries not proven (two bytes), from byte 6 on, 5 bytes a run.
  const std::size_t run_6_3 = 6 + 5 * static_cast<std::size_t>(solver::ParTableRun(6, 3));
  const std::size_t run_4_2 = 6 + 5 * static_cast<std::size_t>(solver::ParTableRun(4, 2));
  const std::size_t end = good.size();
  const struct {
    const char* what;
    std::size_t at;
    int value;  // -1: cut the file here
  } breaks[] = {
      {"cut in the header", 40, -1},
      {"cut in the last list", end - 1, -1},
      {"another magic", 0, 'X'},
      {"another version", 4, 2},
      {"another count of runs", 5, 14},
      {"a width over a byte", run_6_3, 9},
      {"a run of nothing with a least", run_4_2 + 1, 3},
      {"a run of nothing with a list", run_4_2 + 3, 1},
      {"the zero byte set", run_6_3 + 2, 1},
      {"one listed entry more", run_6_3 + 3, 3},
      {"one listed entry less", run_6_3 + 3, 1},
      {"a listed entry's bound at its rolls", end - 1, 255},
      {"a listed entry's number elsewhere", end - 4, 0x63},
  };
  for (const auto& b : breaks) {
    std::vector<std::uint8_t> bad = good;
    if (b.value < 0)
      bad.resize(b.at);
    else
      bad[b.at] = static_cast<std::uint8_t>(b.value);
    EXPECT_FALSE(ParTable::Parse(bad).has_value()) << b.what;
  }
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_FALSE(ParTable::Parse(longer).has_value()) << "a byte after the end";
}

TEST(ParTableEmbedded, AnswersOnlyWholeStagesOfTheTable) {
  const struct {
    float number;
    int size;
    float difficulty;
  } outside[] = {{0.5f, 4, 1}, {-1, 4, 1}, {32768, 4, 1}, {40000, 6, 2},
                 {1, 4, 1.5f}, {1, 4, 0},  {1, 4, 6},     {1, 5, 1}};
  for (const auto& o : outside)
    EXPECT_EQ(solver::TabledParOf(o.number, o.size, o.difficulty), std::nullopt)
        << o.number << "-" << o.size << "-" << o.difficulty;
}

// The runs the batch has filled hold every stage, and where the batch proves every stage (the
// whole 4 x 4 graph is searched; the easy larger stages end within their budget) every entry
// is proven.
TEST(ParTableEmbedded, HoldsEveryStageOfTheFilledRuns) {
  const struct {
    int size, difficulty;
    bool all_proven;
  } filled[] = {{4, 1, true}, {4, 2, true},  {4, 3, true}, {4, 4, true},
                {4, 5, true}, {6, 1, true},  {6, 2, true}, {6, 3, true},
                {6, 4, true}, {6, 5, false}, {8, 1, true}, {8, 2, true}};
  for (const auto& run : filled) {
    int entries = 0, proven = 0;
    for (int n = 0; n < solver::kTabledNumbers; ++n) {
      const std::optional<TabledPar> par =
          solver::TabledParOf(static_cast<float>(n), run.size, static_cast<float>(run.difficulty));
      entries += par.has_value();
      proven += par && par->proven;
    }
    EXPECT_EQ(entries, solver::kTabledNumbers)
        << run.size << " x " << run.size << " " << run.difficulty;
    if (run.all_proven) {
      EXPECT_EQ(proven, solver::kTabledNumbers)
          << run.size << " x " << run.size << " " << run.difficulty;
    }
  }
}

// The embedded entries against the live solver on a sample of them: a proven par agrees with a
// live proof, no live solution is shorter than a proven par or a tabled bound, and no live bound
// exceeds a tabled solution.
TEST(ParTableEmbedded, SampledEntriesAgreeWithTheLiveSolver) {
  std::mt19937 random(35);
  std::uniform_int_distribution<int> number_of(0, solver::kTabledNumbers - 1);
  std::uniform_int_distribution<int> size_of(0, 2), difficulty_of(1, 5);
  int checked = 0, both_proven = 0, table_alone = 0, draws = 0;
  while (checked < 1000 && draws < 200000) {
    ++draws;
    const int size = solver::kTabledSizes[size_of(random)];
    const int difficulty = difficulty_of(random);
    const int number = number_of(random);
    const std::optional<TabledPar> par =
        solver::TabledParOf(static_cast<float>(number), size, static_cast<float>(difficulty));
    if (!par) continue;
    ++checked;
    const StageCase stage = GameStage(size, number, difficulty);
    solver::Search live(size, stage.start, stage.goal);
    live.Offer(stage.replay);
    live.Step(size == 4 ? 100000 : 3000);
    const std::string name =
        std::to_string(number) + "-" + std::to_string(size) + "-" + std::to_string(difficulty);
    ASSERT_GE(live.Best(), 0) << name;
    EXPECT_GE(par->rolls, live.LowerBound()) << name;
    EXPECT_GE(live.Best(), par->lower) << name;
    if (par->proven && live.Proven()) {
      ++both_proven;
      EXPECT_EQ(live.Best(), par->rolls) << name;
    }
    table_alone += par->proven && !live.Proven();
  }
  EXPECT_EQ(checked, 1000);
  EXPECT_GT(both_proven, 0);
  std::printf("%d entries checked, %d proven by both, %d by the table alone\n", checked,
              both_proven, table_alone);
}

}  // namespace
}  // namespace morbane
