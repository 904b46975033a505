// The recorder: a run on a backend that keeps real time, written as a script, is shown again
// screen for screen by the headless driver, clock included, and ends as it ended; the lines
// it writes for reads, keys, waits and the clock.
#include "host/script/recorder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/screen_model.h"
#include "flow/start.h"
#include "host/base/run.h"
#include "host/driver/pacer.h"
#include "host/headless/headless_backend.h"
#include "host/script/script.h"
#include "puzzle/board.h"
#include "tests/child_process.h"
#include "tests/e2e_harness.h"
#include "tests/fake_platform.h"
#include "tests/recording_backend.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;

using fake::StringOut;

// What the player does, and when (milliseconds from the start).
struct Act {
  double at_ms;
  enum class Kind { kKey, kStop, kPointer, kShot } kind = Kind::kKey;
  std::string key;  // a key; a shot's name
  int x = 0, y = 0;
};
Act Key(double at, std::string key) {
  return {at, Act::Kind::kKey, std::move(key)};
}
Act Shot(double at, std::string name) {
  return {at, Act::Kind::kShot, std::move(name)};
}
Act Stop(double at) {
  return {at, Act::Kind::kStop, ""};
}
Act Press(double at, int x, int y) {
  return {at, Act::Kind::kPointer, "", x, y};
}

// One screen as it was shown.
struct Shown {
  std::string text;
  std::vector<Rgb> pixels;
};
Shown Take(const ScreenModel& screen) {
  Shown shown{screen.TextAsUtf8(), {}};
  screen.Compose(shown.pixels);
  return shown;
}

// A backend that keeps real time as the window does, on a clock of its own: a read costs a
// little, a busy-wait step a little more than its cost, an idle poll sleeps until the clock's
// next second or the next act, a wait for a key until the next act; the game's own work takes
// time between readings of the clock. Acts reach the game whenever the window would notice
// them, also while it spends time. A shot is a picture of the screen taken then, and told to
// `saved` as Print Screen tells the recorder.
class FakeWindow final : public Backend {
 public:
  FakeWindow(ScreenModel& screen, double start_seconds_of_day, double work_ms,
             std::vector<Act> acts)
      : screen_(screen), start_(start_seconds_of_day), work_ms_(work_ms), acts_(std::move(acts)) {
    std::stable_sort(acts_.begin(), acts_.end(),
                     [](const Act& a, const Act& b) { return a.at_ms < b.at_ms; });
  }
  std::function<void(const std::string&)> saved;
  std::map<std::string, Shown> shots;

  void GatherInput(InputSink& sink, bool wait) override {
    now_ += 0.01;
    // The player has left: the run is cut once the game waits, or has polled a while.
    const bool left = next_ == acts_.size();
    if (left && (wait || now_ > (acts_.empty() ? 0 : acts_.back().at_ms) + 30000))
      throw RunCut{3, ""};
    if (Deliver(sink) || !wait) return;
    now_ = std::max(now_, acts_[next_].at_ms);
    Deliver(sink);
  }
  void SpendTime(double ms, InputSink& sink) override {
    now_ += ms * 1.07;
    Deliver(sink);
  }
  void SpendIdleTime(double, InputSink& sink) override {
    double until = now_ + MillisUntilClockTicks(SecondsOfDay()) + 1;
    if (next_ < acts_.size()) until = std::min(until, std::max(now_, acts_[next_].at_ms));
    now_ = until;
    Deliver(sink);
  }
  double SecondsOfDay() override {
    now_ += work_ms_;
    return std::fmod(start_ + now_ / 1000.0, 86400.0);
  }
  void Bell() override {}
  void ProgramEnded(int) override {}
  double NowMs() const { return now_; }

 private:
  bool Deliver(InputSink& sink) {
    bool delivered = false;
    while (next_ < acts_.size() && acts_[next_].at_ms <= now_) {
      const Act& act = acts_[next_++];
      switch (act.kind) {
        case Act::Kind::kKey:
          sink.PushKey(act.key);
          delivered = true;
          break;
        case Act::Kind::kStop:
          sink.PressStop();
          delivered = true;
          break;
        case Act::Kind::kPointer:
          sink.PressPointer(act.x, act.y);
          delivered = true;
          break;
        case Act::Kind::kShot:
          shots[act.key] = Take(screen_);
          if (saved) saved(act.key);
          break;
      }
    }
    return delivered;
  }

