// The next stage: a stage number from the clock, passed over while its stage is not worth playing.
#include "flow/next_stage.h"

#include <cstdio>

#include "console/console.h"
#include "console/line_parser.h"
#include "flow/setup.h"

namespace morbane {
namespace {

// The numbers a random stage can have.
constexpr int kLastStageNumber = 32767;

}  // namespace

std::string TypedNumber(float value) {
  // Six digits would round a difficulty such as 2.1213204 to another number, and so to another
  // stage: the digits grow until the text reads back as the very number.
  char text[32];
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (const std::optional<float> back = ParseAnswer(text); back && *back == value) break;
  }
  return text;
}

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
  return StagePreset{TypedNumber(number), TypedNumber(static_cast<float>(outcome.BoardSize)),
                     TypedNumber(outcome.Difficulty)};
}

}  // namespace morbane
