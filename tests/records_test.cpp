// Tests of the player's records (host/keep/records.h) and of the state folder's files and lock
// they are kept with (host/keep/state_file.h).
#include "host/keep/records.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/keep/state_file.h"
#include "tests/child_process.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kToday = "2024-05-02";

// A new empty folder of the running test's own, and a file's bytes.
fs::path FreshFolder() {
  return child::FreshDir("state");
}

std::string Contents(const fs::path& path) {
  return child::ReadFile(path);
}

StageResult Solved(float number, int rolls, int hints = 0, const std::string& date = kToday) {
  StageResult result;
  result.number = number;
  result.size = 6;
  result.difficulty = 2.1213204f;
  result.solved = true;
  result.rolls = rolls;
  result.hints = hints;
  result.par = 8;
  result.par_proven = true;
  result.date = date;
  return result;
}

StageResult GivenUp(float number, const std::string& date = kToday) {
  StageResult result = Solved(number, 3, 0, date);
  result.solved = false;
  result.given_up = true;
  return result;
}

// The files in `folder` but the lock, by name.
std::set<std::string> Files(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.path().filename() != "lock") names.insert(entry.path().filename().string());
  return names;
}

// The names in `folder` that start with "records.bad-".
std::vector<fs::path> SetAside(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind("records.bad-", 0) == 0)
      found.push_back(entry.path());
  return found;
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Two stages solved, the program closed (the records object gone) and started again: both are
// there with their best, and the streak is 1.
TEST(RecordsTest, TwoStagesSolvedAreKeptWithTheirBestAcrossAStart) {
  const fs::path folder = FreshFolder() / "morbane";  // not there yet
  {
    std::string note = "unchanged";
    Records records = Records::Load(folder.string(), &note);
    EXPECT_EQ(note, "unchanged");
    EXPECT_TRUE(records.Writes());
    EXPECT_FALSE(fs::exists(folder)) << "loading makes nothing";
    std::string error;
    ASSERT_TRUE(records.Add(Solved(12345, 11, 2), &error)) << error;
    ASSERT_TRUE(records.Add(Solved(777, 7, 1), &error)) << error;
  }
  std::string note;
  const Records again = Records::Load(folder.string(), &note);
  EXPECT_EQ(note, "");
  const StageRecord* first = again.Find(12345, 6, 2.1213204f);
  const StageRecord* second = again.Find(777, 6, 2.1213204f);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->best_rolls, 11);
  EXPECT_EQ(first->fewest_hints, 2);
  EXPECT_FALSE(first->solved_at_par);
  EXPECT_EQ(second->best_rolls, 7);
  EXPECT_TRUE(second->solved_at_par);
  EXPECT_EQ(first->first_solved, kToday);
  EXPECT_EQ(again.Streak(kToday), 1);
  EXPECT_EQ(again.BestStreak(), 1);
  EXPECT_EQ(again.TotalsFor(6, 2), (Totals{2, 2, 1}));
  // The same stage at another size or difficulty is another stage.
  EXPECT_EQ(again.Find(12345, 4, 2.1213204f), nullptr);
  EXPECT_EQ(again.Find(12345, 6, 2.12132f), nullptr);
  EXPECT_EQ(Files(folder), std::set<std::string>{"records"});
}

// The best rolls and the fewest hints are those of solved runs, each on its own; a give-up and
// a stage left in play count as played only; par counts only when it is proven.
TEST(RecordsTest, BestsComeFromSolvedRunsAndParOnlyWhenProven) {
  Records records;
  std::string error;
  StageResult left = GivenUp(5);
  left.given_up = false;
  left.rolls = 1;
  StageResult unproven = Solved(5, 4, 0, "2024-05-03");
  unproven.par_proven = false;
  unproven.par = 4;
  for (const StageResult& result :
       {GivenUp(5, "2024-04-30"), Solved(5, 12, 3, "2024-05-01"), left, Solved(5, 10, 5), unproven})
    ASSERT_TRUE(records.Add(result, &error)) << error;
  const StageRecord* stage = records.Find(5, 6, 2.1213204f);
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->played, 5);
  EXPECT_EQ(stage->solved, 3);
  EXPECT_EQ(stage->best_rolls, 4);
  EXPECT_EQ(stage->fewest_hints, 0);
  EXPECT_FALSE(stage->solved_at_par) << "4 rolls against a par of 4 that is not proven";
  EXPECT_EQ(stage->first_solved, "2024-05-01");
  EXPECT_EQ(stage->last_played, "2024-05-03");
  EXPECT_EQ(records.TotalsFor(6, 2), (Totals{5, 3, 0}));

  ASSERT_TRUE(records.Add(Solved(5, 8, 1), &error));  // at the proven par of 8
  EXPECT_TRUE(records.Find(5, 6, 2.1213204f)->solved_at_par);
  EXPECT_EQ(records.Find(5, 6, 2.1213204f)->best_rolls, 4) << "a worse run keeps the best";
  EXPECT_EQ(records.Find(5, 6, 2.1213204f)->fewest_hints, 0);
  EXPECT_EQ(records.TotalsFor(6, 2).solved_at_par, 1);
}

