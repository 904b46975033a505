// The pace of the busy waits and the cadence of pictures, on a clock that the test moves.
#include "host/driver/pacer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "host/driver/present.h"

namespace morbane {
namespace {

constexpr double kShortest = 10.0;

TEST(PacerTest, SleepsAtLeastTheShortestSleepAroundTheDueTime) {
  Pacer pacer(kShortest);
  // Steps of 4 ms that take no time themselves: the first runs at once; the second finds the
  // due time (8) half the shortest sleep ahead and sleeps until half of it past (13).
  EXPECT_EQ(pacer.Step(4, 0), 0);
  EXPECT_DOUBLE_EQ(pacer.Step(4, 0), 13);
  // Woken after 5 ms to show a picture: 8 ms are left.
  EXPECT_DOUBLE_EQ(pacer.Remaining(5), 8);
  // A key ended the sleep there: the next step sleeps what is left with its own (due at 12).
  EXPECT_DOUBLE_EQ(pacer.Step(4, 5), 12);
  // That sleep ended 3 ms late, at 20: nothing is left, and the steps after it make up for it.
  EXPECT_EQ(pacer.Remaining(20), 0);
  EXPECT_EQ(pacer.Step(4, 20), 0);          // due at 16
  EXPECT_EQ(pacer.Step(4, 20), 0);          // due at 20
  EXPECT_EQ(pacer.Step(4, 20), 0);          // due at 24
  EXPECT_DOUBLE_EQ(pacer.Step(4, 20), 13);  // due at 28
}

TEST(PacerTest, BehindItRunsWithoutSleepingUntilItHasCaughtUp) {
  Pacer pacer(kShortest);
  pacer.Step(1, 0);
  // Steps that take 3 ms of real time each but cost 1 ms: the schedule falls behind and no step
  // sleeps.
  double now = 0;
  for (int i = 0; i < 20; ++i) {
    now += 3;
    EXPECT_EQ(pacer.Step(1, now), 0) << i;
  }
  // 60 ms of real time for 21 ms of steps: 39 ms behind, less than the greatest lag, so the
  // steps that follow catch up without sleeping (39 of them) and run 4 more before the
  // schedule is half the shortest sleep ahead.
  int without_sleep = 0;
  while (pacer.Step(1, now) == 0) ++without_sleep;
  EXPECT_EQ(without_sleep, 39 + 4);
  EXPECT_DOUBLE_EQ(pacer.Remaining(now), kShortest);
}

TEST(PacerTest, FarBehindItStartsAgainInsteadOfRushing) {
  Pacer pacer(kShortest);
  for (int i = 0; i < 5; ++i) pacer.Step(4, 0);
  // The process was stopped for half a second: the schedule starts again from now, so the steps
  // after it sleep as if they were the first.
  EXPECT_EQ(pacer.Step(4, 500), 0);
  EXPECT_DOUBLE_EQ(pacer.Step(4, 500), 13);
  // Behind by exactly the greatest lag is still caught up.
  Pacer edge(kShortest, 100);
  edge.Step(1, 0);
  EXPECT_EQ(edge.Step(1, 101), 0);  // due at 2: 99 behind
  EXPECT_EQ(edge.Step(1, 101), 0);
  EXPECT_EQ(edge.Remaining(101), 0);
}

TEST(PacerTest, RunningAheadItSleepsUntilTheDueTimeOnceTheShortestSleepAhead) {
  Pacer pacer(100);
  pacer.set_runs_ahead(true);
  EXPECT_EQ(pacer.AheadMs(0), 0);  // no schedule yet
  // Steps of 4 ms that take no time: 24 run at once, 96 ms ahead of now.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(pacer.Step(4, 0), 0) << i;
  EXPECT_DOUBLE_EQ(pacer.AheadMs(0), 96);
  EXPECT_DOUBLE_EQ(pacer.AheadMs(40), 56);
  // The 25th is the shortest sleep ahead: it sleeps until its due time, never past it.
  EXPECT_DOUBLE_EQ(pacer.Step(4, 0), 100);
  EXPECT_DOUBLE_EQ(pacer.Remaining(30), 70);
  EXPECT_EQ(pacer.Remaining(100), 0);
  EXPECT_EQ(pacer.AheadMs(100), 0);
  EXPECT_EQ(pacer.AheadMs(130), 0);  // behind: nothing ahead
  pacer.Restart();
  EXPECT_EQ(pacer.AheadMs(0), 0);
}

TEST(PacerTest, RestartForgetsTheSchedule) {
  Pacer pacer(kShortest);
  for (int i = 0; i < 3; ++i) pacer.Step(4, 0);
  EXPECT_DOUBLE_EQ(pacer.Remaining(0), 17);
  pacer.Restart();
  EXPECT_EQ(pacer.Remaining(0), 0);
  // A new schedule from 50, not one due at 12 + 4.
  EXPECT_EQ(pacer.Step(4, 50), 0);
  EXPECT_DOUBLE_EQ(pacer.Step(4, 50), 13);
}

// A platform on a fake clock: every step takes `work` ms of real time, every sleep lasts what
// was asked plus an oversleep that varies from sleep to sleep, as a real one does.
double RunPause(int steps, double cost, double work, double shortest, double oversleep,
                bool ahead = false) {
  Pacer pacer(shortest);
  pacer.set_runs_ahead(ahead);
  double now = 1000;
  const double start = now;
  std::uint32_t noise = 12345;
  for (int i = 0; i < steps; ++i) {
    now += work;
    const double sleep = pacer.Step(cost, now);
    if (sleep > 0) {
      noise = noise * 1103515245u + 12345u;
      now += sleep + oversleep * static_cast<double>(noise >> 16 & 0xFF) / 255.0;
    }
  }
  return now - start;
}

TEST(PacerTest, CountedPausesLastTheSumOfTheirStepsWithinOnePercent) {
  struct Case {
    const char* what;
    int steps;
    double cost;
  };
  const Case cases[] = {
      {"the introduction", 2000, 1.5},
      {"the title's pause", 3000, 0.5},
      {"a sweep of the flash", 260, 4.0},
  };
  for (const Case& c : cases) {
    for (const double shortest : {10.0, 16.7}) {
      for (const double oversleep : {0.0, 1.0, 4.0}) {
        const double expected = c.steps * c.cost;
        const double took = RunPause(c.steps, c.cost, 0.002, shortest, oversleep);
        EXPECT_NEAR(took, expected, expected * 0.01)
            << c.what << ", shortest sleep " << shortest << " ms, oversleep up to " << oversleep;
      }
    }
    // Running ahead, a pause ends with its last sleep, at its due time or later by the sleep's
    // own oversleep alone.
    for (const double oversleep : {0.0, 1.0, 4.0}) {
      const double expected = c.steps * c.cost;
      const double took = RunPause(c.steps, c.cost, 0.002, 100, oversleep, true);
      EXPECT_GE(took, expected - 100) << c.what << ", running ahead";
      EXPECT_LE(took, expected + oversleep + 1) << c.what << ", running ahead";
    }
  }
}

TEST(PacerTest, TheClockShownTicksAtEachHalfSecond) {
  // The clock is shown rounded to the nearest second, so it turns at x.5.
  EXPECT_NEAR(MillisUntilClockTicks(10.0), 500, 1e-6);
  EXPECT_NEAR(MillisUntilClockTicks(10.3), 200, 1e-6);
  EXPECT_NEAR(MillisUntilClockTicks(10.5), 1000, 1e-6);
  EXPECT_NEAR(MillisUntilClockTicks(10.75), 750, 1e-6);
  EXPECT_NEAR(MillisUntilClockTicks(86399.9), 600, 1e-6);  // 00:00:00 follows at midnight + 0.5
}

TEST(PresentCadenceTest, KeysAreAnsweredAtOnceOtherChangesOnceARefresh) {
  PresentCadence cadence(16);
  EXPECT_TRUE(cadence.Due(true, 0));  // the first picture
  EXPECT_FALSE(cadence.Due(false, 0));
  cadence.Presented(0);
  // The clock line changes 2 ms after a picture: it waits for the next refresh.
  EXPECT_FALSE(cadence.Due(true, 2));
  EXPECT_DOUBLE_EQ(cadence.WaitMs(2), 14);
  EXPECT_TRUE(cadence.Due(true, 16));
  // A key 3 ms after a picture: its answer goes at once.
  cadence.Presented(20);
  cadence.KeyDelivered();
  EXPECT_TRUE(cadence.Due(true, 23));
  EXPECT_EQ(cadence.WaitMs(23), 0);
  cadence.Presented(23);
  // The picture after the answer is paced again.
  EXPECT_FALSE(cadence.Due(true, 24));
  EXPECT_TRUE(cadence.Due(true, 39));
  // Nothing changed: nothing to show, key or not.
  cadence.KeyDelivered();
  EXPECT_FALSE(cadence.Due(false, 100));
}

}  // namespace
}  // namespace morbane
