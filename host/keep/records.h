// The player's records, kept between runs in the state folder: for each stage played its best,
// the totals per board size and difficulty, and the days in a row with a stage solved.
//
// The file ("records" in the state folder) is text, one line for each stage:
//
//   morbane records 1
//   streak LAST-DAY DAYS BEST           the streak: the last day a stage was solved ("-" none)
//   ladder LEVEL                        the level of the ladder of N (none: level 1)
//   total SIZE DIFFICULTY PLAYED SOLVED AT-PAR
//   stage NUMBER SIZE DIFFICULTY PLAYED SOLVED AT-PAR BEST-ROLLS FEWEST-HINTS FIRST-SOLVED
//         LAST-PLAYED ORDER            (one line; "-" where a stage was never solved)
//   togo NUMBER SIZE DIFFICULTY FEWEST  after a solved stage's line: the fewest counts of the
//                                       rolls left (F5) it was solved with, apart from hints
//
// Lines starting with # are comments; a line of a kind this version does not know is passed
// over, so that a later version may add kinds without a new version number. Days are local
// dates, YYYY-MM-DD. ORDER counts the plays, larger is later: past kMostStages stages, those
// played longest ago are dropped first. Numbers are written so that they read back exactly.
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morbane {

// How one stage that was played ended, as the host hands it to the records (after the
// completion, the give-up, or when the player leaves a stage in play).
struct StageResult {
  float number = 0;      // the stage number, as the dialog reads it
  int size = 0;          // the board size: 4, 6 or 8
  float difficulty = 0;  // 1 to 5, as the dialog reads it (2.1213204 is a difficulty of its own)
  bool solved = false;
  bool given_up = false;  // neither solved nor given up: left in play
  int rolls = 0;          // the rolls on the board when it ended
  int hints = 0;
  int to_go = 0;            // the counts of the rolls left asked for (F5), apart from the hints
  int undos = 0;            // not kept; for the caller's own use
  std::optional<int> par;   // the par the solver found, if any
  bool par_proven = false;  // whether no solution is shorter than the par
  std::string date;         // the local date it ended, YYYY-MM-DD (LocalDate)
};

// What the records hold of one stage.
struct StageRecord {
  float number = 0;
  int size = 0;
  float difficulty = 0;
  int played = 0;  // at least 1
  int solved = 0;
  bool solved_at_par = false;       // ever solved in at most its proven par of rolls
  std::optional<int> best_rolls;    // the fewest rolls of a solved run
  std::optional<int> fewest_hints;  // the fewest hints of a solved run
  std::optional<int> fewest_to_go;  // the fewest counts of the rolls left (F5) of a solved run
  std::string first_solved;         // the earliest day it was solved, "" before
  std::string last_played;          // the day it was last played
  long long order = 0;              // when it was last played, among all plays: larger is later
  bool operator==(const StageRecord&) const = default;
};

// The plays of one board size and whole difficulty (or of all), counted run by run.
struct Totals {
  int played = 0;
  int solved = 0;
  int solved_at_par = 0;  // solved in at most the proven par of rolls
  bool operator==(const Totals&) const = default;
};

class Records {
 public:
  // The most stages kept: about 150 KB of file.
  static constexpr std::size_t kMostStages = 2000;

  enum class Keeping {
    kWrite,     // Add writes the file
    kReadOnly,  // the file is read and never written, nor set aside: nothing in the folder
                // changes (--no-records)
  };

  // Fresh records held in memory only: Add counts results and writes nothing.
  Records() = default;

  // The records kept in the state folder `folder` (none yet when it holds no records file).
  // A file that cannot be read is set aside (SetStateFileAside) and the records start fresh,
  // with the one line saying so in `note` for the caller to show (without the program's name
  // in front); `note` is left alone otherwise. With an empty `folder` (the system names no
  // state folder) the records are fresh and never written, and `note` says so.
  static Records Load(const std::string& folder, std::string* note,
                      Keeping keeping = Keeping::kWrite);

  // Counts `result`. Records that write read their file again under the folder's lock, count
  // the result into what it holds now (so another program's stages are kept) and write it whole;
  // a file found unreadable then is set aside as Load does, with the line in `note`. False, with
  // the one line saying why in `error`, for a result that no stage can have (a board size other
  // than 4, 6 or 8, a difficulty outside 1 to 5, a bad date, ...), which changes nothing, or when
  // the file cannot be written, in which case the result is still counted here.
  bool Add(const StageResult& result, std::string* error, std::string* note = nullptr);

  // The stage's record, or nullptr when it was never played; valid until the next Add.
  const StageRecord* Find(float number, int size, float difficulty) const;
  // The totals of a board size and whole difficulty (2.5 counts under 2), and of all stages.
  Totals TotalsFor(int size, int difficulty) const;
  Totals Overall() const;
  // The days in a row with a stage solved, up to `today` (YYYY-MM-DD): 0 when the last such
  // day is before yesterday. The best such run ever. (With the clock set back, a stage solved on
  // a day within the run changes nothing and the run still counts; one solved before it starts a
  // new run there.)
  int Streak(const std::string& today) const;
  int BestStreak() const { return best_streak_; }
  // The level of the ladder that N's next stage is drawn from: 1 until SetLevel says otherwise.
  int Level() const { return level_; }
  // Keeps `level` (at least 1), written as Add writes a result: false, with the one line saying
  // why in `error`, when the file cannot be written (the level is still held here).
  bool SetLevel(int level, std::string* error, std::string* note = nullptr);
  // Every stage kept, the last played first.
  std::vector<StageRecord> Stages() const;
  // Whether Add writes a file.
  bool Writes() const { return !folder_.empty(); }

  // The records as their file holds them, and back: nothing, with why in `reason`, for a text
  // that this version did not write. Records read from text write nothing.
  static std::optional<Records> FromText(std::string_view text, std::string* reason);
  std::string Text() const;

 private:
  struct Key {
    float number;
    int size;
    float difficulty;
    bool operator<(const Key& other) const;
  };

  void Count(const StageResult& result);
  // Makes `change` on what the file holds now, under the folder's lock, and writes it whole.
  bool Update(const std::function<void(Records&)>& change, std::string* error, std::string* note);

  std::string folder_;  // where the file is written; "" for records that write nothing
  std::map<Key, StageRecord> stages_;
  std::map<std::pair<int, int>, Totals> totals_;  // by board size and whole difficulty
  long long last_order_ = 0;
  std::string streak_day_;  // the last day a stage was solved, "" before
  int streak_days_ = 0;     // the days in a row up to it
  int best_streak_ = 0;
  int level_ = 1;  // the ladder's level
};

// The local date of `when`, YYYY-MM-DD.
std::string LocalDate(std::time_t when);

// The day of `date` (YYYY-MM-DD, a day of the calendar) counted from 1970-01-01, or nothing for
// any other text.
std::optional<long> DayNumber(std::string_view date);

}  // namespace morbane