// Totals are per board size and whole difficulty: fractional difficulties count under their
// floor, each still a stage of its own.
TEST(RecordsTest, TotalsCountFractionalDifficultiesUnderTheirFloor) {
  Records records;
  std::string error;
  struct Play {
    int size;
    float difficulty;
    bool solved;
  };
  for (const Play& play : {Play{4, 2.0f, true}, Play{4, 2.5f, false}, Play{4, 2.9999f, true},
                           Play{4, 3.0f, true}, Play{8, 5.0f, true}, Play{8, 1.0f, false}}) {
    StageResult result = Solved(1, 20);
    result.size = play.size;
    result.difficulty = play.difficulty;
    result.solved = play.solved;
    ASSERT_TRUE(records.Add(result, &error)) << error;
  }
  EXPECT_EQ(records.TotalsFor(4, 2), (Totals{3, 2, 0}));
  EXPECT_EQ(records.TotalsFor(4, 3), (Totals{1, 1, 0}));
  EXPECT_EQ(records.TotalsFor(8, 5), (Totals{1, 1, 0}));
  EXPECT_EQ(records.TotalsFor(8, 1), (Totals{1, 0, 0}));
  EXPECT_EQ(records.TotalsFor(6, 2), Totals{});
  EXPECT_EQ(records.Overall(), (Totals{6, 4, 0}));
  EXPECT_EQ(records.Stages().size(), 6u);
}

