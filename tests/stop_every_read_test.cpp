// STOP pressed at every keyboard read of two whole runs (a give-up and a completion): each ends in
// the forced quit, at once while the game polls, and only when the input ends while it waits.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/screen_model.h"
#include "flow/start.h"
#include "host/headless/headless_backend.h"
#include "host/base/run.h"
#include "host/script/script.h"
#include "puzzle/board.h"
#include "tests/forwarding_backend.h"

namespace morbane {
namespace {

constexpr char kForcedQuitText[] = "強制終了しました　　<< MORBANE ver.1.00 >>";
constexpr char kFarewellText[] = "お疲れ様でした。また遊んでください。";

// How the game takes a script line: by polling, or inside a wait for one key or a typed line.
enum class Take { kPoll, kKeyWait, kLinePart, kLineEnd };

struct Step {
  const char* line;
  Take take;
};

// Stage 1 on the 4 x 4 board at difficulty 1 (two recorded rolls), reached with slips on the way.
const std::vector<Step> kToPlay = {
    {"key Space", Take::kPoll},   // the introduction's first poll
    {"key KP7", Take::kKeyWait},  // the title drops it
    {"key Space", Take::kKeyWait},
    {"type 4", Take::kLinePart},  // board size, typed in two reads
    {"key Return", Take::kLineEnd},
    {"idle 2", Take::kPoll},  // "exit?(YorN)" polls
    {"type y", Take::kPoll},
    {"type Y", Take::kPoll},
    {"type 1x", Take::kLinePart},  // difficulty, a slip taken back
    {"key Backspace Return", Take::kLineEnd},
    {"type Y", Take::kPoll},
    {"key KP2 Return", Take::kLineEnd},  // appointed stage, in one read
    {"type 1", Take::kLinePart},
    {"key Escape Return", Take::kLineEnd},
    {"type Y", Take::kPoll},
};

// Play: the help, then H, both replay steps and the end wait.
const std::vector<Step> kGiveUp = {
    {"key KP6", Take::kPoll},       {"idle 1", Take::kPoll},
    {"key Escape", Take::kPoll},    {"type q", Take::kKeyWait},  // closes the help
    {"type H", Take::kPoll},        {"key Space", Take::kPoll},
    {"key Return", Take::kPoll},                                    // dropped by the replay
    {"key Space", Take::kPoll},     {"key Space", Take::kKeyWait},  // dropped by the end wait
    {"key Return", Take::kKeyWait},
};

// Play: both rolls undone by hand, the second with the keys typed ahead, then the flash.
const std::vector<Step> kCompletion = {
    {"key KP6", Take::kPoll},   {"key KP2", Take::kPoll},
    {"key Space", Take::kPoll}, {"key KP5", Take::kPoll},  // no lamp there
    {"key KP3", Take::kPoll},   {"key KP2 Space KP9", Take::kPoll},
    {"idle 3", Take::kPoll},    {"key Return", Take::kPoll},
};

// What one read was.
struct Read {
  bool wait = false;
  std::size_t events_before = 0;  // events the driver had carried out when the read began
};

// The headless driver, with a STOP press in place of read number `stop_at` (0: none).
class StopAtRead final : public ForwardingBackend {
 public:
  StopAtRead(HeadlessBackend& driver, std::size_t stop_at)
      : ForwardingBackend(driver), driver_(driver), stop_at_(stop_at) {}

  void GatherInput(InputSink& sink, bool wait) override {
    reads.push_back({wait, driver_.EventsRun()});
    if (reads.size() == stop_at_) {
      sink.PressStop();
      return;
    }
    driver_.GatherInput(sink, wait);
  }

  std::vector<Read> reads;

