// Tests of the random-number generator: the worked sequence, the reset, seeding and its pairs.
#include "console/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace morbane {
namespace {

constexpr std::uint32_t kSeedAfterReset = 3758214;  // 395886 hexadecimal

// The word that seeding puts into the middle and high bytes: read back from the seed, whose low
// byte seeding leaves alone.
std::uint32_t SeedWord(double n) {
  RandomGenerator rng;
  rng.RandomSeed = 0;
  rng.SeedRandom(n);
  return rng.RandomSeed >> 8;
}

TEST(RandomTest, StartsAtItsFixedValue) {
  RandomGenerator rng;
  EXPECT_EQ(rng.RandomSeed, 327680u);
  EXPECT_EQ(rng.Random(0), 327680.0f / 16777216.0f);
}

TEST(RandomTest, MinusOneResetsWhateverTheSeedWas) {
  for (const std::uint32_t before : {0u, 1u, 327680u, 4190342u, 16777215u}) {
    SCOPED_TRACE(before);
    RandomGenerator rng;
    rng.RandomSeed = before;
    EXPECT_EQ(rng.Random(-1), static_cast<float>(0.2240070104598999));
    EXPECT_EQ(rng.RandomSeed, kSeedAfterReset);
  }
}

TEST(RandomTest, StageOneSequence) {
  RandomGenerator rng;
  rng.Random(-1);
  rng.SeedRandom(1);
  EXPECT_EQ(rng.RandomSeed, 4190342u);  // 3FF086

  struct Draw {
    std::uint32_t seed;
    double result;
  };
  const Draw draws[] = {
      {5596465, 0.3335753083229065},   // 556531
      {1143600, 0.06816387176513672},  // 117330
      {9962803, 0.593829333782196},    // 980533
  };
  for (const Draw& draw : draws) {
    const float r = rng.Random(1);
    EXPECT_EQ(rng.RandomSeed, draw.seed);
    EXPECT_EQ(r, static_cast<float>(draw.result));
  }
}

TEST(RandomTest, ZeroRepeatsTheLastResultWithoutStepping) {
  RandomGenerator rng;
  rng.Random(-1);
  const float last = rng.Random(1);
  const std::uint32_t seed = rng.RandomSeed;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rng.Random(0), last);
    EXPECT_EQ(rng.RandomSeed, seed);
  }
  EXPECT_NE(rng.Random(1), last);
}

// Which way Random goes is read from the upper 16 bits and the sign of the pattern, not from
// the value: a positive denormal with an empty upper half counts as zero.
TEST(RandomTest, DecidesOnTheBitPattern) {
  const std::uint32_t zero_patterns[] = {0x00000000, 0x00000001, 0x0000FFFF};
  for (const std::uint32_t pattern : zero_patterns) {
    SCOPED_TRACE(pattern);
    RandomGenerator rng;
    rng.RandomSeed = 1143600;
    EXPECT_EQ(rng.Random(std::bit_cast<float>(pattern)), 1143600.0f / 16777216.0f);
    EXPECT_EQ(rng.RandomSeed, 1143600u);
  }

  // Every positive pattern with something in its upper half steps, as Random(1) does.
  const std::uint32_t step_patterns[] = {0x00010000, 0x3F800000, 0x7F7FFFFF, 0x7F800000};
  for (const std::uint32_t pattern : step_patterns) {
    SCOPED_TRACE(pattern);
    RandomGenerator rng;
    RandomGenerator reference;
    rng.RandomSeed = reference.RandomSeed = 4190342;
    EXPECT_EQ(rng.Random(std::bit_cast<float>(pattern)), reference.Random(1));
    EXPECT_EQ(rng.RandomSeed, 5596465u);
  }
}