// A result that no stage can have is refused and changes nothing, in memory and on disk.
TEST(RecordsTest, ResultsNoStageCanHaveAreRefused) {
  const fs::path folder = FreshFolder();
  Records records = Records::Load(folder.string(), nullptr);
  struct Case {
    const char* what;
    void (*spoil)(StageResult&);
  };
  const Case cases[] = {
      {"board size 5", [](StageResult& r) { r.size = 5; }},
      {"difficulty 0.5", [](StageResult& r) { r.difficulty = 0.5f; }},
      {"difficulty 5.01", [](StageResult& r) { r.difficulty = 5.01f; }},
      {"difficulty NaN", [](StageResult& r) { r.difficulty = std::nanf(""); }},
      {"number infinite",
       [](StageResult& r) { r.number = std::numeric_limits<float>::infinity(); }},
      {"solved and given up", [](StageResult& r) { r.given_up = true; }},
      {"rolls below zero", [](StageResult& r) { r.rolls = -1; }},
      {"hints below zero", [](StageResult& r) { r.hints = -1; }},
      {"no date", [](StageResult& r) { r.date = ""; }},
      {"2023-02-29", [](StageResult& r) { r.date = "2023-02-29"; }},
      {"a date with a line end", [](StageResult& r) { r.date = "2024-05-02\n"; }},
  };
  for (const Case& c : cases) {
    StageResult result = Solved(1, 9);
    c.spoil(result);
    std::string error;
    EXPECT_FALSE(records.Add(result, &error)) << c.what;
    EXPECT_NE(error.find("not counted"), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
  }
  EXPECT_TRUE(records.Stages().empty());
  EXPECT_EQ(records.Overall(), Totals{});
  EXPECT_TRUE(Files(folder).empty());
}

// A records file that cannot be read is set aside under another name, kept as it was, with one
// line saying so; play goes on with fresh records, and the next stage is written afresh.
TEST(RecordsTest, AnUnreadableFileIsSetAsideAndPlayGoesOnWithFreshRecords) {
  const std::string good = Records().Text();
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"not records at all", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"},
      {"empty", ""},
      {"a later version", "morbane records 2\nstage 1 6 2 1 1 1 5 0 2024-01-01 2024-01-01 1\n"},
      {"cut in the middle of a line", "morbane records 1\nstage 1 6 2 1 1 1 5 0 2024-01"},
      {"a stage without its order",
       "morbane records 1\nstage 1 6 2 1 1 1 5 0 2024-01-01 2024-01-01\n"},
      {"more solved than played",
       "morbane records 1\nstage 1 6 2 1 2 0 5 0 2024-01-01 2024-01-01 1\n"},
      {"a best without a solve", "morbane records 1\nstage 1 6 2 1 0 0 5 - - 2024-01-01 1\n"},
      {"a stage twice",
       "morbane records 1\nstage 1 6 2 1 0 0 - - - 2024-01-01 1\n"
       "stage 1.0 6 2 1 0 0 - - - 2024-01-01 2\n"},
      {"a size of 5", "morbane records 1\nstage 1 5 2 1 0 0 - - - 2024-01-01 1\n"},
      {"a total past its plays", "morbane records 1\ntotal 6 2 1 2 0\n"},
      {"a streak longer than the best", "morbane records 1\nstreak 2024-01-01 3 2\n"},
      {"two spaces", "morbane records 1\nstreak  - 0 0\n"},
      {"longer than any records",
       "morbane records 1\n" + std::string(kLongestStateFile, '#') + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = FreshFolder();
    WriteText(folder / "records", c.text);
    std::string note;
    Records records = Records::Load(folder.string(), &note);
    EXPECT_NE(note.find("the records file " + (folder / "records").string() + " cannot be read ("),
              std::string::npos)
        << note;
    EXPECT_NE(note.find("; it is set aside as " + (folder / "records.bad-").string()),
              std::string::npos)
        << note;
    EXPECT_EQ(note.find('\n'), std::string::npos);
    EXPECT_TRUE(records.Stages().empty());
    EXPECT_TRUE(records.Writes());
    const std::vector<fs::path> aside = SetAside(folder);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Contents(aside[0]), c.text) << "kept as it was";
    EXPECT_NE(note.find(aside[0].string()), std::string::npos) << note;
    EXPECT_FALSE(fs::exists(folder / "records"));

    std::string error;
    ASSERT_TRUE(records.Add(Solved(3, 9), &error)) << error;
    note.clear();
    const Records again = Records::Load(folder.string(), &note);
    EXPECT_EQ(note, "");
    EXPECT_EQ(again.Stages().size(), 1u);
  }
  // What each reason says for the player, in a few words.
  std::string reason;
  EXPECT_FALSE(Records::FromText("morbane records 2\n", &reason));
  EXPECT_EQ(reason, "a later version of the game wrote it (version 2)");
  EXPECT_FALSE(Records::FromText(good + "stage 1 6 2 1\n", &reason));
  EXPECT_EQ(reason, "line 7: not a stage as the game writes them");
}

// A file spoilt after the records were loaded is set aside when the next stage is added, and
// that stage is written in a fresh file.
TEST(RecordsTest, AFileSpoiltSinceLoadingIsSetAsideAtTheNextStage) {
  const fs::path folder = FreshFolder();
  Records records = Records::Load(folder.string(), nullptr);
  std::string error;
  ASSERT_TRUE(records.Add(Solved(1, 9), &error)) << error;
  WriteText(folder / "records", "garbage\n");
  std::string note;
  ASSERT_TRUE(records.Add(Solved(2, 9), &error, &note)) << error;
  EXPECT_NE(note.find("set aside as"), std::string::npos) << note;
  ASSERT_EQ(SetAside(folder).size(), 1u);
  const Records again = Records::Load(folder.string(), nullptr);
  EXPECT_EQ(again.Find(1, 6, 2.1213204f), nullptr) << "what the spoilt file held is set aside";
  EXPECT_NE(again.Find(2, 6, 2.1213204f), nullptr);
}