  ScreenModel& screen_;
  double start_;
  double work_ms_;
  std::vector<Act> acts_;
  std::size_t next_ = 0;
  double now_ = 0;
};

struct Played {
  int status = 0;
  Shown final;
  std::map<std::string, Shown> shots;
  std::string script;
};

// The run recorded into `out`; the script in `played.script` when `out` is a StringOut.
Played PlayAndRecordInto(ScriptOut& out, double start_seconds_of_day, double work_ms,
                         const std::vector<Act>& acts) {
  G = GameState{};
  ScreenModel screen;
  FakeWindow window(screen, start_seconds_of_day, work_ms, acts);
  Played played;
  {
    RecordingBackend recorder(window, out, [&window] { return window.NowMs(); });
    window.saved = [&recorder](const std::string& name) { recorder.NoteScreenSaved(name); };
    played.status = RunOnBackend(screen, recorder, RunGame);
  }
  played.final = Take(screen);
  played.shots = window.shots;
  if (const auto* text = dynamic_cast<const StringOut*>(&out)) played.script = text->text;
  return played;
}

Played PlayAndRecord(double start_seconds_of_day, double work_ms, const std::vector<Act>& acts) {
  StringOut out;
  return PlayAndRecordInto(out, start_seconds_of_day, work_ms, acts);
}

// The recorded script run by the headless driver, its noted shots written as pictures and
// texts into `dir`.
Played PlayHeadless(const std::string& recorded, const fs::path& dir) {
  std::string script;
  std::size_t at = 0;
  while (at < recorded.size()) {
    const std::size_t end = recorded.find('\n', at);
    const std::string line = recorded.substr(at, end - at);
    at = end + 1;
    if (line.rfind("# shot ", 0) == 0) {
      const std::string name = line.substr(7);
      script += "shot " + (dir / (name + ".png")).string() + "\n";
      script += "text " + (dir / (name + ".txt")).string() + "\n";
    } else {
      script += line + "\n";
    }
  }
  ParsedScript parsed = ParseScript(script);
  EXPECT_FALSE(parsed.error) << (parsed.error ? parsed.error->what + ": " + parsed.error->text
                                              : "");
  G = GameState{};
  ScreenModel screen;
  HeadlessBackend headless(screen, std::move(parsed.events));
  Played played;
  played.status = RunOnBackend(screen, headless, RunGame);
  played.final = Take(screen);
  played.script = script;
  return played;
}

::testing::AssertionResult SameScreen(const Shown& window, const fs::path& png,
                                      const fs::path& txt) {
  const e2e::Screen headless = e2e::ReadScreen(png, "");
  const std::string text = child::ReadFile(txt);
  if (text != window.text)
    return ::testing::AssertionFailure() << "text differs:\n" << window.text << "---\n" << text;
  if (headless.pixels.size() != window.pixels.size())
    return ::testing::AssertionFailure() << "no picture " << png;
  for (std::size_t i = 0; i < window.pixels.size(); ++i)
    if (headless.pixels[i] != window.pixels[i])
      return ::testing::AssertionFailure()
             << "pixel (" << i % kScreenWidth << ", " << i / kScreenWidth << ") differs";
  return ::testing::AssertionSuccess();
}

// The answers of the dialog, one key every `gap` milliseconds from `at` on.
std::vector<Act> Typing(double at, double gap, const std::vector<std::string>& keys) {
  std::vector<Act> acts;
  for (const std::string& key : keys) {
    acts.push_back(Key(at, key));
    at += gap;
  }
  return acts;
}

