// Soak of the whole game: thousands of random key streams over every board size and difficulty,
// the board checked at every keyboard read and the way each run ends checked after it.
//
// The game runs in this process on the headless driver, wrapped in a backend that looks at the
// shared state G each time the game reads the keyboard. By then every key delivered before has
// been taken, so the board must be the previous one changed by no more legal rolls than those
// keys can make. MORBANE_SOAK_RUNS sets the number of runs (split over the three board sizes);
// MORBANE_SOAK_SEED changes the seed. A failing run's script is written out to replay with
// `morbane --headless`.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/backend.h"
#include "console/line_parser.h"
#include "console/screen_model.h"
#include "console/sjis.h"
#include "flow/start.h"
#include "host/base/run.h"
#include "host/headless/headless_backend.h"
#include "host/script/script.h"
#include "puzzle/board.h"
#include "puzzle/stage.h"
#include "tests/forwarding_backend.h"
#include "tests/roll_rule.h"

namespace morbane {
namespace {

using Board = std::array<std::array<std::int8_t, 8>, 8>;  // [x][y]

constexpr char kFarewellLine[] = "お疲れ様でした。また遊んでください。";
constexpr char kForcedQuitLine[] = "強制終了しました　　<< MORBANE ver.1.00 >>";

long EnvNumber(const char* name, long fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  return std::strtol(value, nullptr, 10);
}

// ---- The board, and the roll rule of the oracle the game is held to. ----

Board Snapshot(const std::int8_t (&b)[9][9]) {
  Board out;
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) out[x][y] = b[x][y];
  return out;
}

bool Same(const Board& a, const Board& b) {
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

using oracle::Active;
using oracle::Legal;

int Stones(const Board& b, int margin) {
  int n = 0;
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) n += Active(margin, x, y) && b[x][y] == 1;
  return n;
}

int Differences(const Board& a, const Board& b) {
  int n = 0;
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) n += a[x][y] != b[x][y];
  return n;
}

bool SameActive(const Board& a, const std::int8_t (&goal)[9][9], int margin) {
  for (int x = margin; x <= 7 - margin; ++x)
    for (int y = margin; y <= 7 - margin; ++y)
      if (a[x][y] != goal[x][y]) return false;
  return true;
}

Board Rolled(Board b, int x, int y, int dx, int dy) {
  oracle::Roll(b, x, y, dx, dy);
  return b;
}

// Whether `to` is `from` after at most `rolls` legal rolls. A roll changes three squares at most,
// which keeps the search small.
bool Reachable(const Board& from, const Board& to, int margin, int rolls) {
  if (Same(from, to)) return true;
  if (rolls == 0 || Differences(from, to) > 3 * rolls) return false;
  for (int x = margin; x <= 7 - margin; ++x)
    for (int y = margin; y <= 7 - margin; ++y)
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if (Legal(from, margin, x, y, dx, dy) &&
              Reachable(Rolled(from, x, y, dx, dy), to, margin, rolls - 1))
            return true;
  return false;
}

// The text cells row/column.. as Shift-JIS, a full-width character once.
std::string CellsText(const ScreenModel& screen, int row, int column, int width) {
  std::string out;
  for (int c = column; c < column + width && c <= kTextColumns; ++c) {
    const TextCell& cell = screen.Cell(row, c);
    if (cell.half == TextCell::kTrail) continue;
    if (cell.half == TextCell::kLead) out += static_cast<char>(cell.code >> 8);
    out += static_cast<char>(cell.code & 0xFF);
  }
  return out;
}

std::string FirstLine(const ScreenModel& screen) {
  const std::string text = screen.TextAsUtf8();
  return text.substr(0, text.find('\n'));
}

// ---- The runs. ----

struct Plan {
  int size = 4;
  float difficulty = 1;
  bool appointed = false;
  float stage = 0;     // an appointed stage's number as the game reads it
  bool solve = false;  // the solution is typed, among other keys
  bool tail = false;   // the script ends in keys that must lead to the farewell
  bool stop = false;   // the script holds one STOP press
};

// What the checking backend found; the first broken rule ends the run.
struct SoakFailure {
  std::string what;
};

