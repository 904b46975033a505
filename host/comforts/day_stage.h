// The stage of the day: one stage for a calendar date, from the date alone (the same in the
// window and on the page, on every machine), among stages whose par is proven; and the line of
// its result that the player copies or shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "flow/next_stage.h"

namespace morbane {

struct DayStage {
  std::string date;  // YYYY-MM-DD
  float number = 0;
  int size = 0;
  float difficulty = 0;
  int par = 0;  // proven
  StagePreset preset;
};

// The solver's work on a 4 x 4 stage, should the table of pars prove none of the stages the walk
// looks up (a table not embedded): every 4 x 4 position is in its tables, so this proves it.
inline constexpr std::uint64_t kDayStageNodes = 20000;

// The stage of `date` (YYYY-MM-DD, a day of the calendar; none for any other text). A hash of
// the date's text picks a first stage, number, board size and whole difficulty 2 to 5; the walk
// goes forward from it to the first stage worth playing whose par the table of pars proves.
std::optional<DayStage> DayStageOf(std::string_view date);

// Whether `date` is a day of the calendar written YYYY-MM-DD.
bool IsCalendarDate(std::string_view date);

// The stage's "N-S-D", as --stage and the page's ?stage= take it.
std::string DayStageText(const DayStage& stage);

// The line of a result on the day's stage, as it is copied:
// "MORBANE 2027-01-03 · 6 x 6 · solved in 12 rolls (par 12) · 0 hints", or "given up after 5
// rolls" for a stage given up.
std::string DayResultLine(const DayStage& stage, bool solved, int rolls, int hints);

// Whether a stage (its number, board size and difficulty) is the day's.
bool IsDayStage(const DayStage& stage, float number, int size, float difficulty);

}  // namespace morbane
