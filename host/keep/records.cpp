// The player's records: counting a stage's result, reading and writing their file, and the
// streak of days.
#include "host/keep/records.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "host/base/escape.h"
#include "host/base/platform.h"
#include "host/keep/state_file.h"

namespace morbane {
namespace {

// Keeps per-stage bests, per-difficulty totals, a day streak and a ladder level in maps and
// counters, with a line-based text form as their lasting copy. Load parses that text through
// FromText, and the Read helpers refuse fields that contradict each other. Add checks a result and
// hands Count to Update, which takes the folder's lock, reads the file afresh, applies the change
// to what it found and writes Text back. An empty folder_ marks records that live in memory only,
// so the same calls then change the object and touch no file. Text and FromText must stay in step,
// because every update passes through both.
constexpr std::string_view kKind = "records";
constexpr int kVersion = 1;
constexpr const char* kFileName = "records";

// Stops at INT_MAX, since one more step would be signed overflow.
void Bump(int& count) {
  if (count < INT_MAX) ++count;
}

bool IsBoardSize(int size) {
  return size == 4 || size == 6 || size == 8;
}
// Written as two positive comparisons, so a NaN fails both and is refused.
bool IsDifficulty(float difficulty) {
  return difficulty >= 1 && difficulty <= 5;
}
// Totals are keyed by the whole part, so 2.1213204 counts under 2. With the difficulty already
// held to 1 to 5, the result is 1 to 5 too, the range ReadTotal accepts.
int WholeDifficulty(float difficulty) {
  return static_cast<int>(std::floor(difficulty));
}

// A par that is not proven earns nothing, however few the rolls. With a proven par of 12, 12 rolls
// count and 13 do not.
bool SolvedAtPar(const StageResult& result) {
  return result.solved && result.par && result.par_proven && result.rolls <= *result.par;
}

// Why no stage can end with `result`, or "" when one can.
std::string Unfit(const StageResult& result) {
  if (!std::isfinite(result.number)) return "the stage number is not a number";
  if (!IsBoardSize(result.size)) return "the board size is none of 4, 6 and 8";
  if (!IsDifficulty(result.difficulty)) return "the difficulty is outside 1 to 5";
  if (result.solved && result.given_up) return "it is solved and given up at once";
  if (result.rolls < 0 || result.hints < 0 || result.undos < 0 || result.to_go < 0)
    return "a count below zero";
  if (result.par && *result.par < 0) return "a par below zero";
  if (!DayNumber(result.date)) return "the date \"" + Escaped(result.date) + "\" is no day";
  return "";
}

// The counterpart of ReadCount: a missing count is written as "-", so that it cannot be mistaken
// for a count of 0.
std::string CountWord(const std::optional<int>& count) {
  return count ? std::to_string(*count) : "-";
}

// A count that is "-" exactly when `none`, else at least 0.
bool ReadCount(std::string_view word, bool none, std::optional<int>& count) {
  if (none) return word == "-";
  count = WordInt(word);
  return count && *count >= 0;
}

// Gives nothing both for a word that is no integer and for one below `least`, so callers have a
// single test to make.
std::optional<int> ReadWhole(std::string_view word, int least) {
  const std::optional<int> value = WordInt(word);
  return value && *value >= least ? value : std::nullopt;
}

// Fills `stage` from the twelve words of a stage line, in the order StageLine writes them. On a
// refusal `stage` may be partly filled, so the caller must drop it. The fewest to-go count is not
// among these words; it comes on a line of its own.
bool ReadStage(const std::vector<std::string_view>& w, StageRecord& stage) {
  if (w.size() != 12) return false;
  const std::optional<float> number = WordFloat(w[1]);
  const std::optional<int> size = WordInt(w[2]);
  const std::optional<float> difficulty = WordFloat(w[3]);
  const std::optional<int> played = ReadWhole(w[4], 1);
  const std::optional<int> solved = ReadWhole(w[5], 0);
  const std::optional<long long> order = WordLong(w[11]);
  // The optionals are tested before they are dereferenced, so the order of these conditions
  // matters.
  if (!number || !size || !IsBoardSize(*size) || !difficulty || !IsDifficulty(*difficulty) ||
      !played || !solved || *solved > *played || (w[6] != "0" && w[6] != "1") || !order ||
      *order < 0 || !DayNumber(w[10]))
    return false;
  stage.number = *number;
  stage.size = *size;
  stage.difficulty = *difficulty;
  stage.played = *played;
  stage.solved = *solved;
  stage.solved_at_par = w[6] == "1";
  // A stage never solved must have "-" for best rolls, fewest hints and first day, and no par
  // mark; a solved one must have all three. With 3 played and 0 solved, a best of 14 is refused.
  const bool never = *solved == 0;
  if ((never && stage.solved_at_par) || !ReadCount(w[7], never, stage.best_rolls) ||
      !ReadCount(w[8], never, stage.fewest_hints) || (never ? w[9] != "-" : !DayNumber(w[9])))
    return false;
  if (!never) stage.first_solved = std::string(w[9]);
  stage.last_played = std::string(w[10]);
  stage.order = *order;
  return true;
}

// Count makes a total only to bump its plays at once, so a line with 0 played is refused. Solved
// may not exceed played, nor solved at par exceed solved: 5 3 2 passes, 5 2 3 does not.
bool ReadTotal(const std::vector<std::string_view>& w, std::pair<int, int>& key, Totals& totals) {
  if (w.size() != 6) return false;
  const std::optional<int> size = WordInt(w[1]);
  const std::optional<int> difficulty = WordInt(w[2]);
  const std::optional<int> played = ReadWhole(w[3], 1);
  const std::optional<int> solved = ReadWhole(w[4], 0);
  const std::optional<int> at_par = ReadWhole(w[5], 0);
  if (!size || !IsBoardSize(*size) || !difficulty || *difficulty < 1 || *difficulty > 5 ||
      !played || !solved || !at_par || *solved > *played || *at_par > *solved)
    return false;
  key = {*size, *difficulty};
  totals = {*played, *solved, *at_par};
  return true;
}

// "streak - 0 0" before any stage is solved; else the last day, at least 1 day, the best.
bool ReadStreak(const std::vector<std::string_view>& w, std::string& day, int& days, int& best) {
  if (w.size() != 4) return false;
  const std::optional<int> in_a_row = ReadWhole(w[2], 0);
  const std::optional<int> most = ReadWhole(w[3], 0);
  // Count raises the best whenever the current run passes it, so a run longer than the best cannot
  // have been written.
  if (!in_a_row || !most || *in_a_row > *most) return false;
  if (w[1] == "-") {
    if (*in_a_row != 0 || *most != 0) return false;
    day.clear();
  } else {
    if (!DayNumber(w[1]) || *in_a_row < 1) return false;
    day = std::string(w[1]);
  }
  days = *in_a_row;
  best = *most;
  return true;
}

// Words are separated by single spaces and none may be empty, or ReadStage would find the wrong
// number of them; hence the "-" for a missing first day.
std::string StageLine(const StageRecord& stage) {
  return "stage " + FloatWord(stage.number) + " " + std::to_string(stage.size) + " " +
         FloatWord(stage.difficulty) + " " + std::to_string(stage.played) + " " +
         std::to_string(stage.solved) + " " + (stage.solved_at_par ? "1" : "0") + " " +
         CountWord(stage.best_rolls) + " " + CountWord(stage.fewest_hints) + " " +
         (stage.first_solved.empty() ? "-" : stage.first_solved) + " " + stage.last_played + " " +
         std::to_string(stage.order) + "\n";
}

// The civil calendar's day count (proleptic Gregorian), 1970-01-01 being day 0.
long DaysFromCivil(int year, int month, int day) {
  // Years are taken to begin in March, which puts the leap day last; January and February so
  // belong to the year before.
  year -= month <= 2 ? 1 : 0;
  // Division truncates toward zero, so a negative year is shifted first to round down: year -1
  // gives era -1, and year_of_era is then 399 rather than negative.
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long year_of_era = year - era * 400;
  // March becomes month 0, and (153 * m + 2) / 5 gives the days before month m: April is m = 1,
  // and 155 / 5 = 31, the length of March.
  const long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era of 400 years has 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01,
  // which makes the latter day 0.
  return era * 146097 + day_of_era - 719468;
}

}  // namespace

// Floats are compared exactly, so difficulties 2 and 2.1213204 are separate stages. The order
// would break down on a NaN, which must never reach a key.
bool Records::Key::operator<(const Key& other) const {
  return std::tie(number, size, difficulty) < std::tie(other.number, other.size, other.difficulty);
}

std::optional<long> DayNumber(std::string_view date) {
  // The length is checked first, so that the fixed positions below are all inside the text.
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  const std::optional<int> year = WordInt(date.substr(0, 4));
  const std::optional<int> month = WordInt(date.substr(5, 2));
  const std::optional<int> day = WordInt(date.substr(8, 2));
  // Digits only: WordInt would take a minus.
  for (const std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9})
    if (date[at] < '0' || date[at] > '9') return std::nullopt;
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
  // February gains its 29th day only in a leap year: 2024-02-29 passes and 2023-02-29 does not.
  if (*day > kDays[*month - 1] + (*month == 2 && leap ? 1 : 0)) return std::nullopt;
  return DaysFromCivil(*year, *month, *day);
}