// A negative argument resets the seed to its low 24 bits plus its top byte, wrapped to 24 bits,
// and then steps; a generator put at that reset value by hand and stepped must agree.
TEST(RandomTest, NegativeArgumentResetsFromItsPattern) {
  struct Case {
    std::uint32_t pattern;
    std::uint32_t reset;
  };
  const Case cases[] = {
      {0xBF800000, 0x8000BF},  // -1
      {0xC0200000, 0x2000C0},  // -2.5
      {0x80000000, 0x000080},  // negative zero is negative, not zero
      {0xFF7FFFFF, 0x8000FE},  // the most negative float: 7FFFFF + FF
      {0xFFFFFFFF, 0x0000FE},  // FFFFFF + FF wraps past 24 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    RandomGenerator rng;
    RandomGenerator reference;
    reference.RandomSeed = c.reset;
    const float expected = reference.Random(1);
    EXPECT_EQ(rng.Random(std::bit_cast<float>(c.pattern)), expected);
    EXPECT_EQ(rng.RandomSeed, reference.RandomSeed);
  }
}

// The generator runs through all 2^24 seeds before it repeats, and every result is the seed
// over 2^24: never 1, and 0 only at seed 0.
TEST(RandomTest, FullPeriodAndResultsBelowOne) {
  constexpr std::uint32_t kPeriod = 1u << 24;
  RandomGenerator rng;
  rng.RandomSeed = kSeedAfterReset;
  std::vector<bool> seen(kPeriod, false);
  for (std::uint32_t i = 0; i < kPeriod; ++i) {
    const float r = rng.Random(1);
    ASSERT_LT(rng.RandomSeed, kPeriod);
    ASSERT_FALSE(seen[rng.RandomSeed]) << "repeated after " << i << " steps";
    seen[rng.RandomSeed] = true;
    ASSERT_EQ(r, static_cast<float>(rng.RandomSeed) / 16777216.0f);
    ASSERT_LT(r, 1.0f);
    ASSERT_EQ(r == 0.0f, rng.RandomSeed == 0);
  }
  EXPECT_EQ(rng.RandomSeed, kSeedAfterReset);
}

TEST(RandomTest, SeedingKeepsTheLowByte) {
  for (const std::uint32_t before : {0x000000u, 0x1234ABu, 0xFFFFFFu}) {
    SCOPED_TRACE(before);
    RandomGenerator rng;
    rng.RandomSeed = before;
    rng.SeedRandom(1000);
    EXPECT_EQ(rng.RandomSeed, (before & 0xFF) | (0x008Fu << 8));
  }
}

TEST(RandomTest, SeedWordsOfStageNumbers) {
  struct Case {
    double n;
    std::uint32_t word;
  };
  const Case cases[] = {
      {1, 0x3FF0},    {2, 0x4000},     {3, 0x4008}, {4, 0x4010},  {100, 0x4059},
      {1000, 0x008F}, {32767, 0xBF1F}, {0, 0x0000}, {-1, 0xBFF0}, {1.5, 0x3FF8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(SeedWord(c.n), c.word);
  }
}

// Bytes 0..3 of the double do not take part: numbers differing only there seed alike.
TEST(RandomTest, LowHalfOfTheDoubleIsIgnored) {
  const double base = 1.5;
  const double filled = std::bit_cast<double>(std::bit_cast<std::uint64_t>(base) | 0xFFFFFFFFu);
  ASSERT_NE(base, filled);
  EXPECT_EQ(SeedWord(filled), SeedWord(base));
}

TEST(RandomTest, StageNumbersThatShareASeed) {
  const std::pair<int, int> pairs[] = {{4, 16387}, {5, 20483}, {6, 24579}, {7, 28675}, {32, 8193}};
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(a);
    RandomGenerator first;
    RandomGenerator second;
    first.Random(-1);
    second.Random(-1);
    first.SeedRandom(a);
    second.SeedRandom(b);
    EXPECT_EQ(first.RandomSeed, second.RandomSeed);
    EXPECT_EQ(first.Random(1), second.Random(1));
  }
  EXPECT_EQ(SeedWord(4), 0x4010u);

  std::map<std::uint32_t, int> numbers_per_word;
  for (int n = 0; n <= 32767; ++n) ++numbers_per_word[SeedWord(n)];
  int pairs_found = 0;
  int largest_group = 0;
  for (const auto& [word, count] : numbers_per_word) {
    if (count == 2) ++pairs_found;
    largest_group = std::max(largest_group, count);
  }
  EXPECT_EQ(pairs_found, 1124);
  EXPECT_EQ(largest_group, 2);
}

}  // namespace
}  // namespace morbane