// Kills the test when one run does not come back: the game has hung without reading the keys.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void Arm(std::string what) {
    std::lock_guard<std::mutex> lock(mutex_);
    what_ = std::move(what);
    armed_ = true;
    ++generation_;
    changed_.notify_all();
  }
  void Disarm() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
    ++generation_;
    changed_.notify_all();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
      if (!armed_) {
        changed_.wait(lock);
        continue;
      }
      const long generation = generation_;
      if (!changed_.wait_for(lock, limit_, [&] { return quit_ || generation_ != generation; })) {
        std::fprintf(stderr, "soak: %s has not ended after %lld s: the game hangs\n", what_.c_str(),
                     static_cast<long long>(limit_.count()));
        std::abort();
      }
    }
  }

  std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string what_;
  bool armed_ = false;
  bool quit_ = false;
  long generation_ = 0;
  std::thread thread_;
};

// Forwards what the driver delivers to the console and notes it.
class NotingSink final : public InputSink {
 public:
  explicit NotingSink(InputSink& sink) : sink_(sink) {}
  void PushKey(std::string character) override {
    keys.push_back(character);
    sink_.PushKey(std::move(character));
  }
  void PressStop() override {
    stopped = true;
    sink_.PressStop();
  }
  void PressPointer(int x, int y) override { sink_.PressPointer(x, y); }
  std::vector<std::string> keys;
  bool stopped = false;

 private:
  InputSink& sink_;
};

enum class Phase { kBeforePlay, kPlay, kGiveUp, kCompleted };

// The headless driver with the checks of every keyboard read.
class CheckingBackend final : public ForwardingBackend {
 public:
  CheckingBackend(HeadlessBackend& driver, const ScreenModel& screen, const Plan& plan)
      : ForwardingBackend(driver), driver_(driver), screen_(screen), plan_(plan) {}

  void GatherInput(InputSink& sink, bool wait) override {
    ++reads_;
    Observe(wait);
    NotingSink noting(sink);
    keys_since_read_.clear();
    driver_.GatherInput(noting, wait);
    for (const std::string& key : noting.keys) {
      keys_since_read_.push_back(key);
      if (stop_delivered_) key_after_stop_ = true;
    }
    if (noting.stopped) stop_delivered_ = true;
  }

  bool StopDelivered() const { return stop_delivered_; }
  bool KeyAfterStop() const { return key_after_stop_; }
  bool PlayStarted() const { return phase_ != Phase::kBeforePlay; }
  Phase LastPhase() const { return phase_; }
  // Whether the last read delivered `key`.
  bool Delivered(const char* key) const {
    return std::find(keys_since_read_.begin(), keys_since_read_.end(), key) !=
           keys_since_read_.end();
  }

 private:
  [[noreturn]] void Broken(const std::string& what) const {
    std::ostringstream s;
    s << "read " << reads_ << ": " << what;
    throw SoakFailure{s.str()};
  }

  // How many rolls the keys taken since the last read can have made: each needs a digit, and
  // each but one already picked needs a Space.
  int RollBound() const {
    int digits = 0, spaces = 0;
    for (const std::string& key : keys_since_read_) {
      if (key.size() == 1 && key[0] >= '1' && key[0] <= '9' && key[0] != '5') ++digits;
      if (key == " ") ++spaces;
    }
    return std::min(digits, spaces + 1);
  }
  // What row 5 of the message area shows: the completion, the replay, or nothing of either.
  Phase ShownPhase() const {
    static const std::string kCompletion = Sjis("完成");
    const TextCell& first = screen_.Cell(5, 33);
    if (first.half == TextCell::kLead && CellsText(screen_, 5, 33, 4) == kCompletion)
      return Phase::kCompleted;
    if ((first.code == 'H' && CellsText(screen_, 5, 33, 13) == "HIT SPACE KEY") ||
        (first.code == 'E' && CellsText(screen_, 5, 33, 23) == "END  ....HIT RETURN KEY"))
      return Phase::kGiveUp;
    return Phase::kPlay;
  }

