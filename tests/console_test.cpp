// The console: the keyboard queue, the number input, the clock, the STOP trap and its steps.
#include "console/console.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "console/sjis.h"

namespace morbane {
namespace {

// A backend fed by the test: each GatherInput hands over the next batch of keys or a STOP.
class FakeBackend : public Backend {
 public:
  struct Batch {
    std::vector<std::string> keys = {};
    bool stop = false;
    std::function<void(InputSink&)> deliver = {};  // when set, delivers in place of the above
  };
  std::deque<Batch> batches;
  double seconds = 0;
  int gathers = 0;
  int bells = 0;

  // Waiting with no batch left throws, so a test that queues too few keys stops with an error
  // instead of looping forever.
  void GatherInput(InputSink& sink, bool wait) override {
    ++gathers;
    if (batches.empty()) {
      if (wait) throw std::runtime_error("the test ran out of keys");
      return;
    }
    Batch batch = batches.front();
    // The batch leaves the queue before it is delivered, so each one is handed over once whatever
    // the sink does with it.
    batches.pop_front();
    if (batch.deliver) return batch.deliver(sink);
    for (auto& key : batch.keys) sink.PushKey(key);
    // STOP comes after the keys of its own batch. To have it arrive before a key, a test queues
    // two batches.
    if (batch.stop) sink.PressStop();
  }
  // Advances the same clock that SecondsOfDay reads, without sleeping: 2 ms adds 0.002, which lets
  // a test measure what a poll cost.
  void SpendTime(double ms, InputSink&) override { seconds += ms / 1000; }
  double SecondsOfDay() override { return seconds; }
  void Bell() override { ++bells; }
  void ProgramEnded(int) override {}
};

class ConsoleTest : public ::testing::Test {
 protected:
  // The console is built on the screen and the backend, so both are declared before it. SetConsole
  // makes it the one that Con() gives to the STOP handlers, and the destructor takes it back
  // before the members go.
  ConsoleTest() : console(screen, backend) { SetConsole(&console); }
  ~ConsoleTest() override { SetConsole(nullptr); }

  // Queues the text as one batch with one key per byte, so it suits ASCII only. Nothing reaches
  // the console until it next gathers input.
  void Type(const std::string& text, bool stop = false) {
    FakeBackend::Batch batch;
    for (char c : text) batch.keys.push_back(std::string(1, c));
    batch.stop = stop;
    backend.batches.push_back(batch);
  }
  // Rows count from 1, as the cursor's do: Row(4) skips three newlines and returns the text up to
  // the next one.
  std::string Row(int row) {
    std::string text = screen.TextAsUtf8();
    std::size_t start = 0;
    for (int r = 1; r < row; ++r) start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
  }