// The fields are padded with zeros to a fixed width, so for four-digit years comparing two dates
// as strings also orders them by day. Count depends on this for the first and last days.
std::string LocalDate(std::time_t when) {
  const std::tm local = LocalTime(when);
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return date;
}

Records Records::Load(const std::string& folder, std::string* note, Keeping keeping) {
  if (folder.empty()) {
    if (note != nullptr) *note = "the system names no folder to keep records in: none are kept";
    return Records();
  }
  // The callback both judges the text and leaves the parsed records here, so the file need not be
  // parsed a second time.
  std::optional<Records> read;
  const KeptFile kept = ReadKeptFile(
      folder, kFileName, "records",
      [&read](std::string_view text, std::string* reason) {
        read = FromText(text, reason);
        return read.has_value();
      },
      keeping == Keeping::kWrite ? SetAside::kUnderLock : SetAside::kNever);
  if (!kept.note.empty() && note != nullptr) *note = kept.note;
  // No text, or text that did not parse, means starting fresh.
  Records records = kept.text.empty() || !read ? Records() : std::move(*read);
  // Only here do loaded records become ones that write. Read-only ones, and ones whose file may
  // not be replaced, keep an empty folder_ and count in memory.
  if (keeping == Keeping::kWrite && kept.writable) records.folder_ = folder;
  return records;
}