  void StartPlay() {
    if (G.BoardSize != plan_.size) Broken("board size " + std::to_string(G.BoardSize));
    if (G.Difficulty != plan_.difficulty) Broken("difficulty " + std::to_string(G.Difficulty));
    if (plan_.appointed && G.StageNumber != plan_.stage) Broken("another stage number");
    margin_ = G.Margin;
    if (margin_ != (G.BoardSize < 8 ? 1 : 0) + (G.BoardSize < 6 ? 1 : 0)) Broken("margin");
    if (G.CursorX != 2 || G.CursorY != 2) Broken("play does not start on square (2, 2)");
    start_ = Snapshot(G.StartBoard);
    goal_ = Snapshot(G.Goal);
    if (!Same(Snapshot(G.Board), start_)) Broken("play does not start on the start position");
    // The give-up replay: the recorded rolls undone from the start position, the last first.
    replay_ = {start_};
    for (int k = kRollRecordSize - 1; k >= 1; --k) {
      if (G.RollDX[k] == 0 && G.RollDY[k] == 0) continue;
      const int x = G.RollX[k] + 2 * G.RollDX[k], y = G.RollY[k] + 2 * G.RollDY[k];
      if (!Legal(replay_.back(), margin_, x, y, -G.RollDX[k], -G.RollDY[k]))
        Broken("a recorded roll cannot be undone");
      replay_.push_back(Rolled(replay_.back(), x, y, -G.RollDX[k], -G.RollDY[k]));
    }
    if (!SameActive(replay_.back(), G.Goal, margin_)) Broken("the replay does not give the goal");
    replay_at_ = 0;
    previous_ = start_;
    phase_ = Phase::kPlay;
    play_start_read_ = reads_;
  }

  // The board at every read once play has begun.
  void Observe(bool wait) {
    if (stop_delivered_ && !wait)
      Broken("the game went on to poll the keyboard after a STOP press");
    if (phase_ == Phase::kBeforePlay) {
      if (G.DrawFlag != 1) return;
      StartPlay();
    }
    const Board board = Snapshot(G.Board);
    // Nothing delivered since the last read (an idle poll): nothing can have changed.
    if (keys_since_read_.empty() && reads_ > play_start_read_) {
      if (!Same(board, previous_)) Broken("the board changed without a key");
      return;
    }
    for (int x = 0; x < 8; ++x) {
      for (int y = 0; y < 8; ++y) {
        const int cell = board[x][y];
        if (Active(margin_, x, y) ? (cell != 0 && cell != 1) : cell != 2)
          Broken("square (" + std::to_string(x) + ", " + std::to_string(y) + ") holds " +
                 std::to_string(cell));
      }
    }
    if (!Same(Snapshot(G.StartBoard), start_) || !Same(Snapshot(G.Goal), goal_))
      Broken("the start position or the goal changed in play");
    if (!Active(margin_, G.CursorX, G.CursorY)) Broken("the cursor left the active square");

    const Phase shown = ShownPhase();
    if (phase_ == Phase::kGiveUp && shown != Phase::kGiveUp) Broken("the give-up replay ended");
    if (phase_ == Phase::kCompleted && shown != Phase::kCompleted) Broken("the flash ended");
    const int change =
        Same(board, previous_) ? 0 : Stones(board, margin_) - Stones(previous_, margin_);
    switch (shown) {
      case Phase::kPlay:
      case Phase::kCompleted: {
        if (phase_ == Phase::kCompleted) {
          if (!Same(board, previous_)) Broken("the board changed after completion");
          break;
        }
        // Play: the previous board and the rolls the keys since can have made.
        int rolls = 0;
        while (rolls <= RollBound() && !Reachable(previous_, board, margin_, rolls)) ++rolls;
        if (rolls > RollBound())
          Broken("the board is no legal roll of the previous one (" +
                 std::to_string(Differences(previous_, board)) + " squares changed)");
        if (std::abs(change) > rolls || (change - rolls) % 2 != 0)
          Broken("the stone count changed by " + std::to_string(change) + " in " +
                 std::to_string(rolls) + " rolls");
        const bool solved = SameActive(board, G.Goal, margin_);
        if (shown == Phase::kCompleted && !solved) Broken("completion on a board unlike the goal");
        if (shown == Phase::kPlay && solved && rolls > 0)
          Broken("a roll reached the goal and play goes on");
        if (wait && shown == Phase::kPlay && CellsText(screen_, 2, 27, 6) != "[HELP]")
          Broken("play waits for a key without the help");
        if (wait && shown == Phase::kCompleted) Broken("the flash waits for a key");
        break;
      }
      case Phase::kGiveUp: {
        if (phase_ == Phase::kPlay && !Delivered("H")) Broken("a give-up without H");
        std::size_t j = phase_ == Phase::kGiveUp ? replay_at_ : 0;
        while (j < replay_.size() && !Same(replay_[j], board)) ++j;
        if (j == replay_.size()) Broken("the board is no step of the replay");
        if (phase_ == Phase::kGiveUp && j > replay_at_ &&
            std::abs(change) % 2 != static_cast<int>((j - replay_at_) % 2))
          Broken("the stone count of the replay is off");
        replay_at_ = j;
        const bool end_wait = CellsText(screen_, 5, 33, 3) == "END";
        // A replay may pass the same board twice; the end wait shows the last one.
        if (end_wait && !Same(board, replay_.back())) Broken("the end wait before the last step");
        if (wait != end_wait) Broken(wait ? "the replay waits" : "the end wait polls");
        break;
      }
      case Phase::kBeforePlay:
        break;
    }
    previous_ = board;
    phase_ = shown;
  }

