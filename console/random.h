// The game's random-number generator: a 24-bit linear congruential generator.
#pragma once

#include <cstdint>

namespace morbane {

class RandomGenerator {
 public:
  // x > 0: the next number; x = 0: the last number again; x < 0: reseed from the bit pattern
  // of x, then the next number. The result r is a multiple of 2^-24 with 0 <= r < 1.
  float Random(float x);
  // Replaces the middle and high bytes of the seed with a word made from the bit pattern of n
  // as a double; the low byte stays.
  void SeedRandom(double n);

  std::uint32_t RandomSeed = 327680;  // 24 bits; the value at program start
};

}  // namespace morbane