// Records opened to write nothing (--no-records) read what is kept, count in memory, and leave
// the state folder as it was: no file, no folder, no lock, no unreadable file set aside.
TEST(RecordsTest, RecordsThatWriteNothingLeaveTheFolderUntouched) {
  const fs::path parent = FreshFolder();
  const fs::path folder = parent / "morbane";
  Records none = Records::Load(folder.string(), nullptr, Records::Keeping::kReadOnly);
  std::string error;
  ASSERT_TRUE(none.Add(Solved(1, 9), &error)) << error;
  EXPECT_FALSE(none.Writes());
  EXPECT_NE(none.Find(1, 6, 2.1213204f), nullptr) << "counted in memory";
  EXPECT_FALSE(fs::exists(folder));

  // What is kept is read, and stays as it was.
  Records kept = Records::Load(folder.string(), nullptr);
  ASSERT_TRUE(kept.Add(Solved(2, 9), &error)) << error;
  const std::string before = Contents(folder / "records");
  Records reading = Records::Load(folder.string(), nullptr, Records::Keeping::kReadOnly);
  EXPECT_NE(reading.Find(2, 6, 2.1213204f), nullptr);
  ASSERT_TRUE(reading.Add(Solved(3, 9), &error));
  EXPECT_EQ(Contents(folder / "records"), before);

  // An unreadable file is named, and left where it is.
  WriteText(folder / "records", "garbage\n");
  std::string note;
  Records spoilt = Records::Load(folder.string(), &note, Records::Keeping::kReadOnly);
  EXPECT_NE(note.find("cannot be read"), std::string::npos) << note;
  EXPECT_NE(note.find("it is left as it is"), std::string::npos) << note;
  ASSERT_TRUE(spoilt.Add(Solved(4, 9), &error));
  EXPECT_EQ(Files(folder), std::set<std::string>{"records"});
  EXPECT_EQ(Contents(folder / "records"), "garbage\n");

  // No state folder at all: fresh records that write nothing, with the line saying so.
  note.clear();
  Records nowhere = Records::Load("", &note);
  EXPECT_FALSE(nowhere.Writes());
  EXPECT_NE(note.find("none are kept"), std::string::npos) << note;
}

// A file that cannot be written is said so, and the stage is still counted for this run.
TEST(RecordsTest, AFolderThatCannotBeMadeIsAnErrorAndTheStageIsStillCounted) {
  const fs::path parent = FreshFolder();
  WriteText(parent / "file", "a file, not a folder\n");
  Records records = Records::Load((parent / "file" / "morbane").string(), nullptr);
  std::string error;
  EXPECT_FALSE(records.Add(Solved(1, 9), &error));
  EXPECT_NE(error.find((parent / "file" / "morbane").string()), std::string::npos) << error;
  EXPECT_NE(records.Find(1, 6, 2.1213204f), nullptr);
  EXPECT_EQ(Contents(parent / "file"), "a file, not a folder\n");
}

// Records loaded before another program added a stage keep that stage when they add their own:
// each Add reads the file again.
TEST(RecordsTest, AddingKeepsWhatAnotherProgramAddedSinceLoading) {
  const fs::path folder = FreshFolder();
  Records first = Records::Load(folder.string(), nullptr);
  Records second = Records::Load(folder.string(), nullptr);
  std::string error;
  ASSERT_TRUE(second.Add(Solved(1, 9, 0, "2024-05-01"), &error)) << error;
  ASSERT_TRUE(first.Add(Solved(2, 9), &error)) << error;
  EXPECT_NE(first.Find(1, 6, 2.1213204f), nullptr);
  EXPECT_EQ(first.Streak(kToday), 2) << "the other program's day counts toward the streak";
  const Records again = Records::Load(folder.string(), nullptr);
  EXPECT_EQ(again.Stages().size(), 2u);
  EXPECT_EQ(again.TotalsFor(6, 2).played, 2);
}

// The lock of the state folder excludes a second holder until the first lets go.
TEST(RecordsTest, TheFolderLockExcludesASecondHolderUntilReleased) {
  const fs::path folder = FreshFolder();
  {
    const StateLock held = StateLock::Take(folder.string(), 0);
    ASSERT_EQ(held.state(), StateLock::State::kHeld) << held.reason();
    const StateLock other = StateLock::Take(folder.string(), 0);
    EXPECT_EQ(other.state(), StateLock::State::kBusy);
    EXPECT_NE(other.reason().find("another program holds the lock"), std::string::npos);
  }
  const StateLock after = StateLock::Take(folder.string(), 0);
  EXPECT_EQ(after.state(), StateLock::State::kHeld) << after.reason();
}

constexpr int kStagesEach = 25;

