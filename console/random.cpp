// The game's random-number generator: the 24-bit step, the reset by a negative argument, seeding.
#include "console/random.h"

#include <cstring>

namespace morbane {

namespace {

constexpr std::uint64_t kMultiplier = 16598013;  // FD43FD
constexpr std::uint64_t kIncrement = 12820163;   // C39EC3
constexpr std::uint32_t kMask = 0xFFFFFF;        // the seed keeps 24 bits
constexpr float kScale = 16777216.0f;            // 2^24

// A 24-bit seed over 2^24 is exact in single precision.
float SeedValue(std::uint32_t seed) {
  return static_cast<float>(seed & kMask) / kScale;
}

}  // namespace

float RandomGenerator::Random(float x) {
  // The decision is taken on the bit pattern, not on the value: a tiny positive number whose
  // upper 16 bits are zero counts as zero, and negative zero reseeds like any negative number.
  std::uint32_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  if ((bits >> 16) == 0) return SeedValue(RandomSeed);
  if ((bits >> 31) != 0) {
    // The low three bytes of the pattern plus the byte holding the sign, wrapped to 24 bits.
    RandomSeed = ((bits & kMask) + (bits >> 24)) & kMask;
  }
  RandomSeed = static_cast<std::uint32_t>((RandomSeed * kMultiplier + kIncrement) & kMask);
  return SeedValue(RandomSeed);
}

void RandomGenerator::SeedRandom(double n) {
  // Bytes 4..7 of the double (least significant first) as two words; their XOR becomes the
  // middle and high bytes of the seed. Shifts on the integer pattern keep this independent of
  // the host's byte order.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &n, sizeof bits);
  const auto w1 = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  const auto w2 = static_cast<std::uint32_t>((bits >> 48) & 0xFFFF);
  RandomSeed = (RandomSeed & 0xFF) + 256 * (w1 ^ w2);
}

}  // namespace morbane
