// The window's requests at random moments: F2, STOP, Space and the signals to end, sent at
// random times of the introduction, the title, the forced quit's screen and the runs that F2
// starts, end the program with status 0 or start a new run, and never abort it. Under a virtual
// X server with xdotool; the sanitizer build runs it too. (tests/real_time_test.cpp does the
// same at many more moments on a platform with a virtual clock.)
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/desktop.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

TEST(WindowRequestsTest, RequestsAtRandomMomentsEndTheProgramOrStartANewRun) {
  if (!child::CanOpenDesktop()) GTEST_SKIP() << "needs Xvfb and xdotool";
  child::Desktop desktop(1280, 1024, child::Desktop::Manager::kNone);
  ASSERT_TRUE(desktop.Up()) << "Xvfb did not start";
  std::mt19937 random(2112);
  // STOP then F2 within two seconds among them: the forced quit's screen, then a new run.
  const std::vector<std::string> requests = {"F2",       "Pause", "Pause F2",
                                             "F2 Pause", "space", "Pause space"};
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE(::testing::Message() << "run " << run);
    const fs::path dir = child::FreshDir("window_requests");
    child::Game game(desktop, {}, {{"HOME", dir.string()}, {"XDG_CONFIG_HOME", ""}}, dir);
    ASSERT_FALSE(game.Window().empty()) << "no window: " << game.Run().Errors();
    bool ended = false;
    for (int i = 0; i < 3 && !ended; ++i) {
      // The moment is the test's stimulus: after the test has taken a random number of pictures
      // of the window, each in the time it takes, so that the request falls on whatever the
      // window shows then.
      for (int looks = std::uniform_int_distribution<int>(0, 30)(random); looks > 0; --looks)
        game.Take();
      game.Keys(
          requests[std::uniform_int_distribution<std::size_t>(0, requests.size() - 1)(random)]);
      ended = game.End(milliseconds(0)).has_value();
    }
    // Whatever the screen, a signal to end ends it within a second.
    if (!ended) game.Run().Signal(run % 2 == 0 ? SIGTERM : SIGHUP);
    const std::optional<int> status = game.End();
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(*status, 0) << game.Run().Errors();
    int summaries = 0;
    for (const std::string& line : Lines(game.Run().Output()))
      if (line.rfind("Stage ", 0) == 0 || line.rfind("No stage played: ", 0) == 0) ++summaries;
    EXPECT_GE(summaries, 1) << game.Run().Output();
  }
}

}  // namespace
}  // namespace morbane