// Adds kStagesEach stages numbered from `first`, each by records of its own loaded afresh as a
// program that starts for one stage would, or all by one records object.
bool AddStages(const std::string& folder, int first, bool fresh_each) {
  Records records = Records::Load(folder, nullptr);
  for (int i = 0; i < kStagesEach; ++i) {
    if (fresh_each) records = Records::Load(folder, nullptr);
    std::string error;
    if (!records.Add(Solved(static_cast<float>(first + i), 9), &error)) return false;
  }
  return true;
}

void ExpectAllStages(const fs::path& folder, int programs) {
  std::string note;
  const Records records = Records::Load(folder.string(), &note);
  EXPECT_EQ(note, "");
  EXPECT_EQ(records.Stages().size(), static_cast<std::size_t>(programs * kStagesEach));
  for (int i = 0; i < programs * kStagesEach; ++i)
    EXPECT_NE(records.Find(static_cast<float>(i), 6, 2.1213204f), nullptr) << "stage " << i;
  EXPECT_EQ(records.TotalsFor(6, 2).played, programs * kStagesEach);
  EXPECT_TRUE(SetAside(folder).empty());
}

#ifndef _WIN32
// Programs finishing stages at once keep every stage: processes started together through a
// gate, each adding its own stages.
TEST(RecordsTest, ProgramsAddingAtOnceKeepEveryStage) {
  const fs::path folder = FreshFolder() / "morbane";
  constexpr int kPrograms = 4;
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kPrograms; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(gate[1]);
      char byte;
      (void)!read(gate[0], &byte, 1);  // returns when the parent closes the gate
      _exit(AddStages(folder.string(), p * kStagesEach, p % 2 == 0) ? 0 : 1);
    }
    children.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  ExpectAllStages(folder, kPrograms);
}
#endif

// The same between threads, each with records of its own: the lock excludes them too.
TEST(RecordsTest, ThreadsAddingAtOnceKeepEveryStage) {
  const fs::path folder = FreshFolder();
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  bool ok[kThreads] = {};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { ok[t] = AddStages(folder.string(), t * kStagesEach, t == 0); });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(ok[t]) << "thread " << t;
  ExpectAllStages(folder, kThreads);
}

// Past kMostStages the stage last played longest ago is dropped first; a stage played again is
// young again. The totals keep every play.
TEST(RecordsTest, PastTheBoundTheStagesPlayedLongestAgoAreDropped) {
  constexpr int kMost = static_cast<int>(Records::kMostStages);
  Records records;
  std::string error;
  for (int i = 0; i < kMost; ++i)
    ASSERT_TRUE(records.Add(Solved(static_cast<float>(i), 9), &error)) << error;
  ASSERT_TRUE(records.Add(Solved(0, 9), &error));  // stage 0 again: now the latest
  ASSERT_TRUE(records.Add(Solved(kMost, 9), &error));
  ASSERT_TRUE(records.Add(Solved(kMost + 1, 9), &error));
  EXPECT_EQ(records.Stages().size(), Records::kMostStages);
  EXPECT_NE(records.Find(0, 6, 2.1213204f), nullptr);
  EXPECT_EQ(records.Find(1, 6, 2.1213204f), nullptr);
  EXPECT_EQ(records.Find(2, 6, 2.1213204f), nullptr);
  EXPECT_NE(records.Find(3, 6, 2.1213204f), nullptr);
  EXPECT_NE(records.Find(kMost + 1, 6, 2.1213204f), nullptr);
  EXPECT_EQ(records.Stages().front().number, kMost + 1) << "the last played first";
  EXPECT_EQ(records.TotalsFor(6, 2).played, kMost + 3);

  // The file of a full set of records takes one stage more and stays at the bound.
  const fs::path folder = FreshFolder();
  WriteText(folder / "records", records.Text());
  Records kept = Records::Load(folder.string(), nullptr);
  ASSERT_EQ(kept.Stages().size(), Records::kMostStages);
  ASSERT_TRUE(kept.Add(Solved(kMost + 2, 9), &error)) << error;
  const Records again = Records::Load(folder.string(), nullptr);
  EXPECT_EQ(again.Stages().size(), Records::kMostStages);
  EXPECT_EQ(again.Find(3, 6, 2.1213204f), nullptr);
  EXPECT_NE(again.Find(kMost + 2, 6, 2.1213204f), nullptr);
  EXPECT_LT(fs::file_size(folder / "records"), 200u * 1024u);
}