  HeadlessBackend& driver_;
  const ScreenModel& screen_;
  const Plan& plan_;
  long reads_ = 0;
  std::vector<std::string> keys_since_read_;
  bool stop_delivered_ = false;
  bool key_after_stop_ = false;
  Phase phase_ = Phase::kBeforePlay;
  int margin_ = 0;
  Board start_{}, goal_{}, previous_{};
  std::vector<Board> replay_;
  std::size_t replay_at_ = 0;
  long play_start_read_ = 0;
};

// ---- Writing the scripts. ----

class ScriptWriter {
 public:
  explicit ScriptWriter(std::uint32_t seed) : rng_(seed) {}

  int Below(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
  }

  // Keys typed at once, each a key's character (UTF-8): one line when one command can type
  // them all, else split where `type` and `key` meet.
  void Burst(const std::vector<std::string>& keys) {
    std::string line;
    bool named = false;
    for (const std::string& k : keys) {
      const bool needs_name = k == "\r" || k == "\x1b" || k == "\b";
      const bool nameable = needs_name || k == " " || (k.size() == 1 && k[0] >= '0' && k[0] <= '9');
      if (!line.empty() && (needs_name ? !named : (named && !nameable))) Flush(line);
      if (line.empty()) {
        named = needs_name;
        line = named ? "key" : "type ";
      }
      if (named) {
        line += " " + Name(k);
      } else {
        line += k;
      }
    }
    Flush(line);
  }
  void Keys(const std::string& ascii) {
    std::vector<std::string> keys;
    for (const char c : ascii) keys.emplace_back(1, c);
    Burst(keys);
  }
  void Line(const std::string& line) { lines_.push_back(line); }
  void Idle(int n) { Line("idle " + std::to_string(n)); }

  std::vector<std::string>& Lines() { return lines_; }

 private:
  static std::string Name(const std::string& k) {
    if (k == "\r") return "Return";
    if (k == "\x1b") return "Escape";
    if (k == "\b") return "Backspace";
    if (k == " ") return "Space";
    return "KP" + k;
  }
  void Flush(std::string& line) {
    if (!line.empty()) lines_.push_back(line);
    line.clear();
  }

  std::mt19937 rng_;
  std::vector<std::string> lines_;
};

const std::vector<std::string> kJunk = {"a", "q", "z", "E", "D", "h",    "y",  "n",  "Y",  "N", "0",
                                        "5", ".", "-", "+", "&", "\x1b", "\b", "\r", "４", "ｱ"};

// One answer of the setup dialog, typed with slips that Backspace takes back.
void TypeAnswer(ScriptWriter& w, const std::string& text) {
  if (w.Chance(30)) {
    const std::size_t cut = static_cast<std::size_t>(w.Below(static_cast<int>(text.size()) + 1));
    const std::string slip = w.Pick<std::string>({"x", "7", "ab", "..", "e"});
    w.Keys(text.substr(0, cut) + slip + (w.Chance(50) ? "\x1b" : ""));
    w.Keys(std::string(slip.size(), '\b') + text.substr(cut) + "\r");
  } else {
    w.Keys(text + "\r");
  }
}

