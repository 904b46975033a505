// The solver where the machine's word width could change its answers: the regions' tables take a
// word of patterns by its index, a std::size_t of 32 bits on WebAssembly, and the page's search
// must bound a hard 8 x 8 stage as the native one does.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "solver/solver.h"
#include "solver/table.h"
#include "tests/solver_stages.h"

namespace morbane {
namespace {

namespace detail = solver::detail;

constexpr std::uint64_t kAll = ~std::uint64_t{0};

// The mask of a word of patterns covers all 64 of them, for an index as narrow as the page's
// std::size_t and for one wider than 32 bits; 63 names a bit that is never set.
TEST(SolverWidth, AWordsMaskCoversAllItsPatterns) {
  struct Case {
    std::uint32_t w;
    int a, b;
    std::uint64_t mask;
  };
  const Case narrow[] = {
      {5, 0, 63, kAll},             // bit 0 set, the other none
      {4, 0, 63, 0},                // neither set
      {6, 1, 2, 0},                 // both set
      {2, 1, 2, kAll},              // one of two
      {0x80000000u, 31, 63, kAll},  // the top bit of a 32-bit index against none
      {0x80000000u, 63, 31, kAll},
      {0xFFFFFFFFu, 63, 63, 0},
  };
  for (const Case& c : narrow) {
    SCOPED_TRACE(testing::Message() << c.w << " " << c.a << " " << c.b);
    EXPECT_EQ(detail::WordsBitsDiffer(c.w, c.a, c.b), c.mask);
    EXPECT_EQ(detail::WordsBitsDiffer(std::uint64_t{c.w}, c.a, c.b), c.mask);
  }
  struct WideCase {
    std::uint64_t w;
    int a, b;
    std::uint64_t mask;
  };
  const WideCase wide[] = {
      {std::uint64_t{1} << 40, 40, 63, kAll},
      {std::uint64_t{1} << 40 | 1, 40, 0, 0},
      {std::uint64_t{1} << 33, 33, 1, kAll},
      {std::uint64_t{1} << 32, 0, 63, 0},  // a bit above 32 does not stand for bit 0
      {(std::uint64_t{1} << 62) | (std::uint64_t{1} << 30), 62, 30, 0},
  };
  for (const WideCase& c : wide) {
    SCOPED_TRACE(testing::Message() << c.w << " " << c.a << " " << c.b);
    EXPECT_EQ(detail::WordsBitsDiffer(c.w, c.a, c.b), c.mask);
  }
}

// Stage 18094 of 8 x 8 at difficulty 4 with the page's limits: its scramble replay takes 32
// rolls, the search finds a solution of 20 and bounds the start far below 32. With masks of half
// a word the page's tables counted patterns as out of reach, and the search proved 32.
TEST(SolverWidth, TheSmallSearchOfAHardStageBoundsItAsTheNativeOneDoes) {
  const StageCase c = GameStage(8, 18094, 4);
  ASSERT_EQ(c.replay.size(), 32u);
  solver::Search search(8, c.start, c.goal, solver::Limits::Small());
  search.Offer(c.replay);
  ASSERT_EQ(search.Best(), 32);
  for (int slice = 0; slice < 400 && search.Best() > 20 && !search.Done(); ++slice)
    search.Step(1000);
  EXPECT_FALSE(search.Proven());
  EXPECT_EQ(search.Best(), 20);
  EXPECT_LE(search.LowerBound(), search.Best());
  EXPECT_LE(search.Estimate(c.start), search.Best());
}

}  // namespace
}  // namespace morbane
