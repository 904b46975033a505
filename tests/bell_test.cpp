// The window's bell holds a few rings at most, waiting or queued on the sound device: a storm of
// rings, such as the key help opened and closed thirty times a second, queues a second of beeps
// at most, and the bell falls silent within it once the storm ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "host/sdl/sdl_bell.h"

namespace morbane {
namespace {

// One beep as the bell queues it: 100 ms of tone and 200 ms of silence, 16-bit samples at
// 48 kHz, played at 96 bytes a millisecond.
constexpr std::size_t kBeepBytes = (4800 + 9600) * 2;
constexpr std::size_t kBytesPerMs = 96;

// The bell's worker and a device that plays what is queued, a millisecond at a time: the worker
// queues every ring it may take and looks at the queue every 20 ms, as the bell's does.
class Device {
 public:
  explicit Device(BellRings& rings) : rings_(rings) {}

  void Run(int ms) {
    for (int i = 0; i < ms; ++i) {
      while (rings_.Take()) {
        queued_ += kBeepBytes;
        ++beeps_;
      }
      queued_ -= std::min(queued_, kBytesPerMs);
      if (++now_ % 20 == 0) rings_.Queued(queued_, kBeepBytes);
      most_queued_ = std::max(most_queued_, queued_);
      if (queued_ > 0) last_sound_ = now_;
    }
  }
  std::size_t Queued() const { return queued_; }
  std::size_t MostQueued() const { return most_queued_; }
  int Beeps() const { return beeps_; }
  int Now() const { return now_; }
  int LastSound() const { return last_sound_; }

 private:
  BellRings& rings_;
  std::size_t queued_ = 0;
  std::size_t most_queued_ = 0;
  int beeps_ = 0;
  int now_ = 0;
  int last_sound_ = 0;
};

TEST(BellTest, AStormOfRingsQueuesAFewBeepsAndEndsWithinASecond) {
  struct Case {
    const char* name;
    int rings;
    int gap_ms;  // between two rings
  };
  const Case cases[] = {
      {"the key help opened and closed 30 times a second for 10 s", 300, 33},
      {"every millisecond", 2000, 1},
      {"all at once", 1000, 0},
      {"a ring every 0.4 s, slower than a beep", 30, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BellRings rings;
    Device device(rings);
    int kept = 0;
    for (int i = 0; i < c.rings; ++i) {
      kept += rings.Ring();
      EXPECT_LE(rings.Held(), BellRings::kMostHeld);
      device.Run(c.gap_ms);
    }
    const int storm_end = device.Now();
    device.Run(5000);
    EXPECT_EQ(device.Queued(), 0u);
    EXPECT_EQ(device.Beeps(), kept);
    // The queue never held more than a few beeps, and the last one ended within a second.
    EXPECT_LE(device.MostQueued(), BellRings::kMostHeld * kBeepBytes);
    EXPECT_LE(device.LastSound() - storm_end, 1000);
    // A ring at a time slower than a beep lasts is never dropped.
    if (c.gap_ms * kBytesPerMs > kBeepBytes) {
      EXPECT_EQ(kept, c.rings);
    } else {
      EXPECT_LT(kept, c.rings);
    }
  }
}

TEST(BellTest, ABellThatHasFallenSilentRingsAgainAndNothingIsLeftOver) {
  BellRings rings;
  EXPECT_EQ(rings.Held(), 0);
  for (int i = 0; i < BellRings::kMostHeld; ++i) EXPECT_TRUE(rings.Ring());
  EXPECT_FALSE(rings.Ring());  // the bell holds enough
  EXPECT_TRUE(rings.Take());
  // The device played it half: it still counts; played out, it frees its place.
  rings.Queued(kBeepBytes / 2, kBeepBytes);
  EXPECT_FALSE(rings.Ring());
  rings.Queued(0, kBeepBytes);
  EXPECT_TRUE(rings.Ring());
  // A device that could not be opened drops every ring held.
  rings.Drop();
  EXPECT_EQ(rings.Held(), 0);
  EXPECT_FALSE(rings.Take());
  EXPECT_TRUE(rings.Ring());
}

}  // namespace
}  // namespace morbane
