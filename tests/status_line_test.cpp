// The status line's words: what it tells in play and once the stage has ended, and that it keeps
// to its row, giving up the time, then the best, then the hints, before the farewell's keys.
#include "host/comforts/status_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace morbane {
namespace {

StatusFacts Facts(Language language, PlayEnding ending, bool farewell, int rolls, int hints) {
  StatusFacts f;
  f.started = true;
  f.stage = "31942ｰ8ｰ5";
  f.rolls = rolls;
  f.hints = hints;
  f.par = ParOfStage{rolls, false};
  f.seconds = 12 * 3600 + 34 * 60 + 56;
  f.ending = ending;
  f.farewell = farewell;
  f.next_stage = farewell;
  f.best = rolls;
  f.language = language;
  return f;
}

bool Has(const std::vector<std::string>& parts, const std::string& part) {
  return std::find(parts.begin(), parts.end(), part) != parts.end();
}

TEST(StatusLineTest, InPlayItTellsTheStageRollsParHintsAndTime) {
  const std::vector<std::string> parts =
      StatusParts(Facts(Language::kEnglish, PlayEnding::kNone, false, 1, 1));
  EXPECT_EQ(parts, (std::vector<std::string>{"Stage 31942ｰ8ｰ5", "1 roll", "par ≤ 1", "1 hint",
                                             "12:34:56"}));
  EXPECT_TRUE(StatusParts(StatusFacts{}).empty()) << "nothing before play";
}

TEST(StatusLineTest, EveryLineKeepsToItsRowAndTheFarewellKeepsItsKeys) {
  for (const Language language : {Language::kEnglish, Language::kJapanese}) {
    for (const PlayEnding ending : {PlayEnding::kNone, PlayEnding::kSolved, PlayEnding::kGivenUp}) {
      for (const int rolls : {2, 148}) {
        const bool farewell = ending != PlayEnding::kNone;
        const std::vector<std::string> parts =
            StatusParts(Facts(language, ending, farewell, rolls, rolls));
        SCOPED_TRACE(StatusText(Facts(language, ending, farewell, rolls, rolls)));
        EXPECT_LE(StatusCells(parts), kStatusRowCells);
        const bool ja = language == Language::kJapanese;
        if (farewell) {
          EXPECT_TRUE(Has(parts, ja ? "N 次の面" : "N next stage"));
          EXPECT_TRUE(Has(parts, ja ? "ESC 終了" : "ESC quit"));
          // The result and the par stay, whatever else goes.
          EXPECT_NE(parts[0].find(std::to_string(rolls)), std::string::npos);
          EXPECT_TRUE(Has(parts, (ja ? "最短 ≤ " : "par ≤ ") + std::to_string(rolls)));
        } else {
          EXPECT_TRUE(Has(parts, "12:34:56")) << "play keeps its time";
        }
      }
    }
  }
  // A short line gives up nothing: the farewell of a small stage in Japanese keeps all.
  StatusFacts small = Facts(Language::kJapanese, PlayEnding::kSolved, true, 2, 0);
  small.par = ParOfStage{2, true};
  const std::vector<std::string> all = StatusParts(small);
  EXPECT_TRUE(Has(all, "12:34:56"));
  EXPECT_TRUE(Has(all, "最高 2"));
}

}  // namespace
}  // namespace morbane
