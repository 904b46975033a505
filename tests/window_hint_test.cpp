// The hint and the par in the window under Xvfb: the title shows the stage, the rolls made and
// the par while a stage is played, ? shows the headless driver's hint, and the summary counts the
// hints.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/desktop.h"
#include "tests/e2e_harness.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;
using child::CanOpenDesktop;
using child::Desktop;
using child::FreshDir;
using child::Game;

struct Lamp {
  int x = -1, y = -1;
};

// The square of the board whose lamp spot shows `colour` on the headless driver's screen.
Lamp LitLamp(const e2e::Screen& screen, e2e::Colour colour) {
  for (int x = 0; x <= 7; ++x)
    for (int y = 0; y <= 7; ++y)
      if (screen.pixels[(142 + 30 * y) * e2e::kWidth + 102 + 30 * x] == colour) return {x, y};
  return {};
}

// The digit that rolls in direction (dx, dy).
std::string Digit(int dx, int dy) {
  static const char* const kDigits[3][3] = {{"7", "4", "1"}, {"8", "", "2"}, {"9", "6", "3"}};
  return kDigits[dx + 1][dy + 1];
}

TEST(WindowHintTest, TheTitleShowsTheRollsAndTheParAndTheHintIsTheHeadlessDrivers) {
  if (!CanOpenDesktop()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
  // Stage 2024-4-1, solved by following two hints; the headless driver shows each.
  const std::vector<std::string> stage = {"--stage", "2024-4-1"};
  std::string script;
  std::vector<std::string> rolls;
  std::vector<e2e::GameRun> hints;
  for (int hint = 1; hint <= 2; ++hint) {
    std::vector<std::string> args = {"--headless", "script.txt"};
    args.insert(args.end(), stage.begin(), stage.end());
    hints.push_back(e2e::RunGame(script + "type ?\nshot hint.png\nidle 300\n", args));
    const e2e::Screen shown = e2e::ReadScreen(hints.back().Dir() / "hint.png", "");
    const Lamp red = LitLamp(shown, e2e::kRed), blue = LitLamp(shown, e2e::kBlue);
    ASSERT_GE(red.x, 0);
    ASSERT_GE(blue.x, 0);
    rolls.push_back(Digit((blue.x - red.x) / 2, (blue.y - red.y) / 2));
    script += "type ?\nidle 300\nkey Space\ntype " + rolls.back() + "\n";
  }

  Desktop desktop(1280, 1024);
  ASSERT_TRUE(desktop.Up()) << "Xvfb did not start";
  const fs::path dir = FreshDir("window_hint");
  std::vector<std::string> args = {"--scale", "1"};
  args.insert(args.end(), stage.begin(), stage.end());
  Game game_window(desktop, args, {}, dir);
  child::Process& game = game_window.Run();
  ASSERT_FALSE(game_window.Window().empty()) << "no window: " << game.Errors();
  EXPECT_TRUE(game_window.TitleHas("MORBANE - Stage 2024ｰ4ｰ1: 0 rolls (par 2)"));
  // Letters that Shift-JIS cannot hold (a French, German or Spanish layout's) are no key of the
  // game: none of them is a hint, which the summary's count of hints shows.
  game_window.Type("eacute udiaeresis ssharp ntilde");
  for (int hint = 0; hint < 2; ++hint) {
    game_window.Type("question");
    // The hint stays about a second: the window shows the headless driver's lamps meanwhile.
    EXPECT_TRUE(game_window.Shows(e2e::ReadScreen(hints[hint].Dir() / "hint.png", ""),
                                  {child::kClockTimes}))
        << "hint " << hint + 1;
    game_window.Type("space " + rolls[hint]);
    // Each roll counts at once, the finishing one too, while the flash goes on.
    EXPECT_TRUE(game_window.TitleHas(hint == 0 ? "MORBANE - Stage 2024ｰ4ｰ1: 1 roll (par 2)"
                                               : "MORBANE - Stage 2024ｰ4ｰ1: 2 rolls (par 2)"));
  }
  game_window.Type("Return");
  EXPECT_TRUE(game_window.TitleHas("F2"));
  game_window.Type("Escape");
  const std::optional<int> status = game_window.End();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0) << game.Errors();
  EXPECT_NE(game.Output().find("Stage 2024ｰ4ｰ1: solved, 2 rolls (par 2), 0 undos, 2 hints, "),
            std::string::npos)
      << game.Output();
}

}  // namespace
}  // namespace morbane
