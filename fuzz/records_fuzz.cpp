// Fuzzing the records file: any text. A refusal is one tame line; records that are read hold
// together (counts, bests, days), write back as the very same text, and take one more stage.
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/message_checks.h"
#include "host/keep/records.h"

namespace {

using morbane::Records;
using morbane::StageRecord;
using morbane::fuzz::CheckMessage;
using morbane::fuzz::Fail;

// Reads the input as records and, when it is accepted, runs the same two checks twice: on the
// records as read, and again after one result has been added. One check compares the values with
// each other, the other writes the records out and reads them back. The code after a failed check
// counts on Fail not returning, since it dereferences what was just tested.
constexpr const char* kTarget = "records";

void CheckHoldsTogether(const Records& records, std::string_view input) {
  for (const StageRecord& stage : records.Stages()) {
    if (stage.played < 1 || stage.solved < 0 || stage.solved > stage.played)
      Fail(kTarget, "counts that cannot be", input);
    // With played 3 and solved 0, both bests must be absent and first_solved empty; with solved 1,
    // all three must be there. A solve need not be at par, so that flag is tested one way.
    const bool solved = stage.solved > 0;
    if (stage.best_rolls.has_value() != solved || stage.fewest_hints.has_value() != solved ||
        stage.first_solved.empty() == solved || (stage.solved_at_par && !solved))
      Fail(kTarget, "a best without a solve, or a solve without a best", input);
    // The dereferences rely on the check above, which has shown that a solved stage has both
    // values.
    if (solved && (*stage.best_rolls < 0 || *stage.fewest_hints < 0))
      Fail(kTarget, "a best below zero", input);
    if (!morbane::DayNumber(stage.last_played) ||
        (solved && !morbane::DayNumber(stage.first_solved)))
      Fail(kTarget, "a day that is no day", input);
    if (records.Find(stage.number, stage.size, stage.difficulty) == nullptr)
      Fail(kTarget, "a stage that is not found", input);
  }
  const morbane::Totals all = records.Overall();
  if (all.solved > all.played || all.solved_at_par > all.solved)
    Fail(kTarget, "totals that cannot be", input);
  for (const char* day : {"2024-05-02", "1970-01-01", "9999-12-31"})
    if (records.Streak(day) < 0 || records.Streak(day) > records.BestStreak())
      Fail(kTarget, "a streak past the best", input);
}

// The input itself is not compared with the text: what must stay the same is the text from one
// writing to the next.
void CheckRoundTrip(const Records& records, std::string_view input) {
  const std::string text = records.Text();
  std::string reason;
  const std::optional<Records> again = Records::FromText(text, &reason);
  if (!again) Fail(kTarget, "its own text is refused", reason);
  if (again->Text() != text) Fail(kTarget, "its own text reads back otherwise", input);
  // Equal texts would not show a field that Text leaves out, so the stages are compared too.
  if (again->Stages() != records.Stages()) Fail(kTarget, "the stages read back otherwise", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string reason;
  std::optional<Records> records = Records::FromText(input, &reason);
  if (!records) {
    if (reason.empty()) Fail(kTarget, "a refusal without a reason", input);
    CheckMessage(kTarget, reason, 200);
    return 0;
  }
  if (records->Writes()) Fail(kTarget, "records read from text would write", input);
  CheckHoldsTogether(*records, input);
  CheckRoundTrip(*records, input);

  // One more stage: the first one kept again, or a new one, solved on a day of its own.
  morbane::StageResult result;
  // A copy, because Add changes the records and the old size is needed for the bound below.
  const std::vector<StageRecord> before = records->Stages();
  // An even size picks the last stage again; otherwise the size becomes the number, so 37 bytes
  // give stage 37-4-1.5, which the records may already hold.
  if (!before.empty() && size % 2 == 0) {
    result.number = before.back().number;
    result.size = before.back().size;
    result.difficulty = before.back().difficulty;
  } else {
    result.number = static_cast<float>(size);
    result.size = 4;
    result.difficulty = 1.5f;
  }
  result.solved = true;
  result.rolls = static_cast<int>(size % 40);
  result.par = 20;
  result.par_proven = true;
  result.date = "2024-05-02";
  const StageRecord* was = records->Find(result.number, result.size, result.difficulty);
  // Copied out before Add, which may change or move the record that was points to.
  const int played = was != nullptr ? was->played : 0;
  if (!records->Add(result, &reason, nullptr)) Fail(kTarget, "a fit result is refused", reason);
  const StageRecord* now = records->Find(result.number, result.size, result.difficulty);
  // The count stays at INT_MAX instead of overflowing. An older, lower best may stand: best 3 with
  // 5 rolls now keeps 3.
  if (now == nullptr || now->played != (played == INT_MAX ? INT_MAX : played + 1) ||
      *now->best_rolls > result.rolls)
    Fail(kTarget, "the stage added is not counted", input);
  // Records read with more stages than the bound may keep their number, but must not grow past it.
  if (records->Stages().size() > std::max(before.size(), Records::kMostStages))
    Fail(kTarget, "more stages than the bound", input);
  if (records->Streak("2024-05-02") < 1) Fail(kTarget, "a stage solved today and no streak", input);
  CheckHoldsTogether(*records, input);
  CheckRoundTrip(*records, input);
  return 0;
}