// A refused result returns before Update, so neither the memory nor the file changes.
bool Records::Add(const StageResult& result, std::string* error, std::string* note) {
  if (const std::string unfit = Unfit(result); !unfit.empty()) {
    if (error != nullptr) *error = "a stage's result is not counted: " + unfit;
    return false;
  }
  return Update([&result](Records& records) { records.Count(result); }, error, note);
}

bool Records::SetLevel(int level, std::string* error, std::string* note) {
  // Levels below 1 are raised to 1, the least that FromText accepts on a ladder line.
  level = std::max(level, 1);
  // An unchanged level takes no lock and writes nothing.
  if (level == level_) return true;
  return Update([level](Records& records) { records.level_ = level; }, error, note);
}

// `change` is applied exactly once on each path: to this object when the file is out of reach,
// otherwise to the records just read from it. The return value tells whether the change was kept
// as asked, not whether it was made.
bool Records::Update(const std::function<void(Records&)>& change, std::string* error,
                     std::string* note) {
  if (folder_.empty()) {
    change(*this);
    return true;
  }
  // Held in scope to the end of the function, so that reading, changing and writing are one step
  // to other programs that take the same lock.
  const StateLock lock = StateLock::Take(folder_);
  if (lock.state() == StateLock::State::kBusy) {
    // The file is left alone, but the change still shows in this run, and folder_ stays set so
    // that a later update tries again.
    change(*this);
    if (error != nullptr) *error = "this stage is not kept in the records: " + lock.reason();
    return false;
  }
  std::optional<Records> read;
  const KeptFile kept = ReadKeptFile(
      folder_, kFileName, "records",
      [&read](std::string_view text, std::string* reason) {
        read = FromText(text, reason);
        return read.has_value();
      },
      lock.state() == StateLock::State::kHeld ? SetAside::kLockHeld : SetAside::kUnderLock);
  if (!kept.note.empty() && note != nullptr) *note = kept.note;
  if (!kept.writable) {
    // The file is still there and cannot be read: it is never written over.
    change(*this);
    // From here on the records are in memory only, so later updates take the first branch and
    // report success without a file.
    folder_.clear();
    if (error != nullptr) *error = "this stage is not kept in the records";
    return false;
  }
  // The file's contents, not this object's, are the base, so plays added by another program since
  // the last read are kept.
  Records now = kept.text.empty() || !read ? Records() : std::move(*read);
  change(now);
  // Records from FromText have no folder. Without handing it over, the assignment below would
  // leave an object that no longer writes.
  now.folder_ = std::move(folder_);
  *this = std::move(now);
  // Written after the assignment, so a failed write still leaves the change in memory.
  return WriteStateFile(folder_, kFileName, Text(), error);
}

