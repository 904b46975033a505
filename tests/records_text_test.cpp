// Tests of the records put into words (host/keep/records_text.h): the F1 panel's line and the
// summary of the page's Records button.
#include "host/keep/records_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morbane {
namespace {

StageResult Result(float number, int size, float difficulty, bool solved, int rolls, int hints,
                   const char* date) {
  StageResult result;
  result.number = number;
  result.size = size;
  result.difficulty = difficulty;
  result.solved = solved;
  result.given_up = !solved;
  result.rolls = rolls;
  result.hints = hints;
  result.par = 2;
  result.par_proven = true;
  result.date = date;
  return result;
}

Records Played(const std::vector<StageResult>& results) {
  Records records;
  for (const StageResult& result : results) {
    std::string error;
    EXPECT_TRUE(records.Add(result, &error)) << error;
  }
  return records;
}

TEST(RecordsTextTest, ThePanelLineCountsTheStagesAndTheDaysInARow) {
  EXPECT_EQ(RecordsPanelLine(Records(), "2026-05-01").keys, "");
  const Records records =
      Played({Result(1, 4, 1, true, 2, 0, "2026-04-30"), Result(2, 6, 3, true, 9, 1, "2026-05-01"),
              Result(3, 8, 5, false, 4, 0, "2026-05-01")});
  const KeyPanelLine line = RecordsPanelLine(records, "2026-05-01");
  EXPECT_EQ(line.keys, "Records");
  EXPECT_EQ(line.what, "2 of 3 solved, 1 at par; 2 days in a row");
  // A day without a stage solved ends the run of days.
  EXPECT_EQ(RecordsPanelLine(records, "2026-05-03").what,
            "2 of 3 solved, 1 at par; 0 days in a row");
  EXPECT_EQ(
      RecordsPanelLine(Played({Result(1, 4, 1, true, 2, 0, "2026-05-01")}), "2026-05-01").what,
      "1 of 1 solved, 1 at par; 1 day in a row");
}

TEST(RecordsTextTest, TheSummaryHasTheTotalsOfEachSizeAndDifficultyTheStreakAndTheStages) {
  EXPECT_EQ(RecordsSummary(Records(), "2026-05-01"),
            std::vector<std::string>{"No stage played yet."});
  const Records records =
      Played({Result(1, 4, 1, true, 3, 2, "2026-04-30"), Result(1, 4, 1, true, 2, 0, "2026-05-01"),
              Result(2024, 4, 1.5f, false, 4, 0, "2026-05-01"),
              Result(983, 6, 3, true, 11, 1, "2026-05-01")});
  const std::vector<std::string> expected = {
      "All stages: 3 of 4 solved, 1 at par.",
      "4 x 4, difficulty 1: 2 of 3 solved, 1 at par.",
      "6 x 6, difficulty 3: 1 of 1 solved, 0 at par.",
      "Streak: 2 days in a row; the longest 2 days.",
      // The last played first; the best rolls and the fewest hints of the solved runs.
      "Stage 983-6-3: best 11 rolls, 1 hint; solved 1 of 1.",
      "Stage 2024-4-1.5: not solved yet, 1 play.",
      "Stage 1-4-1: best 2 rolls, 0 hints, at par; solved 2 of 2.",
  };
  EXPECT_EQ(RecordsSummary(records, "2026-05-01"), expected);
  // Only as many stages as asked for, and how many more there are.
  const std::vector<std::string> one = RecordsSummary(records, "2026-05-01", 1);
  ASSERT_EQ(one.size(), 6u);
  EXPECT_EQ(one[4], "Stage 983-6-3: best 11 rolls, 1 hint; solved 1 of 1.");
  EXPECT_EQ(one[5], "2 stages played before these.");
}

}  // namespace
}  // namespace morbane