std::vector<Act> Concat(std::vector<std::vector<Act>> parts) {
  std::vector<Act> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A whole run: Space typed during the introduction's polls and during the title's pause, a
// random stage (its number from three readings of the clock), play with moves, picks, rolls
// where they can be made, a pointer press, the help, the give-up replay, the end wait and the
// farewell; pictures taken at rest and in the middle of things.
std::vector<Act> WholeRun() {
  std::vector<Act> acts = {Key(400, " "), Shot(3700, "title-pause"), Key(3800, " "),
                           Shot(5600, "title")};
  acts = Concat({acts,
                 Typing(6000, 90, {"6", "\r", "Y", "3", "\r", "N", "2", "\r", "Y", "1"}),
                 {Shot(7000, "stage-mode")},
                 Typing(7200, 90, {"\r"}),
                 {Shot(8100, "play")},
                 Typing(9000, 450, {"6", " ", "3", "9", "1", "7", " ", "2", " ", "1", "3", "9"}),
                 {Press(15000, 175, 215), Press(15500, 115, 155)},
                 {Shot(16100, "played"), Key(16500, "\x1b"), Shot(17000, "help"), Key(18000, "x")},
                 {Key(19000, "H"), Shot(19600, "give-up")},
                 Typing(20000, 300, std::vector<std::string>(18, " ")),
                 {Shot(26000, "end-wait"), Key(27000, "\r")}});
  return acts;
}

void ExpectReproduced(const Played& window, const fs::path& dir) {
  const Played headless = PlayHeadless(window.script, dir);
  EXPECT_EQ(headless.status, window.status) << window.script;
  EXPECT_EQ(headless.final.text, window.final.text);
  EXPECT_TRUE(headless.final.pixels == window.final.pixels) << "the final pictures differ";
  for (const auto& [name, shown] : window.shots) {
    SCOPED_TRACE("shot " + name);
    EXPECT_TRUE(SameScreen(shown, dir / (name + ".png"), dir / (name + ".txt")));
  }
}

TEST(RecorderTest, WholeRunIsShownAgainScreenForScreenAtAnyTimeOfDay) {
  // Start times a fifth of a second apart, and the game's work between two readings of the
  // clock short or long, so that readings fall on both sides of the shown seconds' edges, also
  // where the stage is built between readings that no time was spent between.
  int stages_differing = 0;
  std::string first_stage;
  for (int step = 0; step < 10; ++step) {
    for (const double work_ms : {0.05, 140.0}) {
      const double start = 10 * 3600 + 59 * 60 + 57.0 + step * 0.2;
      SCOPED_TRACE(::testing::Message() << "start " << start << ", work " << work_ms);
      const Played window = PlayAndRecord(start, work_ms, WholeRun());
      ASSERT_EQ(window.status, 0);
      EXPECT_NE(window.final.text.find("MORBANE ver1.00"), std::string::npos) << "no farewell";
      ASSERT_EQ(window.shots.size(), 8u);
      for (const auto& [name, shown] : window.shots)
        EXPECT_NE(window.script.find("# shot " + name + "\n"), std::string::npos) << name;
      const std::string stage = window.shots.at("play").text.substr(0, 1000);
      if (first_stage.empty()) first_stage = stage;
      if (stage != first_stage) ++stages_differing;
      ExpectReproduced(window, child::FreshDir("recorder_whole"));
    }
  }
  // The clock gave random stages of their own: the readings were reproduced, not one stage.
  EXPECT_GT(stages_differing, 0);
}

TEST(RecorderTest, StopEndsTheScriptAsItEndedTheRun) {
  struct Case {
    const char* name;
    std::vector<Act> acts;
  };
  const std::vector<Case> cases = {
      // In the introduction's polls, and in the title's pause, which reads no key: it acts at
      // once in the window, and the driver meets it at the wait for Space that follows.
      {"introduction", {Key(100, "x"), Stop(1000)}},
      {"title pause", {Key(400, " "), Stop(1200)}},
      {"title wait", {Key(400, " "), Stop(6000), Key(7000, "q")}},
      {"while an answer is typed", Concat({{Key(400, " "), Key(5000, " ")},
                                           Typing(6000, 100, {"4"}),
                                           {Stop(6500)},
                                           Typing(7000, 100, {"5", "\r"})})},
      {"in play",
       Concat({{Key(400, " "), Key(5000, " ")},
               Typing(6000, 100, {"4", "\r", "Y", "1", "\r", "Y", "2", "\r", "7", "\r", "Y"}),
               {Key(9000, "6"), Stop(12345)}})},
      {"in the flash",
       Concat({{Key(400, " "), Key(5000, " ")},
               Typing(6000, 100, {"4", "\r", "Y", "1", "\r", "Y", "2", "\r", "1", "\r", "Y"}),
               Typing(9000, 300, {" ", "3", "2", " ", "9"}),
               {Stop(14000)}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Played window = PlayAndRecord(8 * 3600 + 0.3, 0.05, c.acts);
    ASSERT_EQ(window.status, 0);
    ASSERT_EQ(window.final.text.rfind("強制終了しました", 0), 0u) << window.final.text;
    ExpectReproduced(window, child::FreshDir("recorder_stop"));
  }
}

TEST(RecorderTest, WritesReadsAsIdleCountsKeysAndWaitsAndFlushesEachRead) {
  const Played window = PlayAndRecord(
      12 * 3600 + 0.2, 0.05,
      Concat({{Key(400, " "), Key(5000, " ")}, Typing(6000, 100, {"4", "\r", "\x1b"})}));
  EXPECT_EQ(window.status, 3);  // the player left in the dialog
  const std::string& s = window.script;
  // The start, the Space of the introduction after its empty polls (typed while a poll's time
  // was spent, so handed over at the next read), the Space that the title waited for with its
  // wait in milliseconds before it, the answer's keys a tenth of a second apart, the one idle
  // read of the confirmation before ESC, and at the last of the polls after it the clock of the
  // run's end.
  EXPECT_EQ(s.find("# MORBANE: a run recorded"), 0u);
  EXPECT_NE(s.find("\nclock 12:00:00\nidle 248\nkey Space\nidle 2994\nkey Space\nidle 1000\n"
                   "type 4\nidle 100\nkey Return\nidle 1\nkey Escape\nidle 31\n"
                   "clock 12:00:37\nidle 1\n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("# the run ended here, with exit status 3\n"), std::string::npos) << s;
}

TEST(RecorderTest, ScriptFileIsNeverWrittenOver) {
  const fs::path dir = child::FreshDir("recorder_file");
  const std::string path = (dir / "run.txt").string();
  std::string error;
  {
    std::optional<ScriptFile> file = ScriptFile::Create(path, &error);
    ASSERT_TRUE(file) << error;
    file->Write("key Space\n");
    // Written through at once, before the file is closed, with the line that says the run
    // goes on past it.
    EXPECT_EQ(child::ReadFile(path), "key Space\n" + std::string(kRecordCutLine));
    file->Write("key Return\n");
    file->Finish();
    EXPECT_EQ(child::ReadFile(path), "key Space\nkey Return\n");
  }
  EXPECT_FALSE(ScriptFile::Create(path, &error));
  EXPECT_EQ(error, "cannot record into " + path + ": the file exists already");
  EXPECT_EQ(child::ReadFile(path), "key Space\nkey Return\n");
  // Nor through a link, even one to a file that is not there.
  fs::create_symlink(dir / "elsewhere.txt", dir / "link.txt");
  EXPECT_FALSE(ScriptFile::Create((dir / "link.txt").string(), &error));
  EXPECT_FALSE(fs::exists(dir / "elsewhere.txt"));
  EXPECT_FALSE(ScriptFile::Create((dir / "no" / "such.txt").string(), &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

// A disk that fills: the file size limit of this process makes every write past `bytes` fail,
// as a full disk does (SIGXFSZ ignored, so that the write fails with an error instead of ending
// the program), until the guard goes.
class FullDiskAt {
 public:
  explicit FullDiskAt(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDiskAt() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, handler_);
  }
  FullDiskAt(const FullDiskAt&) = delete;
  FullDiskAt& operator=(const FullDiskAt&) = delete;

 private:
  rlimit saved_{};
  void (*handler_)(int) = SIG_DFL;
};

// Whether `text` is whole lines, each ended by "\n".
bool WholeLines(const std::string& text) {
  return text.empty() || text.back() == '\n';
}

// Wherever the disk fills, the record keeps the whole lines written before and then the line
// saying it was cut: the last write's half is never left, nor is the old cut line's room lost.
TEST(RecorderTest, ARecordOnAFullDiskKeepsWholeLinesAndSaysWhereItWasCut) {
  // Blocks longer than the cut line, as a read's lines often are not: the cut line's room is
  // never the whole of a block's.
  const std::vector<std::string> blocks = {
      "# MORBANE: a run recorded\nclock 12:00:00\nidle 248\nkey Space\nidle 2994\nkey Space\n",
      "idle 1000\ntype 4\nidle 100\nkey Return\nidle 1\ntype Y\nidle 10\ntype 1\nkey Return\n",
      "type Y\nclock 12:00:07\ntype 2\nkey Return\ntype 1\nkey Return\nidle 5\ntype Y\n",
      "clock 12:00:08\nidle 1\nkey KP6 KP2\nidle 3\nkey Space\nidle 2\nkey Ctrl+Z Ctrl+Y\n"};
  const std::size_t cut = kRecordCutLine.size();
  for (const std::string& block : blocks) ASSERT_GT(block.size(), cut);
  std::vector<std::size_t> ends;  // where each block ends in the file
  for (std::size_t i = 0, at = 0; i < blocks.size(); ++i) ends.push_back(at += blocks[i].size());
  struct Case {
    const char* name;
    std::size_t limit;
    std::size_t kept;  // blocks that stay
  };
  const std::vector<Case> cases = {
      {"nothing fits", 0, 0},
      {"the first block's cut line one byte short", ends[0] + cut - 1, 0},
      {"the first block and its cut line, to the byte", ends[0] + cut, 1},
      {"the second block's lines, half its cut line", ends[1] + cut / 2, 1},
      {"the third block's cut line one byte short", ends[2] + cut - 1, 2},
      {"the third block, its cut line and a little of the fourth", ends[2] + cut + 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = child::FreshDir("recorder_full_disk");
    const std::string path = (dir / "run.txt").string();
    std::string error;
    {
      std::optional<ScriptFile> file = ScriptFile::Create(path, &error);
      ASSERT_TRUE(file) << error;
      {
        FullDiskAt full(c.limit);
        for (const std::string& block : blocks) file->Write(block);
      }
      EXPECT_FALSE(file->Ok());
      std::string expected;
      for (std::size_t i = 0; i < c.kept; ++i) expected += blocks[i];
      if (c.kept > 0) expected += kRecordCutLine;
      const std::string text = child::ReadFile(path);
      EXPECT_EQ(text, expected);
      EXPECT_TRUE(WholeLines(text));
      // The end of the run writes nothing more into a record that was cut.
      file->Write("key Return\n");
      file->Finish();
      EXPECT_EQ(child::ReadFile(path), expected);
    }
    // A record that holds nothing is taken back, as one whose run never started.
    EXPECT_EQ(fs::exists(path), c.kept > 0);
  }
}

// A run whose record fills the disk ends at the next read with status 1; the headless driver
// plays the record to where it was cut, showing every screen noted in it as the run showed it,
// and ends there as a script that has run out does (status 3).
TEST(RecorderTest, ARunWhoseRecordFillsTheDiskEndsWithStatusOneAndPlaysToTheCut) {
  // The opening lines and the introduction fit, or the title too, or most of the run.
  for (const rlim_t limit : {400, 700, 1100}) {
    SCOPED_TRACE(::testing::Message() << "a disk full at " << limit << " bytes");
    const fs::path dir = child::FreshDir("recorder_full_run");
    const std::string path = (dir / "run.txt").string();
    std::string error;
    std::optional<ScriptFile> file = ScriptFile::Create(path, &error);
    ASSERT_TRUE(file) << error;
    Played window;
    {
      FullDiskAt full(limit);
      window = PlayAndRecordInto(*file, 10 * 3600 + 0.4, 0.05, WholeRun());
    }
    EXPECT_EQ(window.status, 1);
    EXPECT_FALSE(file->Ok());
    EXPECT_EQ(window.final.text.find("MORBANE ver1.00"), std::string::npos) << "it ran on";
    const std::string recorded = child::ReadFile(path);
    EXPECT_LE(recorded.size(), limit);
    ASSERT_GE(recorded.size(), kRecordCutLine.size());
    EXPECT_EQ(recorded.substr(recorded.size() - kRecordCutLine.size()), kRecordCutLine);
    EXPECT_EQ(recorded.find("# the run ended here"), std::string::npos) << recorded;

    const Played headless = PlayHeadless(recorded, dir);
    EXPECT_EQ(headless.status, 3) << recorded;
    int noted = 0;
    for (const auto& [name, shown] : window.shots) {
      if (recorded.find("# shot " + name + "\n") == std::string::npos) continue;
      SCOPED_TRACE("shot " + name);
      ++noted;
      EXPECT_TRUE(SameScreen(shown, dir / (name + ".png"), dir / (name + ".txt")));
    }
    if (limit > 1000) {
      EXPECT_GT(noted, 0) << recorded;
    }
  }
}

}  // namespace
}  // namespace morbane