// Must only be given a result that Unfit has passed: the date is dereferenced unchecked below, and
// the difficulty picks the totals. Each play counts in the stage and its totals; bests and the
// streak move only on a solve.
void Records::Count(const StageResult& result) {
  const bool at_par = SolvedAtPar(result);
  if (last_order_ < LLONG_MAX) ++last_order_;

  // Creates an empty record on the first play, recognised just below by its 0 plays.
  StageRecord& stage = stages_[Key{result.number, result.size, result.difficulty}];
  if (stage.played == 0) {
    stage.number = result.number;
    stage.size = result.size;
    stage.difficulty = result.difficulty;
  }
  Bump(stage.played);
  stage.order = last_order_;
  // The later date wins, so a clock set back does not move the last day played backwards. An empty
  // string sorts before any date.
  stage.last_played = std::max(stage.last_played, result.date);

  Totals& totals = totals_[{result.size, WholeDifficulty(result.difficulty)}];
  Bump(totals.played);

  if (result.solved) {
    Bump(stage.solved);
    Bump(totals.solved);
    if (at_par) {
      stage.solved_at_par = true;
      Bump(totals.solved_at_par);
    }
    // INT_MAX stands in for no best yet, so the first solve sets it: 20 rolls give 20, then 17
    // give 17, then 19 leave 17. Each best stands alone and may come from a different run.
    stage.best_rolls = std::min(stage.best_rolls.value_or(INT_MAX), result.rolls);
    stage.fewest_hints = std::min(stage.fewest_hints.value_or(INT_MAX), result.hints);
    stage.fewest_to_go = std::min(stage.fewest_to_go.value_or(INT_MAX), result.to_go);
    if (stage.first_solved.empty() || result.date < stage.first_solved)
      stage.first_solved = result.date;

    // The streak is the run of days up to streak_day_. A day next to it, at either end, joins
    // it (two programs finishing on either side of midnight add their days in either order); a
    // day within it changes nothing; any other day starts a new run, after a gap or with the
    // clock set back.
    const long day = *DayNumber(result.date);
    // Gives nothing while streak_day_ is empty, which starts the first run.
    const std::optional<long> last = DayNumber(streak_day_);
    // With the last day numbered 10 and 3 days in a row, the run covers 8 to 10. Day 11 or 7 joins
    // it, 9 changes nothing, and 12 or 6 starts a new run of 1.
    if (!last || day > *last + 1 || day < *last - streak_days_) {
      streak_day_ = result.date;
      streak_days_ = 1;
    } else if (day == *last + 1) {
      streak_day_ = result.date;
      Bump(streak_days_);
    } else if (day == *last - streak_days_) {
      // Joining at the early end lengthens the run but leaves its last day as it is.
      Bump(streak_days_);
    }
    best_streak_ = std::max(best_streak_, streak_days_);
  }

  // Past the bound, the stages played longest ago go first.
  if (stages_.size() > kMostStages) {
    // Pairs compare by order first and then by key, so stages with equal orders are dropped in a
    // fixed sequence.
    std::vector<std::pair<long long, Key>> ages;
    ages.reserve(stages_.size());
    for (const auto& [key, kept] : stages_) ages.emplace_back(kept.order, key);
    // The number to drop: with 2001 stages and a bound of 2000, `cut` is one past the beginning. A
    // file may hold more stages than the bound, so it can be larger.
    const auto cut = ages.begin() + static_cast<std::ptrdiff_t>(stages_.size() - kMostStages);
    // Only the split matters: the oldest end up before `cut`, without a full sort. The totals keep
    // counting the plays of dropped stages.
    std::nth_element(ages.begin(), cut, ages.end());
    for (auto it = ages.begin(); it != cut; ++it) stages_.erase(it->second);
  }
}

