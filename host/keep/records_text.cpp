// The records put into words for the player: the F1 panel's line and the page's summary.
#include "host/keep/records_text.h"

#include "host/keep/state_file.h"

namespace morbane {
namespace {

// Only exactly 1 takes the singular, so a count of 0 reads "0 days".
std::string Count(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "3 of 5 solved, 1 at par".
std::string Solved(const Totals& totals) {
  return std::to_string(totals.solved) + " of " + std::to_string(totals.played) + " solved, " +
         std::to_string(totals.solved_at_par) + " at par";
}

}  // namespace

KeyPanelLine RecordsPanelLine(const Records& records, const std::string& today) {
  const Totals all = records.Overall();
  // Returning before Solved keeps "0 of 0 solved" off the panel.
  if (all.played == 0) return {};
  return {"Records", Solved(all) + "; " + Count(records.Streak(today), "day", "days") + " in a row",
          true};
}

std::vector<std::string> RecordsSummary(const Records& records, const std::string& today,
                                        std::size_t stages) {
  const Totals all = records.Overall();
  if (all.played == 0) return {"No stage played yet."};
  std::vector<std::string> lines{"All stages: " + Solved(all) + "."};
  // Fifteen pairs are asked for, so the lines come by size first and then by difficulty. A pair
  // with no plays adds no line.
  for (const int size : {4, 6, 8}) {
    for (int difficulty = 1; difficulty <= 5; ++difficulty) {
      const Totals totals = records.TotalsFor(size, difficulty);
      if (totals.played == 0) continue;
      lines.push_back(std::to_string(size) + " x " + std::to_string(size) + ", difficulty " +
                      std::to_string(difficulty) + ": " + Solved(totals) + ".");
    }
  }
  lines.push_back("Streak: " + Count(records.Streak(today), "day", "days") +
                  " in a row; the longest " + Count(records.BestStreak(), "day", "days") + ".");
  const std::vector<StageRecord> played = records.Stages();
  // Both limits are needed: `stages` may be 0 or larger than the list. With 12 stages and a limit
  // of 10, the loop writes 10 lines and the test after it reports the other 2.
  for (std::size_t i = 0; i < played.size() && i < stages; ++i) {
    const StageRecord& stage = played[i];
    std::string line = "Stage " + FloatWord(stage.number) + "-" + std::to_string(stage.size) + "-" +
                       FloatWord(stage.difficulty) + ": ";
    // `best_rolls` decides the whole shape of the line. Without it there is no best to
    // dereference, so only the plays are counted, and hints and par are left out.
    if (stage.best_rolls) {
      line += "best " + Count(*stage.best_rolls, "roll", "rolls");
      if (stage.fewest_hints) line += ", " + Count(*stage.fewest_hints, "hint", "hints");
      if (stage.solved_at_par) line += ", at par";
      line += "; solved " + std::to_string(stage.solved) + " of " + std::to_string(stage.played);
    } else {
      line += "not solved yet, " + Count(stage.played, "play", "plays");
    }
    lines.push_back(line + ".");
  }
  // The strict comparison keeps the unsigned subtraction from wrapping round when fewer stages
  // were played than asked for, and avoids a line about 0 stages when the numbers are equal.
  if (played.size() > stages)
    lines.push_back(Count(static_cast<int>(played.size() - stages), "stage", "stages") +
                    " played before these.");
  return lines;
}

}  // namespace morbane
