// The next stage: a stage number from the clock, passed over while its stage is not worth playing.
#include "host/core/next_stage.h"

#include <cstdio>

#include "console/console.h"
#include "flow/setup.h"

namespace morbane {
namespace {

// The numbers a random stage can have.
constexpr int kLastStageNumber = 32767;

// A number as the dialog's input takes it: whole numbers without a point, else the shortest form.
std::string Typed(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

float NextStageNumber(int board_size, float difficulty, double seconds_of_day,
                      std::optional<float> last) {
  const float first = StageNumberOfClock(FormatClock(seconds_of_day));
  float number = first;
  // Nearly every number is worth playing; should none be, the clock's number is taken as it is.
  for (int tried = 0; tried <= kLastStageNumber; ++tried) {
    if (number != last && WorthPlaying(MakeStageFor(number, board_size, difficulty))) return number;
    number = number >= kLastStageNumber ? 0 : number + 1;
  }
  return first;
}

std::optional<StagePreset> NextStageAfter(const RunOutcome& outcome, double seconds_of_day) {
  if (!outcome.Played || !outcome.Farewell()) return std::nullopt;
  const float number =
      NextStageNumber(outcome.BoardSize, outcome.Difficulty, seconds_of_day, outcome.StageNumber);
  return StagePreset{Typed(number), Typed(static_cast<float>(outcome.BoardSize)),
                     Typed(outcome.Difficulty)};
}

}  // namespace morbane