const StageRecord* Records::Find(float number, int size, float difficulty) const {
  const auto found = stages_.find(Key{number, size, difficulty});
  return found == stages_.end() ? nullptr : &found->second;
}

Totals Records::TotalsFor(int size, int difficulty) const {
  const auto found = totals_.find({size, difficulty});
  return found == totals_.end() ? Totals() : found->second;
}

Totals Records::Overall() const {
  Totals all;
  // Compares before adding, so the sum cannot overflow: at INT_MAX - 1, adding 3 gives INT_MAX.
  const auto add = [](int& sum, int count) { sum = count > INT_MAX - sum ? INT_MAX : sum + count; };
  for (const auto& [key, totals] : totals_) {
    add(all.played, totals.played);
    add(all.solved, totals.solved);
    add(all.solved_at_par, totals.solved_at_par);
  }
  return all;
}

// With the last day numbered 10 and a run of 3, today as 10 or 11 gives 3, 12 gives 0 because a
// day was missed, and 7 gives 0 because the run began on 8. An unreadable date also gives 0.
// Nothing is reset here; only the next solve changes the stored run.
int Records::Streak(const std::string& today) const {
  const std::optional<long> day = DayNumber(today);
  const std::optional<long> last = DayNumber(streak_day_);
  // Alive when it reaches yesterday or later and began by today (after the clock is set back,
  // the run may end after today).
  if (!day || !last || *last < *day - 1 || *last - streak_days_ + 1 > *day) return 0;
  return streak_days_;
}

std::vector<StageRecord> Records::Stages() const {
  std::vector<StageRecord> stages;
  stages.reserve(stages_.size());
  for (const auto& [key, stage] : stages_) stages.push_back(stage);
  // Stages with equal orders stay in the order of their keys, as the map lists them.
  std::stable_sort(stages.begin(), stages.end(),
                   [](const StageRecord& a, const StageRecord& b) { return a.order > b.order; });
  return stages;
}

