// Fuzzing the table of pars' reader: any bytes are refused or read as a table whose every entry
// holds (a bound never above its rolls, proven exactly when they meet), and the table written
// again from those entries reads back the same entries.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "solver/par_table.h"

namespace {

using morbane::solver::ParTable;
using morbane::solver::ParTableWriter;
using morbane::solver::TabledPar;

[[noreturn]] void Fail(const char* what, int number, int size, int difficulty) {
  std::fprintf(stderr, "par_table: %s at %d-%d-%d\n", what, number, size, difficulty);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<ParTable> table = ParTable::Parse(std::span<const std::uint8_t>(data, size));
  if (!table) return 0;
  ParTableWriter writer;
  for (const int board : morbane::solver::kTabledSizes)
    for (int d = 1; d <= morbane::solver::kTabledDifficulties; ++d)
      for (int n = 0; n < morbane::solver::kTabledNumbers; ++n) {
        const std::optional<TabledPar> e = table->Of(n, board, d);
        if (!e) continue;
        if (e->lower < 0 || e->lower > e->rolls || e->proven != (e->lower == e->rolls))
          Fail("an entry that does not hold", n, board, d);
        if (!writer.Set(n, board, d, e)) Fail("an entry the writer refuses", n, board, d);
      }
  const std::vector<std::uint8_t> again = writer.Bytes();
  const std::optional<ParTable> reread = ParTable::Parse(again);
  if (!reread) Fail("the table written again is refused", 0, 0, 0);
  for (const int board : morbane::solver::kTabledSizes)
    for (int d = 1; d <= morbane::solver::kTabledDifficulties; ++d)
      for (int n = 0; n < morbane::solver::kTabledNumbers; ++n)
        if (reread->Of(n, board, d) != table->Of(n, board, d))
          Fail("the table written again reads otherwise", n, board, d);
  return 0;
}