// Lines the question asks again for: unreadable, or a number out of its range.
void TypeRejected(ScriptWriter& w, const std::vector<std::string>& rejected) {
  // Now and then many in a row, so that the re-entry lines run down the screen.
  const int n = w.Chance(3) ? 25 : w.Chance(30) ? 1 + w.Below(2) : 0;
  for (int i = 0; i < n; ++i) w.Keys(w.Pick(rejected) + "\r");
}

// "exit?(YorN)": keys it drops, idle polls, then the answer.
void Confirm(ScriptWriter& w, bool yes) {
  for (int i = w.Below(3); i > 0; --i) {
    if (w.Chance(30)) {
      w.Idle(1 + w.Below(50));
    } else {
      w.Burst({w.Pick<std::string>({"y", "n", "q", "1", " ", "\r", "\x1b", "h"})});
    }
  }
  w.Keys(yes ? "Y" : "N");
}

std::string ExactText(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
  return buffer;
}

// Everything before play, for `plan`.
void WriteToPlay(ScriptWriter& w, Plan& plan) {
  if (w.Chance(50)) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "clock %02d:%02d:%02d", w.Below(24), w.Below(60),
                  w.Below(60));
    w.Line(clock);
  }
  // The introduction: keys that do not end it, short idle gaps, then Space.
  for (int i = w.Below(4); i > 0; --i) {
    if (w.Chance(40)) {
      w.Idle(1 + w.Below(300));
    } else {
      w.Burst({w.Pick(kJunk)});
    }
  }
  w.Keys(" ");
  // The title waits for Space and drops every other key.
  for (int i = w.Below(3); i > 0; --i) w.Burst({w.Pick(kJunk)});
  w.Keys(" ");

  const std::vector<std::string> sizes4 = {"4", " 4", "4.0", "+4", "&H4", "&o4", "4e0", "40D-1"};
  const std::vector<std::string> sizes6 = {"6", "6.", "&h6", "0.6E1", "06"};
  const std::vector<std::string> sizes8 = {"8", "8.00", "&O10", "&H8", "8d0"};
  const std::vector<std::string>& sizes = plan.size == 4   ? sizes4
                                          : plan.size == 6 ? sizes6
                                                           : sizes8;
  bool again;
  do {
    TypeRejected(w, {"", "5", "x", "4x", "7", "-4", "1e1", "4..", "+", ".", "4 4", "&H", "3.99",
                     "1e39", "99999999999999999999999999999999999999999", "4,6"});
    TypeAnswer(w, w.Pick(sizes));
    again = w.Chance(8);
    Confirm(w, !again);
  } while (again);

  do {
    TypeRejected(w, {"0", "6", "5.5", "x", "-1", "0.99", "", "1e1", "3 3", "&H6"});
    TypeAnswer(w, ExactText(plan.difficulty));
    again = w.Chance(8);
    Confirm(w, !again);
  } while (again);

  TypeRejected(w, {"0", "3", "x", "2.5", "0.99", "", "-1"});
  if (!plan.appointed) {
    TypeAnswer(w, w.Pick<std::string>({"1", " 1", "1.0", "&H1", "1.2"}));
    return;
  }
  TypeAnswer(w, w.Pick<std::string>({"2", "2.0", "&H2", "1.5", "20E-1"}));
  const std::string number =
      plan.solve
          ? std::to_string(w.Below(32768))
          : w.Pick<std::string>({std::to_string(w.Below(32768)), "0", "-7", "32767", "123456",
                                 "0.5", "1e30", "-3.4e38", "&HFFFF", "12345678901"});
  plan.stage = *ParseAnswer(number);
  do {
    TypeAnswer(w, number);
    again = w.Chance(8);
    Confirm(w, !again);
  } while (again);
}

const std::vector<std::string> kPlayKeys = {
    "2", "4", "6", "8", "2", "4",    "6",  "8",  " ", " ", " ", "1", "3", "7", "9", "1",
    "3", "7", "9", "5", "0", "\x1b", "\r", "\b", "a", "Y", "N", "h", "E", ".", "４"};

// Keys that change nothing in either mode of play: mixed into a typed solution.
const std::vector<std::string> kHarmless = {"0", "5", "a", "q", "Y", "N", "h", "\r", "\b"};