// The days in a row with a stage solved: a table of plays and the streak on a given day.
TEST(RecordsTest, TheStreakCountsDaysInARowEndingTodayOrYesterday) {
  struct Play {
    const char* date;
    bool solved;
  };
  struct Case {
    const char* what;
    std::vector<Play> plays;
    const char* today;
    int streak;
    int best;
  };
  const Case cases[] = {
      {"nothing played", {}, "2024-05-02", 0, 0},
      {"solved today", {{"2024-05-02", true}}, "2024-05-02", 1, 1},
      {"solved yesterday", {{"2024-05-01", true}}, "2024-05-02", 1, 1},
      {"solved two days ago", {{"2024-04-30", true}}, "2024-05-02", 0, 1},
      {"given up today", {{"2024-05-02", false}}, "2024-05-02", 0, 0},
      {"three days",
       {{"2024-04-30", true}, {"2024-05-01", true}, {"2024-05-02", true}},
       "2024-05-02",
       3,
       3},
      {"three days, asked the day after",
       {{"2024-04-30", true}, {"2024-05-01", true}, {"2024-05-02", true}},
       "2024-05-03",
       3,
       3},
      {"twice the same day", {{"2024-05-02", true}, {"2024-05-02", true}}, "2024-05-02", 1, 1},
      {"a gap",
       {{"2024-04-27", true}, {"2024-04-28", true}, {"2024-04-29", true}, {"2024-05-01", true}},
       "2024-05-02",
       1,
       3},
      {"a day only given up",
       {{"2024-04-30", true}, {"2024-05-01", false}, {"2024-05-02", true}},
       "2024-05-02",
       1,
       1},
      {"the clock set back",
       {{"2024-05-01", true}, {"2024-05-02", true}, {"2024-04-20", true}},
       "2024-04-20",
       1,
       2},
      {"the clock set back within the run",
       {{"2024-05-01", true}, {"2024-05-02", true}, {"2024-05-03", true}, {"2024-05-02", true}},
       "2024-05-02",
       3,
       3},
      {"a run that begins after today",
       {{"2024-05-03", true}, {"2024-05-04", true}},
       "2024-05-02",
       0,
       2},
      {"the day before the run, added after it",
       {{"2024-05-02", true}, {"2024-05-01", true}},
       "2024-05-02",
       2,
       2},
      {"a day within the run again",
       {{"2024-04-30", true}, {"2024-05-01", true}, {"2024-05-02", true}, {"2024-05-01", true}},
       "2024-05-02",
       3,
       3},
      {"across a year", {{"2023-12-31", true}, {"2024-01-01", true}}, "2024-01-01", 2, 2},
      {"across a leap day",
       {{"2024-02-28", true}, {"2024-02-29", true}, {"2024-03-01", true}},
       "2024-03-01",
       3,
       3},
      {"no leap day in 2023", {{"2023-02-28", true}, {"2023-03-01", true}}, "2023-03-01", 2, 2},
      {"no leap day in 2100", {{"2100-02-28", true}, {"2100-03-01", true}}, "2100-03-01", 2, 2},
      {"a today that is no day", {{"2024-05-02", true}}, "2024-05-32", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Records records;
    for (const Play& play : c.plays) {
      std::string error;
      ASSERT_TRUE(
          records.Add(play.solved ? Solved(1, 9, 0, play.date) : GivenUp(1, play.date), &error))
          << error;
    }
    EXPECT_EQ(records.Streak(c.today), c.streak);
    EXPECT_EQ(records.BestStreak(), c.best);
    // The same once read back from the file's text.
    const std::optional<Records> again = Records::FromText(records.Text(), nullptr);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Streak(c.today), c.streak);
    EXPECT_EQ(again->BestStreak(), c.best);
  }
}