 private:
  HeadlessBackend& driver_;
  std::size_t stop_at_;
};

struct Result {
  int status = -1;
  std::vector<Read> reads;
  std::size_t events_run = 0;
  std::string text;  // the text layer at the end
  bool default_palette = false;
};

Result RunSteps(const std::vector<Step>& steps, std::size_t stop_at) {
  std::string script;
  for (const Step& step : steps) script += std::string(step.line) + "\n";
  ParsedScript parsed = ParseScript(script);
  EXPECT_FALSE(parsed.error) << parsed.error->what;
  G = GameState{};
  ScreenModel screen;
  HeadlessBackend driver(screen, std::move(parsed.events));
  StopAtRead backend(driver, stop_at);
  Result result;
  try {
    result.status = RunOnBackend(screen, backend, RunGame);
  } catch (const HeadlessScriptEnd&) {
    result.status = 3;
  }
  result.reads = backend.reads;
  result.events_run = driver.EventsRun();
  result.text = screen.TextAsUtf8();
  result.default_palette = true;
  for (int c = 0; c < 16; ++c)
    result.default_palette &= screen.PaletteEntry(c) == DefaultPalette()[c];
  return result;
}

struct Path {
  const char* name;
  const std::vector<Step>* play;
};

void PrintTo(const Path& path, std::ostream* out) {
  *out << path.name;
}

class StopEveryReadTest : public ::testing::TestWithParam<Path> {};

TEST_P(StopEveryReadTest, EveryReadEndsInTheForcedQuitWhenItsInputEnds) {
  std::vector<Step> steps = kToPlay;
  steps.insert(steps.end(), GetParam().play->begin(), GetParam().play->end());

  // Unstopped, the run reaches the farewell, and each line is taken the way it is marked.
  const Result whole = RunSteps(steps, 0);
  ASSERT_EQ(whole.status, 0);
  ASSERT_EQ(whole.text.substr(0, whole.text.find('\n')), kFarewellText);
  ASSERT_EQ(whole.events_run, steps.size());
  for (std::size_t r = 0; r < whole.reads.size(); ++r) {
    const std::size_t end =
        r + 1 < whole.reads.size() ? whole.reads[r + 1].events_before : whole.events_run;
    for (std::size_t e = whole.reads[r].events_before; e < end; ++e) {
      SCOPED_TRACE(std::string("line \"") + steps[e].line + "\"");
      EXPECT_EQ(whole.reads[r].wait, steps[e].take != Take::kPoll) << "read " << r + 1;
    }
  }

  for (std::size_t n = 1; n <= whole.reads.size(); ++n) {
    SCOPED_TRACE("STOP at read " + std::to_string(n));
    const Result stopped = RunSteps(steps, n);
    ASSERT_EQ(stopped.status, 0);
    // The forced quit: its line alone on the cleared screen, the default palette back.
    EXPECT_EQ(stopped.text, std::string(kForcedQuitText) + std::string(25, '\n'));
    EXPECT_TRUE(stopped.default_palette);
    ASSERT_GE(stopped.reads.size(), n);
    const Read& at = stopped.reads[n - 1];
    ASSERT_EQ(at.wait, whole.reads[n - 1].wait);
    if (!at.wait) {
      // A poll is a step: the quit comes before the game reads again or takes another line.
      EXPECT_EQ(stopped.reads.size(), n);
      EXPECT_EQ(stopped.events_run, at.events_before);
      continue;
    }
    // A wait goes on until its key or line comes in, and the quit follows right after it.
    std::size_t last = at.events_before;
    while (last < steps.size() && steps[last].take != Take::kKeyWait &&
           steps[last].take != Take::kLineEnd)
      ++last;
    ASSERT_LT(last, steps.size());
    EXPECT_EQ(stopped.events_run, last + 1)
        << "the wait took lines up to \"" << steps[stopped.events_run - 1].line << "\"";
    for (std::size_t r = n; r < stopped.reads.size(); ++r)
      EXPECT_TRUE(stopped.reads[r].wait) << "read " << r + 1 << " after the STOP polls";
  }
}

INSTANTIATE_TEST_SUITE_P(WholeRuns, StopEveryReadTest,
                         ::testing::Values(Path{"GiveUp", &kGiveUp},
                                           Path{"Completion", &kCompletion}),
                         [](const ::testing::TestParamInfo<Path>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace morbane