// Random play: single keys, typed-ahead bursts (one Space at most), idle gaps, now and then H.
void WriteRandomPlay(ScriptWriter& w) {
  for (int i = 20 + w.Below(200); i > 0; --i) {
    const int kind = w.Below(100);
    if (kind < 55) {
      w.Burst({w.Chance(2) ? "H" : w.Pick(kPlayKeys)});
    } else if (kind < 80) {
      std::vector<std::string> burst;
      bool space = false;
      for (int n = 2 + w.Below(5); n > 0; --n) {
        std::string key = w.Pick(kPlayKeys);
        if (key == " " && space) key = "6";
        space = space || key == " ";
        burst.push_back(key);
      }
      w.Burst(burst);
    } else {
      w.Idle(1 + w.Below(w.Chance(10) ? 3000 : 40));
    }
  }
}

// The solution of an appointed stage: every recorded roll undone, the last first, as the player
// would type it, with keys that change nothing in between. Returns the number of rolls.
int WriteSolution(ScriptWriter& w, const Plan& plan) {
  G = GameState{};
  BuildStage(plan.stage, plan.size, plan.difficulty);
  int rolls = 0;
  static const char kDirectionKey[3][3] = {{'7', '4', '1'}, {'8', '5', '2'}, {'9', '6', '3'}};
  int cx = 2, cy = 2;
  std::vector<std::string> pending;
  const auto type = [&](const std::string& key) {
    pending.push_back(key);
    if (w.Chance(15)) pending.push_back(w.Pick(kHarmless));
    if (key == " " || w.Chance(40)) {  // a burst holds one Space at most
      w.Burst(pending);
      pending.clear();
      if (w.Chance(10)) w.Idle(1 + w.Below(30));
    }
  };
  for (int k = kRollRecordSize - 1; k >= 1; --k) {
    if (G.RollDX[k] == 0 && G.RollDY[k] == 0) continue;
    ++rolls;
    const int x = G.RollX[k] + 2 * G.RollDX[k], y = G.RollY[k] + 2 * G.RollDY[k];
    for (; cx < x; ++cx) type("6");
    for (; cx > x; --cx) type("4");
    for (; cy < y; ++cy) type("2");
    for (; cy > y; --cy) type("8");
    type(" ");
    if (w.Chance(20)) {  // looked at the help first: ESC and a key that closes it harmlessly
      pending.push_back("\x1b");
      pending.push_back("q");
    }
    type(std::string(1, kDirectionKey[1 - G.RollDX[k]][1 - G.RollDY[k]]));
  }
  if (!pending.empty()) w.Burst(pending);
  return rolls;
}

// Keys that end the game through the farewell from any state of play.
void WriteTail(ScriptWriter& w, const Plan& plan) {
  w.Keys(" ");
  w.Keys("H");
  w.Keys(" ");
  w.Keys("H");
  const int rolls = static_cast<int>(2 * plan.difficulty * plan.difficulty) + 2;
  w.Keys(std::string(static_cast<std::size_t>(rolls), ' '));
  w.Keys("\r");
}

struct Outcome {
  bool ok = true;
  std::string what;
};

class SoakTest : public ::testing::TestWithParam<int> {};