TEST(RecordsTest, DayNumbersAreThoseOfTheCalendar) {
  EXPECT_EQ(DayNumber("1970-01-01"), 0);
  EXPECT_EQ(DayNumber("2000-03-01"), 11017);
  EXPECT_EQ(DayNumber("2024-05-02"), 19845);
  EXPECT_EQ(*DayNumber("2025-01-01") - *DayNumber("2024-01-01"), 366);
  for (const char* not_a_day :
       {"", "2024-1-01", "2024-01-1", "2024/01/01", "2024-01-01 ", "-024-01-01", "2024-00-10",
        "2024-13-01", "2024-04-31", "2023-02-29", "1900-02-29", "20240101", "2024-0a-01"})
    EXPECT_FALSE(DayNumber(not_a_day)) << not_a_day;
  EXPECT_TRUE(DayNumber("2000-02-29"));
  // The local date is the calendar's own.
  const std::time_t now = std::time(nullptr);
  char expected[16];
  const std::tm local = *std::localtime(&now);
  std::strftime(expected, sizeof expected, "%Y-%m-%d", &local);
  EXPECT_EQ(LocalDate(now), expected);
}

// The text of the records reads back as exactly the same records: numbers that are not whole
// and that a shorter print would round, counts, days and the order of play.
TEST(RecordsTest, TheTextReadsBackExactly) {
  Records records;
  std::string error;
  const float numbers[] = {0.0f,          -0.5f,           12345.678f, 1e10f,
                           3.4028235e38f, 1.17549435e-38f, 0.1f,       -32768.0f};
  const float difficulties[] = {1.0f, 2.1213204f, 4.9999995f, 5.0f, 1.0000001f};
  for (const float number : numbers)
    for (const float difficulty : difficulties) {
      StageResult result = Solved(number, 9, 2);
      result.difficulty = difficulty;
      ASSERT_TRUE(records.Add(result, &error)) << error;
    }
  ASSERT_TRUE(records.Add(GivenUp(7), &error));
  const std::string text = records.Text();
  std::string reason;
  const std::optional<Records> again = Records::FromText(text, &reason);
  ASSERT_TRUE(again) << reason;
  EXPECT_EQ(again->Text(), text);
  const std::vector<StageRecord> before = records.Stages();
  const std::vector<StageRecord> after = again->Stages();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(std::signbit(after[i].number), std::signbit(before[i].number)) << i;
  }
  for (const float difficulty : difficulties)
    EXPECT_NE(again->Find(12345.678f, 6, difficulty), nullptr) << difficulty;
  // Counting goes on from the order read back.
  Records more = *again;
  ASSERT_TRUE(more.Add(Solved(99, 9), &error));
  EXPECT_EQ(more.Stages().front().number, 99);

  // Windows line ends, comments and lines of a later kind are read; the text written is ours.
  std::string windows =
      "morbane records 1\r\n# a note\r\nbadge 3 gold\r\n"
      "stage 1 6 2 1 1 1 5 0 2024-01-01 2024-01-01 1\r\n";
  const std::optional<Records> edited = Records::FromText(windows, &reason);
  ASSERT_TRUE(edited) << reason;
  ASSERT_NE(edited->Find(1, 6, 2), nullptr);
  EXPECT_EQ(edited->Find(1, 6, 2)->best_rolls, 5);
}

// Words and numbers of the state files' lines.
TEST(StateFileTest, WordsAndNumbersReadBackAsWritten) {
  EXPECT_EQ(LineWords("a b c\r"), (std::vector<std::string_view>{"a", "b", "c"}));
  EXPECT_EQ(LineWords("a  b"), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_EQ(WordInt("-12"), -12);
  for (const char* not_int : {"", "+1", " 1", "1 ", "1.0", "0x10", "99999999999"})
    EXPECT_FALSE(WordInt(not_int)) << not_int;
  for (const char* not_float : {"", "nan", "inf", "-inf", "1e39", "1,5", " 1", "0x1p3"})
    EXPECT_FALSE(WordFloat(not_float)) << not_float;
  // Every float a step from some values reads back bit for bit.
  for (float value : {2.1213204f, 0.1f, 1e-30f, 16777217.0f, -3.4028235e38f}) {
    for (int step = 0; step < 50; ++step) {
      EXPECT_EQ(WordFloat(FloatWord(value)), value) << FloatWord(value);
      value = std::nextafter(value, std::numeric_limits<float>::infinity());
    }
  }
  // As %.9g writes them: nine digits, the fewest that tell every float apart.
  EXPECT_EQ(FloatWord(2.1213204f), "2.12132049");
  EXPECT_EQ(FloatWord(0.1f), "0.100000001");
  EXPECT_EQ(FloatWord(5.0f), "5");
  EXPECT_EQ(FloatWord(1e10f), "1e+10");
}

}  // namespace
}  // namespace morbane