  ScreenModel screen;
  FakeBackend backend;
  Console console;
};

TEST(ClockTest, RoundsToTheNearestSecondAndWrapsAtMidnight) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {
      {12 * 3600 + 34 * 60 + 56.49, "12:34:56"},
      {12 * 3600 + 34 * 60 + 56.50, "12:34:57"},
      {23 * 3600 + 59 * 60 + 59.60, "00:00:00"},
      {9 * 3600 + 5 * 60 + 30, "09:05:30"},
      {59.5, "00:01:00"},
      {0, "00:00:00"},
  };
  // The value is rounded before it is split into hours, minutes and seconds: 23:59:59.60 becomes
  // 86400 whole seconds, which wraps to 00:00:00.
  for (const Case& c : cases) EXPECT_EQ(FormatClock(c.seconds), c.text) << c.seconds;
}

TEST_F(ConsoleTest, KeysComeOutOneAPollInOrderAndAnEmptyPollCostsTime) {
  Type("ab");
  EXPECT_EQ(console.PollKey(), "a");
  EXPECT_EQ(console.PollKey(), "b");
  const double before = backend.seconds;
  // The argument is in milliseconds. With no key to return, the poll charges it to the backend
  // through SpendTime.
  EXPECT_EQ(console.PollKey(2.0), "");
  EXPECT_DOUBLE_EQ(backend.seconds - before, 0.002);
  Type("z");
  EXPECT_EQ(console.WaitKey(), "z");
}

TEST_F(ConsoleTest, PointerPressesWaitAmongTheKeysInTheOrderTheyCame) {
  // Presses off the picture are dropped, and no key can pass itself off as a press.
  backend.batches.push_back({.deliver = [](InputSink& sink) {
    sink.PushKey("a");
    sink.PressPointer(10, 20);
    // 640 and -1 lie just outside the picture, while 639,399 below is the last point accepted.
    sink.PressPointer(640, 5);
    sink.PressPointer(3, -1);
    sink.PushKey(std::string(kPressText));
    sink.PushKey("b");
    sink.PressPointer(639, 399);
  }});
  EXPECT_EQ(console.PollKey(), "a");
  EXPECT_EQ(console.PollKey(), kPressText);
  // LastPress follows the press just taken out of the queue, not the newest to arrive: 639,399 is
  // already waiting here, yet 10,20 is reported.
  EXPECT_EQ(console.LastPress().x, 10);
  EXPECT_EQ(console.LastPress().y, 20);
  EXPECT_EQ(console.PollKey(), "b");
  EXPECT_EQ(console.LastPress().x, 10);  // a key leaves the last press as it was
  EXPECT_EQ(console.WaitKey(), kPressText);
  EXPECT_EQ(console.LastPress().x, 639);
  EXPECT_EQ(console.LastPress().y, 399);
  EXPECT_EQ(console.PollKey(), "");
}

TEST_F(ConsoleTest, TheNumberInputDropsPointerPresses) {
  backend.batches.push_back({.deliver = [](InputSink& sink) {
    sink.PushKey("1");
    sink.PressPointer(100, 100);
    sink.PushKey("2");
    sink.PressPointer(0, 0);
    sink.PushKey("\r");
  }});
  console.PlaceCursor(4, 37);
  EXPECT_FLOAT_EQ(console.AskNumber("(4or6or8)"), 12.0f);
  EXPECT_EQ(Row(4), std::string(36, ' ') + "(4or6or8)? 12");
  // The whole batch was used up by the input, the press at 0,0 included, so none is left over for
  // the next poll.
  EXPECT_EQ(console.PollKey(), "");
}

TEST_F(ConsoleTest, AskNumberEchoesEditsAndAsksAgainAfterABadLine) {
  console.PlaceCursor(4, 37);
  Type("12x,\b\b\b\r");  // "12x," then three backspaces leave "1"
  EXPECT_FLOAT_EQ(console.AskNumber("(4or6or8)"), 1.0f);
  EXPECT_EQ(Row(4), std::string(36, ' ') + "(4or6or8)? 1");
  // Return moves the cursor to the start of the next row, here from row 4 to row 5.
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorColumn(), 1);

  console.PlaceCursor(10, 35);
  Type("12abc\r");
  Type("\r");  // an empty line is 0
  // The first line is refused as a whole, with no 12 taken from it. The message goes on row 11 and
  // the prompt is printed again from column 1 of row 12, not from column 35.
  EXPECT_FLOAT_EQ(console.AskNumber("   (1or2)"), 0.0f);
  EXPECT_EQ(Row(11), "再入力してください");
  EXPECT_EQ(Row(12), "   (1or2)?");
}

TEST_F(ConsoleTest, TrapRunsTheHandlerAtTheNextStepOnlyWhenOn) {
  // Static, so that the handler can count without a capture; set to 0 below because it outlives
  // one run of the test.
  static int runs;
  runs = 0;
  console.SetStopHandler([] {
    ++runs;
    Con().StopTrapHold();
    Con().PrintText("", false);  // a step inside the handler: no second run
  });
  // Off: a press is ignored altogether.
  Type("", true);
  // Type only queues the press; this poll delivers it to the console.
  console.PollKey();
  console.StopTrapOn();
  console.PrintText("x", false);
  EXPECT_EQ(runs, 0);

  // On: pending after the poll, run at the next step.
  Type("", true);
  console.PollKey();
  EXPECT_TRUE(console.StopPending());
  EXPECT_EQ(runs, 0);
  console.PrintText("x", false);
  EXPECT_EQ(runs, 1);
  // The handler held the trap itself, so the trap stays held after it returns.
  EXPECT_EQ(console.StopTrap(), Console::TrapState::kHeld);

  // Held: pressed again, only remembered.
  Type("", true);
  console.PollKey();
  console.PrintText("x", false);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(console.StopPending());
  // Turned on again, the remembered press runs at once.
  console.StopTrapOn();
  EXPECT_EQ(runs, 2);
}