TEST_P(SoakTest, EveryRunEndsWellWithTheBoardConsistentAtEveryRead) {
  const int size = GetParam();
  const long runs = std::max(1L, EnvNumber("MORBANE_SOAK_RUNS", 3000) / 3);
  const auto seed = static_cast<std::uint32_t>(EnvNumber("MORBANE_SOAK_SEED", 1991));
  Watchdog watchdog(std::chrono::seconds(120));
  const std::vector<float> difficulties = {1, 2, 3, 4, 5, 1.5f, 2.5f, 4.5f};
  int farewells = 0, forced_quits = 0, ran_out = 0, completions = 0, give_ups = 0;
  int failures = 0;

  for (long run = 0; run < runs; ++run) {
    const std::uint32_t run_seed = seed * 7919u + static_cast<std::uint32_t>(size * 100003 + run);
    ScriptWriter w(run_seed);
    Plan plan;
    plan.size = size;
    plan.difficulty = difficulties[static_cast<std::size_t>(run % 5 + (w.Chance(15) ? 5 : 0)) %
                                   difficulties.size()];
    plan.solve = w.Chance(25);
    plan.appointed = plan.solve || w.Chance(50);
    plan.tail = plan.solve || w.Chance(60);
    plan.stop = w.Chance(25);
    WriteToPlay(w, plan);
    int solution_rolls = 0;
    if (plan.solve) {
      solution_rolls = WriteSolution(w, plan);
    } else {
      WriteRandomPlay(w);
    }
    if (plan.tail) WriteTail(w, plan);
    std::vector<std::string>& lines = w.Lines();
    if (plan.stop) {
      const auto at = static_cast<std::size_t>(w.Below(static_cast<int>(lines.size()) + 1));
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), "stop");
    }
    std::string script;
    for (const std::string& line : lines) script += line + "\n";

    const std::string name = "board " + std::to_string(size) + " run " + std::to_string(run);
    Outcome outcome;
    ParsedScript parsed = ParseScript(script);
    if (parsed.error) {
      outcome = {false, "the written script is malformed: " + parsed.error->what};
    } else {
      G = GameState{};
      ScreenModel screen;
      HeadlessBackend driver(screen, std::move(parsed.events));
      CheckingBackend backend(driver, screen, plan);
      int status = -1;
      watchdog.Arm(name);
      try {
        status = RunOnBackend(screen, backend, RunGame);
      } catch (const HeadlessScriptEnd&) {
        status = 3;
      } catch (const SoakFailure& failure) {
        outcome = {false, failure.what};
      }
      watchdog.Disarm();
      const std::string first = FirstLine(screen);
      bool completed = false;
      const auto fail = [&](const std::string& what) {
        if (outcome.ok)
          outcome = {false,
                     what + " (status " + std::to_string(status) + ", row 1 \"" + first + "\")"};
      };
      if (outcome.ok) {
        if (status == 0 && first == kFarewellLine) {
          ++farewells;
          if (backend.StopDelivered()) fail("the farewell after a STOP press");
          if (!SameActive(Snapshot(G.Board), G.Goal, G.Margin))
            fail("the farewell on a board unlike the goal");
          // The roll that completes the stage and the Return that ends the flash can come in
          // one burst, with no read between them.
          completed = backend.LastPhase() == Phase::kCompleted ||
                      (backend.LastPhase() == Phase::kPlay && backend.Delivered("\r"));
          if (!completed && backend.LastPhase() != Phase::kGiveUp)
            fail("the farewell without completion or give-up");
          (completed ? completions : give_ups)++;
        } else if (status == 0 && first == kForcedQuitLine) {
          ++forced_quits;
          if (!backend.StopDelivered()) fail("the forced quit without a STOP press");
        } else if (status == 3) {
          ++ran_out;
          // Every typed line of these scripts is ended, so a key after STOP ends any wait.
          if (backend.KeyAfterStop()) fail("a STOP press that never took effect");
          if (plan.tail && !backend.StopDelivered()) fail("the closing keys did not end the game");
        } else {
          fail("an ending that is neither the farewell, the forced quit nor the script's end");
        }
        if (plan.tail && !backend.PlayStarted() && !backend.StopDelivered())
          fail("play never started");
        if (plan.solve && solution_rolls > 0 && !backend.StopDelivered() && !completed)
          fail("the typed solution did not complete the stage");
      }
    }
    if (!outcome.ok) {
      const std::filesystem::path file =
          std::filesystem::path(::testing::TempDir()) /
          ("morbane_soak_" + std::to_string(size) + "_" + std::to_string(run) + ".txt");
      std::ofstream(file) << script;
      ADD_FAILURE() << name << " (seed " << run_seed << "): " << outcome.what
                    << "\n  script: " << file.string();
      if (++failures >= 5) break;
    }
  }
  std::printf(
      "board %d: %ld runs: %d farewells (%d completed, %d given up), %d forced quits, "
      "%d ran out of keys\n",
      size, runs, farewells, completions, give_ups, forced_quits, ran_out);
  // Every way out must have been taken, or the streams do not reach what they should.
  if (runs >= 100) {
    EXPECT_GT(completions, 0);
    EXPECT_GT(give_ups, 0);
    EXPECT_GT(forced_quits, 0);
    EXPECT_GT(ran_out, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(BoardSizes, SoakTest, ::testing::Values(4, 6, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Board" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace morbane
