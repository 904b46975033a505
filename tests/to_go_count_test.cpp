// The count of the rolls left (F5) and the hint's word where the player looks: on the status
// line and the title, and counted apart from the hints in the summary and the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "host/base/run_summary.h"
#include "host/comforts/status_line.h"
#include "host/comforts/title.h"
#include "host/keep/records.h"

namespace morbane {
namespace {

// Compares whole parts, not substrings, so a line whose part is "≤ 7 to go" does not count as
// having "7 to go". The `none` checks below depend on this to tell a proven count from a bound.
bool Has(const std::vector<std::string>& parts, const std::string& part) {
  return std::find(parts.begin(), parts.end(), part) != parts.end();
}

TEST(ToGoCountTest, TheStatusLineTellsTheRollsLeftAndAHintThatIsNotProven) {
  StatusFacts facts;
  facts.started = true;
  facts.stage = "983ｰ6ｰ3";
  facts.par = ParOfStage{6, true};
  struct Case {
    bool asked;
    std::optional<ParOfStage> to_go;
    HintNote note;
    std::vector<std::string> english, japanese;  // parts the line has
    std::vector<std::string> none;               // parts it has not
  };
  // A proven 7 reads bare, an unproven 9 gets the "≤", and an asked count with no value yet reads
  // as thinking. The fourth case carries a count of 7 that was not asked for: it must stay untold
  // while the hint's note still shows.
  const std::vector<Case> cases = {
      {true, ParOfStage{7, true}, HintNote::kNone, {"7 to go"}, {"残り 7 手"}, {"≤ 7 to go"}},
      {true, ParOfStage{9, false}, HintNote::kNone, {"≤ 9 to go"}, {"残り ≤ 9 手"}, {"9 to go"}},
      {true, std::nullopt, HintNote::kNone, {"to go: thinking…"}, {"残り 考え中…"}, {}},
      {false,
       ParOfStage{7, true},
       HintNote::kBestKnown,
       {"hint: best known, not proven"},
       {"ヒント: 最善手は未証明"},
       {"7 to go"}},
      {false, std::nullopt, HintNote::kThinking, {"hint: thinking…"}, {"ヒント: 考え中…"}, {}},
  };
  // All cases share one `facts`, so each pass sets every field that varies and puts `ending` back
  // before the next.
  for (const Case& c : cases) {
    facts.to_go_asked = c.asked;
    facts.to_go = c.to_go;
    facts.hint_note = c.note;
    facts.language = Language::kEnglish;
    const std::vector<std::string> english = StatusParts(facts);
    for (const std::string& part : c.english) EXPECT_TRUE(Has(english, part)) << part;
    for (const std::string& part : c.none) EXPECT_FALSE(Has(english, part)) << part;
    EXPECT_LE(StatusCells(english), kStatusRowCells);
    facts.language = Language::kJapanese;
    const std::vector<std::string> japanese = StatusParts(facts);
    for (const std::string& part : c.japanese) EXPECT_TRUE(Has(japanese, part)) << part;
    // Once the stage has ended, neither is told.
    facts.ending = PlayEnding::kSolved;
    // The language is still Japanese at this point; without the switch back, the English parts
    // would be missing for that reason alone and the check would prove nothing.
    facts.language = Language::kEnglish;
    for (const std::string& part : c.english) EXPECT_FALSE(Has(StatusParts(facts), part)) << part;
    facts.ending = PlayEnding::kNone;
  }
}

TEST(ToGoCountTest, TheTitleSaysSoOnlyOfAHintThatIsNotProven) {
  PlayReport report;
  report.started = true;
  report.board_size = 6;
  report.stage_number = 983;
  report.difficulty = 3;
  report.rolls = 4;
  const std::optional<ParOfStage> par = ParOfStage{11, false};
  EXPECT_EQ(PlayTitle(report, par), "MORBANE - Stage 983ｰ6ｰ3: 4 rolls (par ≤ 11)");
  EXPECT_EQ(PlayTitle(report, par, HintNote::kNone), "MORBANE - Stage 983ｰ6ｰ3: 4 rolls (par ≤ 11)");
  // The note comes after the par as a suffix of its own; the "≤ 11" is there in every title
  // because the par itself is unproven.
  EXPECT_EQ(PlayTitle(report, par, HintNote::kBestKnown),
            "MORBANE - Stage 983ｰ6ｰ3: 4 rolls (par ≤ 11) - hint: best known, not proven");
  EXPECT_EQ(PlayTitle(report, par, HintNote::kThinking),
            "MORBANE - Stage 983ｰ6ｰ3: 4 rolls (par ≤ 11) - hint: thinking…");
  // The solved stage drops the suffix even though a note is still passed in.
  report.ending = PlayEnding::kSolved;
  EXPECT_EQ(PlayTitle(report, par, HintNote::kBestKnown),
            "MORBANE - Stage 983ｰ6ｰ3: 4 rolls (par ≤ 11)");
}

TEST(ToGoCountTest, TheSummaryCountsThemApartFromTheHintsWhereThereAreAny) {
  RunFacts facts;
  facts.stage = "983ｰ6ｰ3";
  facts.ending = RunFacts::Ending::kSolved;
  facts.rolls = 9;
  facts.par = ParOfStage{6, true};
  facts.undos = 2;
  facts.hints = 1;
  facts.start_clock = "12:00:00";
  facts.end_clock = "12:03:12";
  // No count has been asked for yet, so the line leaves the part out instead of telling a zero.
  // The time is the difference of the two clocks, 12:03:12 less 12:00:00.
  const std::string without = SummaryLine(facts);
  EXPECT_EQ(
      without,
      "Stage 983ｰ6ｰ3: solved, 9 rolls (par 6), 2 undos, 1 hint, 0:03:12 from START to the end");
  facts.to_go_asks = 1;
  EXPECT_EQ(SummaryLine(facts),
            "Stage 983ｰ6ｰ3: solved, 9 rolls (par 6), 2 undos, 1 hint, 1 to-go count, 0:03:12 from "
            "START to the end");
  // Several asks take the plural, and the commas in the searched text pin the count as a part of
  // its own.
  facts.to_go_asks = 3;
  EXPECT_NE(SummaryLine(facts).find(", 3 to-go counts, "), std::string::npos);
}

// Number, size and difficulty are fixed, so every result built here lands on the same stage's
// record.
StageResult Solved(int rolls, int hints, int to_go) {
  StageResult result;
  result.number = 983;
  result.size = 6;
  result.difficulty = 3;
  result.solved = true;
  result.rolls = rolls;
  result.hints = hints;
  result.to_go = to_go;
  result.date = "2027-01-03";
  return result;
}

TEST(ToGoCountTest, TheRecordsKeepTheFewestOfASolvedStageApartFromTheHints) {
  Records records;
  std::string error;
  // Its 3 rolls and zero counts are lower than those of the solves that follow; if it were
  // counted, the fewest would be 0 and not the 1 expected below.
  StageResult given_up = Solved(3, 0, 0);
  given_up.solved = false;
  given_up.given_up = true;
  ASSERT_TRUE(records.Add(given_up, &error)) << error;
  // A stage never solved keeps no count, and its file has no line of it.
  EXPECT_FALSE(records.Find(983, 6, 3)->fewest_to_go);
  EXPECT_EQ(records.Text().find("\ntogo "), std::string::npos);
  ASSERT_TRUE(records.Add(Solved(9, 0, 4), &error)) << error;
  // Each minimum is kept on its own: the fewest counts, 1, come from this solve and the fewest
  // hints, 0, from the one before, though no single solve had both.
  ASSERT_TRUE(records.Add(Solved(7, 2, 1), &error)) << error;
  const StageRecord* stage = records.Find(983, 6, 3);
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->fewest_to_go, 1);
  EXPECT_EQ(stage->fewest_hints, 0);
  // Through the file and back.
  std::string reason;
  const std::optional<Records> again = Records::FromText(records.Text(), &reason);
  ASSERT_TRUE(again) << reason;
  EXPECT_EQ(*again->Find(983, 6, 3), *stage);
  // A file of a version without the counts reads as before; a count of no stage solved before
  // it is refused.
  std::string text = records.Text();
  const std::size_t togo = text.find("togo ");
  ASSERT_NE(togo, std::string::npos);
  std::string older = text;
  // The length runs up to and including the newline, so no blank line is left: for "togo 983 6 3
  // 1\n" the newline is at offset 14 and 15 characters go.
  older.erase(togo, older.find('\n', togo) + 1 - togo);
  const std::optional<Records> read = Records::FromText(older, &reason);
  ASSERT_TRUE(read) << reason;
  EXPECT_FALSE(read->Find(983, 6, 3)->fewest_to_go);
  EXPECT_FALSE(Records::FromText(older + "togo 7 4 1 0\n", &reason));
  // `text` still holds the stage's own line, so the second is refused outright, not merged as a
  // lower count.
  EXPECT_FALSE(Records::FromText(text + "togo 983 6 3 0\n", &reason));  // a second one
  // Solves with 7 rolls and with 0 hints were accepted above, which leaves the -1 as the reason
  // for the refusal.
  StageResult below = Solved(7, 0, -1);
  EXPECT_FALSE(records.Add(below, &error));
}

}  // namespace
}  // namespace morbane