TEST_F(ConsoleTest, StopDuringAWaitActsOnlyAfterTheKeyOrLine) {
  static int runs;
  runs = 0;
  console.SetStopHandler([] {
    ++runs;
    Con().StopTrapHold();
  });
  console.StopTrapOn();
  backend.batches.push_back({{}, true});  // STOP while waiting
  backend.batches.push_back({{"q"}, false});
  // The first gather brings only STOP, so the wait goes on to a second one for the key. The press
  // is remembered meanwhile.
  EXPECT_EQ(console.WaitKey(), "q");
  EXPECT_EQ(runs, 0);
  console.SetTextColour(7);
  EXPECT_EQ(runs, 1);

  // The handler left the trap held, so it is turned on again for the second half. The first press
  // is already used up, and this runs nothing.
  console.StopTrapOn();
  backend.batches.push_back({{"4"}, true});
  backend.batches.push_back({{"\r"}, false});
  EXPECT_EQ(runs, 1);
  // STOP comes with the 4, before Return. Unlike WaitKey above, AskNumber runs the handler itself
  // before it returns.
  console.AskNumber("?");  // the handler runs once the line is entered
  EXPECT_EQ(runs, 2);
}

TEST_F(ConsoleTest, EndProgramUnwindsWithStatusZero) {
  try {
    // The end is an exception, so the test can catch it and its process lives on.
    console.EndProgram();
    FAIL() << "EndProgram returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
}

TEST_F(ConsoleTest, ArgumentsOutOfRangeAreErrorsOfThePlatform) {
  // Most of these lie one past a limit: 25 rows, 80 columns, palette entries 0 to 15 and values 0
  // to 4095. The last check takes the far corner, which is still allowed.
  EXPECT_THROW(console.PlaceCursor(26, 1), PlatformError);
  EXPECT_THROW(console.PlaceCursor(1, 81), PlatformError);
  EXPECT_THROW(console.SetPaletteEntry(16, 0), PlatformError);
  EXPECT_THROW(console.SetPaletteEntry(0, 4096), PlatformError);
  EXPECT_THROW(console.DrawCircle(10, 10, -1, 3), PlatformError);
  EXPECT_THROW(console.SetTextColour(32), PlatformError);
  EXPECT_NO_THROW(console.PlaceCursor(25, 80));
}

TEST_F(ConsoleTest, SelectingTheSameModeAgainKeepsThePalette) {
  console.SelectScreenMode(0, 3, 1, 1);
  console.SetPaletteEntry(0, 0x555);
  console.FillBox(0, 0, 5, 5, 7);
  // The same four arguments again. The picture must survive as well as the palette, hence the
  // pixel check.
  console.SelectScreenMode(0, 3, 1, 1);
  EXPECT_EQ(screen.PaletteEntry(0), 0x555);
  EXPECT_EQ(screen.Pixel(0, 0), 7);
}

TEST_F(ConsoleTest, PrintSpacesCountsModuloEighty) {
  console.PlaceCursor(1, 1);
  // 82 modulo 80 is 2, which takes the cursor from column 1 to 3. The negative count below prints
  // nothing and is not wrapped to 76.
  console.PrintSpaces(82);
  EXPECT_EQ(screen.CursorColumn(), 3);
  console.PrintSpaces(-4);
  EXPECT_EQ(screen.CursorColumn(), 3);
}

}  // namespace
}  // namespace morbane
