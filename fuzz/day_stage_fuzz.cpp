// Fuzzing the date of the stage of the day: the value of --day-stage, and the date the page
// hands the game. Any bytes: a text that is no calendar date has no stage; a date has one that
// is worth playing, the same each time it is asked for, with a proven par, and its result's line
// names the date.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "flow/stage_trial.h"
#include "fuzz/message_checks.h"
#include "host/comforts/day_stage.h"

namespace {

using morbane::fuzz::Fail;

constexpr const char* kTarget = "day_stage";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<morbane::DayStage> day = morbane::DayStageOf(text);
  if (day.has_value() != morbane::IsCalendarDate(text))
    Fail(kTarget, "a stage exactly for a calendar date", text);
  if (!day) return 0;
  if (day->date != text) Fail(kTarget, "the stage names another date", day->date);
  if (!morbane::WorthPlaying(morbane::MakeStageFor(day->number, day->size, day->difficulty)))
    Fail(kTarget, "the stage is not worth playing", morbane::DayStageText(*day));
  if (day->par <= 0) Fail(kTarget, "a par of no rolls", morbane::DayStageText(*day));
  const std::optional<morbane::DayStage> again = morbane::DayStageOf(text);
  if (!again || morbane::DayStageText(*again) != morbane::DayStageText(*day) ||
      again->par != day->par)
    Fail(kTarget, "another stage the second time", text);
  const std::string line = morbane::DayResultLine(*day, true, day->par, 0);
  if (line.find(text) == std::string::npos) Fail(kTarget, "the line leaves out the date", line);
  return 0;
}