// Builds the records line by line and gives up on the first line refused, so a half-read file
// never becomes records. folder_ stays empty; Load or Update sets it.
std::optional<Records> Records::FromText(std::string_view text, std::string* reason) {
  Records records;
  bool streak_seen = false;
  bool level_seen = false;
  const auto take = [&](const std::vector<std::string_view>& w, std::string* why) {
    const auto refuse = [why](const char* what) {
      *why = what;
      return false;
    };
    if (w[0] == "stage") {
      StageRecord stage;
      if (!ReadStage(w, stage)) return refuse("not a stage as the game writes them");
      // emplace leaves an existing entry alone, which is how a repeated stage is noticed.
      const auto [where, added] =
          records.stages_.emplace(Key{stage.number, stage.size, stage.difficulty}, stage);
      if (!added) return refuse("a stage already given");
      // The next play must be numbered after every stage in the file, whatever order the lines
      // come in.
      records.last_order_ = std::max(records.last_order_, stage.order);
    } else if (w[0] == "total") {
      std::pair<int, int> key;
      Totals totals;
      if (!ReadTotal(w, key, totals)) return refuse("not a total as the game writes them");
      if (!records.totals_.emplace(key, totals).second) return refuse("a total already given");
    } else if (w[0] == "streak") {
      if (streak_seen) return refuse("a second streak");
      if (!ReadStreak(w, records.streak_day_, records.streak_days_, records.best_streak_))
        return refuse("not a streak as the game writes it");
      streak_seen = true;
    } else if (w[0] == "togo") {
      // The fewest counts of the rolls left of a stage solved, given before it.
      const std::optional<float> number = w.size() == 5 ? WordFloat(w[1]) : std::nullopt;
      const std::optional<int> size = w.size() == 5 ? WordInt(w[2]) : std::nullopt;
      const std::optional<float> difficulty = w.size() == 5 ? WordFloat(w[3]) : std::nullopt;
      const std::optional<int> fewest = w.size() == 5 ? ReadWhole(w[4], 0) : std::nullopt;
      if (!number || !size || !difficulty || !fewest)
        return refuse("not a to-go count as the game writes it");
      // Finds the stage by exact key, so the numbers on both lines must read back to the same
      // floats.
      const auto stage = records.stages_.find(Key{*number, *size, *difficulty});
      // Also refuses a second to-go line for the same stage.
      if (stage == records.stages_.end() || stage->second.solved == 0 || stage->second.fewest_to_go)
        return refuse("a to-go count of no stage solved before it");
      stage->second.fewest_to_go = *fewest;
    } else if (w[0] == "ladder") {
      if (level_seen) return refuse("a second ladder");
      const std::optional<int> level = w.size() == 2 ? ReadWhole(w[1], 1) : std::nullopt;
      if (!level) return refuse("not a ladder as the game writes it");
      records.level_ = *level;
      level_seen = true;
    }
    // A line of another kind is a later version's: passed over.
    return true;
  };
  if (!ReadStateLines(text, kKind, kVersion, take, reason)) return std::nullopt;
  return records;
}

std::string Records::Text() const {
  std::string text = StateHeader(kKind, kVersion) + "\n";
  text += "# The player's records, written by the game after each stage.\n";
  text += "# streak LAST-DAY-SOLVED DAYS-IN-A-ROW BEST\n";
  text += "streak " + (streak_day_.empty() ? std::string("-") : streak_day_) + " " +
          std::to_string(streak_days_) + " " + std::to_string(best_streak_) + "\n";
  // Level 1 is the ladder's start, and a file without the line (an older one) reads as it.
  if (level_ > 1) text += "# ladder LEVEL\nladder " + std::to_string(level_) + "\n";
  text += "# total SIZE DIFFICULTY PLAYED SOLVED SOLVED-AT-PAR\n";
  for (const auto& [key, totals] : totals_)
    text += "total " + std::to_string(key.first) + " " + std::to_string(key.second) + " " +
            std::to_string(totals.played) + " " + std::to_string(totals.solved) + " " +
            std::to_string(totals.solved_at_par) + "\n";
  text +=
      "# stage NUMBER SIZE DIFFICULTY PLAYED SOLVED AT-PAR BEST-ROLLS FEWEST-HINTS FIRST-SOLVED "
      "LAST-PLAYED ORDER\n";
  // The oldest first; stages played at the same turn (only in a file written by hand) in the
  // order of their keys.
  std::vector<const StageRecord*> order;
  order.reserve(stages_.size());
  for (const auto& [key, stage] : stages_) order.push_back(&stage);
  std::stable_sort(order.begin(), order.end(),
                   [](const StageRecord* a, const StageRecord* b) { return a->order < b->order; });
  for (const StageRecord* stage : order) {
    text += StageLine(*stage);
    // Must directly follow its stage's line or at least come after it, since FromText looks the
    // stage up when it meets this one.
    if (stage->solved > 0 && stage->fewest_to_go)
      text += "togo " + FloatWord(stage->number) + " " + std::to_string(stage->size) + " " +
              FloatWord(stage->difficulty) + " " + std::to_string(*stage->fewest_to_go) + "\n";
  }
  return text;
}

}  // namespace morbane
