// End to end: whole runs with --language en, every screen in English in the places and colours
// of the Japanese one; and --language ja, which is the game as it always was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/desktop.h"
#include "tests/e2e_harness.h"

namespace morbane::e2e {
namespace {

// The language option is left out, so WithLanguage can add it to a copy and these stay the
// arguments common to its runs.
const std::vector<std::string> kArgs = {"--headless", "script.txt", "--screenshot",
                                        "final.png",  "--text",     "final.txt"};

// Works on a copy of kArgs and appends the pair at the end. WithLanguage("en") gives the six
// arguments of kArgs followed by --language and en.
std::vector<std::string> WithLanguage(const std::string& code) {
  std::vector<std::string> args = kArgs;
  args.insert(args.end(), {"--language", code});
  return args;
}

// A whole run: the title, the dialog with an unreadable answer and an "N" at two confirmations,
// play, the help, the give-up replay to its end, and the farewell.
const std::vector<std::string> kScreens = {"intro",
                                           "title",
                                           "board-size",
                                           "reentry",
                                           "board-size-confirm",
                                           "board-size-again",
                                           "difficulty",
                                           "difficulty-confirm",
                                           "stage-mode",
                                           "stage-number",
                                           "stage-number-confirm",
                                           "play",
                                           "help",
                                           "after-help",
                                           "replay",
                                           "replay-end"};

// Builds the script as one string in which each Snap stands right after the input that brings its
// screen up, so moving a Snap changes what its name stands for. The names must match kScreens, by
// which the tests fetch the snapshots. The answers that hold are size 4, difficulty 1, mode 2 and
// stage 1. The first 4 and the first difficulty are each refused with N, so both have to be given
// twice.
std::string WholeRun() {
  return Snap("intro") + "key Space\n" + Snap("title") + "key Space\n" + Snap("board-size") +
         Answer("x") + Snap("reentry") + Answer("4") + Snap("board-size-confirm") + "type N\n" +
         Snap("board-size-again") + Answer("4") + "type Y\n" + Snap("difficulty") + Answer("1") +
         Snap("difficulty-confirm") + "type N\n" + Answer("1") + "type Y\n" + Snap("stage-mode") +
         Answer("2") + Snap("stage-number") + Answer("1") + Snap("stage-number-confirm") +
         "type Y\n" + Snap("play") + "key Escape\n" + Snap("help") + "key KP6\n" +
         Snap("after-help") + "type H\n" + Snap("replay") + "key Space\nkey Space\n" +
         Snap("replay-end") + "key Return\n";
}

// No Japanese anywhere: every character of the text layer is plain ASCII.
void ExpectPlainAscii(const Screen& s, const std::string& name) {
  // ASSERT returns from this helper alone: the calling test goes on with its next check after a
  // failure here.
  ASSERT_TRUE(s.HasText()) << name;
  for (int row = 1; row <= kRows; ++row) {
    const std::string line = s.Row(row);
    // An empty row passes, since all_of holds for an empty range. A byte of a multibyte UTF-8
    // character fails whether char is signed (it is negative, below the space) or unsigned (it is
    // above the tilde). Control characters such as a tab fail too.
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= ' ' && c <= '~'; }))
        << name << ", row " << row << ": " << line;
  }
}

// The text colours that show in each text row: the same in both languages means each English
// text stands in the rows and the colours of its Japanese one.
std::vector<std::string> TextColoursByRow(const Screen& s) {
  static constexpr std::array<Colour, 8> kTextColours = {kBlack, kBlue, 0xFF00FF, kCyan,
                                                         kGreen, kRed,  kYellow,  kWhite};
  std::vector<std::string> rows;
  // Rows count from 1 here, but the result is an ordinary vector, so text row 1 ends up at index
  // 0. For each row it records whether a colour occurs at all, not where or how often: letters and
  // kana cover different pixels, so exact counts could not agree between the languages.
  for (int row = 1; row <= kRows; ++row) {
    std::string found;
    for (std::size_t i = 0; i < kTextColours.size(); ++i)
      if (CountIn(s, TextCells(row, 1, kColumns), kTextColours[i]) > 0) found += "KBCGRMYW"[i];
    rows.push_back(found);
  }
  return rows;
}

// One text expected on a named snapshot. Row and column count from 1, and spaces at either end of
// the text are part of what is compared.
struct Expected {
  std::string screen;
  int row, column;
  std::string text;
};

// Plays one script twice, in English and in the default language, and checks the English run in
// two ways: against a table of exact texts, then screen by screen against the Japanese run, which
// serves as the reference for rows and colours.
TEST(E2eEnglish, AWholeRunSpeaksEnglishInThePlacesAndColoursOfTheJapanese) {
  // Both runs get the same script, so snapshots of the same name show the same moment and can be
  // compared.
  const GameRun english = RunGame(WholeRun(), WithLanguage("en"));
  const GameRun japanese = RunGame(WholeRun());
  ASSERT_EQ(english.status, 0) << english.errors;
  ASSERT_EQ(japanese.status, 0) << japanese.errors;

  // The rows follow the dialog's course. After the refused x, row 4 still shows it and the
  // question is put again on rows 5 and 6; the 4 then lands on row 6 and the confirmation on row
  // 7. An N clears this, and board-size-again has the question back on rows 2 and 4. In play,
  // 1-4-1 is stage 1, size 4 and difficulty 1, each digit under its heading.
  const std::vector<Expected> expected = {
      {"intro", 19, 27, "V e l d m a r k   S y s t e m"},
      {"title", 4, 11, "MORBANE ver 1.20"},
      {"title", 11, 1, "      ## How to play MORBANE"},
      {"title", 13, 1, "         Move the stones on the left until they form the same shape"},
      {"title", 14, 1, "         as the panel on the right."},
      {"title", 16, 1, "         A stone moves by rolling, always two squares ahead."},
      {"title", 17, 1, "         A stone in between vanishes; if none, a new stone is born."},
      {"title", 19, 1, "         Once the game has begun, the [ESC] key explains the keys."},
      {"title", 22, 1, "                     HIT SPACE KEY"},
      {"board-size", 4, 14, "MORBANE ver1.2"},
      {"board-size", 2, 33, "Board size"},
      {"board-size", 4, 37, "(4or6or8)? "},
      {"reentry", 4, 37, "(4or6or8)? x"},
      {"reentry", 5, 1, "Enter again "},
      {"reentry", 6, 1, "(4or6or8)? "},
      {"board-size-confirm", 6, 1, "(4or6or8)? 4"},
      {"board-size-confirm", 7, 37, "OK?(YorN) "},
      {"board-size-again", 2, 33, "Board size"},
      {"board-size-again", 4, 37, "(4or6or8)? "},
      {"difficulty", 2, 33, "Difficulty"},
      {"difficulty", 4, 35, "easy   hard"},
      {"difficulty", 5, 35, "(1-2-3-4-5)? "},
      {"difficulty-confirm", 6, 37, "OK?(YorN)"},
      {"stage-mode", 2, 33, "Stage "},
      {"stage-mode", 4, 35, " 1:random"},
      {"stage-mode", 5, 35, " 2:appoint"},
      {"stage-mode", 6, 35, "   (1or2)? "},
      {"stage-number", 5, 35, ">2:appoint"},
      {"stage-number", 6, 35, "   (1-32767)? "},
      {"stage-number-confirm", 7, 37, "OK?(YorN)"},
      {"play", 10, 53, "Stage S D"},
      {"play", 11, 53, "    1-4-1"},
      {"play", 22, 51, "START "},
      {"help", 2, 27, "[HELP]Key guide "},
      {"help", 3, 27, "10 key.....move the cursor (red lamp) "},
      {"help", 4, 27, "           set the direction (blue lamp) "},
      {"help", 5, 27, "Space......pick the stone to roll "},
      {"help", 6, 27, "[H]........give up "},
      {"help", 7, 27, "[STOP].....forced quit "},
      {"replay", 5, 33, "HIT SPACE KEY"},
      {"replay-end", 5, 33, "END  ....HIT RETURN KEY"},
      {"replay-end", 6, 33, " 2  TURN"},
  };
  for (const Expected& e : expected) {
    const Screen s = english.Snapshot(e.screen);
    // The byte length serves as the number of cells, which works because the expected texts are
    // ASCII, one byte to a cell. A Japanese text in the table would ask for too many cells.
    EXPECT_EQ(s.Cells(e.row, e.column, static_cast<int>(e.text.size())), e.text)
        << e.screen << ", row " << e.row << ": " << s.Row(e.row);
  }

  for (const std::string& name : kScreens) {
    SCOPED_TRACE(name);
    const Screen en = english.Snapshot(name);
    const Screen ja = japanese.Snapshot(name);
    ExpectPlainAscii(en, name);
    // Compares whole vectors, so a colour missing from or added to a single row fails the screen,
    // even if the same colour shows elsewhere.
    EXPECT_EQ(TextColoursByRow(en), TextColoursByRow(ja));
    // The wipes blank the English texts as they blank the Japanese ones.
    for (int row = 1; row <= kRows; ++row)
      EXPECT_EQ(en.Row(row).empty(), ja.Row(row).empty()) << "row " << row;
  }
  // The help's wipe leaves nothing of it; the message area is blank after the dialog.
  const Screen after = english.Snapshot("after-help");
  // Covers columns 28 to 76, which is 49 cells. Cells gives blank cells as spaces, so the expected
  // value is a string of spaces, whereas a blank Row compares equal to an empty string.
  for (int row = 2; row <= 8; ++row) EXPECT_EQ(after.Cells(row, 28, 49), std::string(49, ' '));

  // The farewell.
  ExpectPlainAscii(english.final, "farewell");
  // Row is compared as a whole, unlike the Cells checks above, so leftover text to the right of
  // the farewell would fail too.
  EXPECT_EQ(english.final.Row(1), "Thank you for playing. Come and play again.");
  EXPECT_EQ(english.final.Row(2), "       /MORBANE ver1.00   (C)1991 Veldmark System");
  for (int row = 3; row <= kRows; ++row) EXPECT_EQ(english.final.Row(row), "");
  EXPECT_TRUE(OnlyColours(english.final, {kBlack, kWhite}));
}

// Covers the two endings that the whole run does not reach: a solved stage, and STOP pressed at
// different moments.
TEST(E2eEnglish, CompletionAndForcedQuitInEnglish) {
  const GameRun solved = RunGame(
      ToStageOne() + SolveStageOne() + Snap("completion") + "key Return\n", WithLanguage("en"));
  EXPECT_EQ(solved.status, 0);
  const Screen completion = solved.Snapshot("completion");
  ExpectPlainAscii(completion, "completion");
  EXPECT_EQ(completion.Cells(5, 33, 9), "Complete ");
  EXPECT_EQ(completion.Cells(6, 37, 14), "HIT RETURN KEY");
  // Looks at the eight letters of the word without its trailing space. Some white pixels are
  // enough, as their number depends on the letter shapes.
  EXPECT_GT(CountIn(completion, TextCells(5, 33, 8), kWhite), 0);
  EXPECT_EQ(solved.final.Row(1), "Thank you for playing. Come and play again.");

  // STOP comes at once, then in the dialog after the board size, then while the help is open. In
  // the last script a key follows the stop, because a STOP made while the game waits for a key
  // takes effect after that key.
  for (const std::string& script : {std::string("stop\n"), ThroughTitle() + Answer("4") + "stop\n",
                                    ToStageOne() + "key Escape\nstop\nkey KP6\n"}) {
    SCOPED_TRACE(script);
    const GameRun stopped = RunGame(script, WithLanguage("en"));
    EXPECT_EQ(stopped.status, 0);
    ExpectPlainAscii(stopped.final, "forced quit");
    EXPECT_EQ(stopped.final.Row(1), "Forced quit.        << MORBANE ver.1.00 >>");
    for (int row = 2; row <= kRows; ++row) EXPECT_EQ(stopped.final.Row(row), "");
    // The first part is 12 characters and 8 spaces, so the bracketed name starts at column 21 and
    // is 22 cells long.
    EXPECT_GT(CountIn(stopped.final, TextCells(1, 21, 22), kCyan), 0);
    EXPECT_TRUE(OnlyColours(stopped.final, {kBlack, kCyan}));
  }
}

// --language ja is the default: every screen of the whole run, text and pixels, as without it.
TEST(E2eEnglish, LanguageJaIsTheGameAsItAlwaysWas) {
  const GameRun plain = RunGame(WholeRun());
  const GameRun ja = RunGame(WholeRun(), WithLanguage("ja"));
  EXPECT_EQ(ja.status, 0);
  for (const std::string& name : kScreens) {
    SCOPED_TRACE(name);
    const Screen a = plain.Snapshot(name);
    const Screen b = ja.Snapshot(name);
    // The text layer and the picture are compared separately, since equal text could still be
    // drawn in other colours or at other pixels.
    EXPECT_EQ(a.lines, b.lines);
    // The corners of a box are inclusive, hence the minus one on both sides.
    EXPECT_TRUE(SamePixels(a, b, {0, 0, kWidth - 1, kHeight - 1}));
  }
  EXPECT_EQ(plain.final.lines, ja.final.lines);
  // Ties the comparison to Japanese: without it, two runs that both spoke another language would
  // pass as equal.
  EXPECT_EQ(ja.final.Row(1), "お疲れ様でした。また遊んでください。");
}

TEST(E2eEnglish, TheCommandLineTakesJaOrEnTheLastOneGivenCounting) {
  // An empty error means that the command line is to be accepted; otherwise it is a part of the
  // message expected on standard error.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string error;
  };
  // The accepted lines vary the option's place and its form, and all end in English, including the
  // one that names ja first. A wrong value is refused even when a right one follows it, and
  // capitals count as wrong. An empty value after the equals sign is reported as a bad value, a
  // missing one as an option that needs a value. Refusals are expected with and without
  // --headless.
  const std::vector<Case> cases = {
      {{"--headless", "script.txt", "--language", "en", "--text", "final.txt"}, 0, ""},
      {{"--headless", "--language", "en", "script.txt", "--text", "final.txt"}, 0, ""},
      {{"--headless", "script.txt", "--language=en", "--text=final.txt"}, 0, ""},
      {{"--headless", "script.txt", "--language", "ja", "--language", "en", "--text", "final.txt"},
       0,
       ""},
      {{"--headless", "script.txt", "--language", "xx"}, 2, "--language takes ja or en, not 'xx'"},
      {{"--headless", "script.txt", "--language", "EN"}, 2, "not 'EN'"},
      {{"--headless", "script.txt", "--language"}, 2, "--language needs ja or en"},
      {{"--headless", "script.txt", "--language", "xx", "--language", "en"}, 2, "not 'xx'"},
      {{"--language", "fr"}, 2, "--language takes ja or en, not 'fr' (try --help)"},
      {{"--language=fr"}, 2, "--language takes ja or en, not 'fr' (try --help)"},
      {{"--language", "en", "--language="}, 2, "--language takes ja or en, not '' (try --help)"},
      {{"--language"}, 2, "--language needs ja or en (try --help)"},
  };
  // The usage tells of it.
  const std::filesystem::path dir = child::FreshDir("usage");
  child::Process help({MORBANE_BINARY, "--help"}, child::Environment({}), dir);
  // Compared as an optional, so a process that has not ended in time, which gives no status, fails
  // the check instead of being dereferenced.
  EXPECT_EQ(help.Wait(std::chrono::milliseconds(20000)), std::optional<int>(0));
  EXPECT_NE(help.Output().find("--language ja|en"), std::string::npos) << help.Output();

  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += " " + a;
    SCOPED_TRACE(name);
    const GameRun run = RunGame("stop\n", c.args);
    EXPECT_EQ(run.status, c.status);
    if (c.error.empty()) {
      EXPECT_EQ(run.errors, "");
      // This line also proves the language, as the default one would end with the Japanese text.
      EXPECT_EQ(run.final.Row(1), "Forced quit.        << MORBANE ver.1.00 >>");
    } else {
      // With a start position of 0, rfind can match at the very beginning alone, which makes this
      // a prefix test.
      EXPECT_EQ(run.errors.rfind("morbane: ", 0), 0u) << run.errors;
      EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    }
  }
}

// The window takes the option too: STOP from a signal during the introduction, and the forced
// quit's text that the window writes to standard output at the end.
TEST(E2eEnglish, TheWindowSpeaksTheLanguageAskedFor) {
  // Fewer tools than CanOpenDesktop asks for: the test runs without a window manager and takes no
  // picture, so openbox, its probe and import are not required.
  if (!child::Installed("Xvfb") || !child::Installed("xdotool"))
    GTEST_SKIP() << "needs Xvfb and xdotool";
  // Declared outside the loop because each Game keeps a reference to it, so it has to outlive
  // them.
  child::Desktop desktop(1280, 1024, child::Desktop::Manager::kNone);
  ASSERT_TRUE(desktop.Up()) << "Xvfb did not start";
  struct Case {
    std::vector<std::string> options;
    std::string first_line;
  };
  // The case without options checks the default. Game blanks the locale variables in the
  // environment, so the result does not hang on the machine's language.
  for (const Case& c : std::vector<Case>{
           {{"--language", "en"}, "Forced quit.        << MORBANE ver.1.00 >>"},
           {{}, "強制終了しました　　<< MORBANE ver.1.00 >>"},
       }) {
    SCOPED_TRACE(c.first_line);
    std::vector<std::string> args = {"--scale", "1"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    child::Game window(desktop, args, {}, child::FreshDir("window"));
    child::Process& game = window.Run();
    // The window is up, and the introduction with it, once X knows the game's window.
    ASSERT_FALSE(window.Window().empty()) << "no window: " << game.Errors();
    // Must come after the wait for the window, so that the signal reaches a game that is already
    // up.
    game.Signal(SIGTERM);
    const std::optional<int> status = window.End();
    // Stops the test on a timeout, before the status is dereferenced below.
    ASSERT_TRUE(status) << "did not end";
    EXPECT_EQ(*status, 0) << game.Errors();
    const std::string out = game.Output();
    // If the output holds no newline, find gives npos and substr returns all of it, so the
    // comparison still works.
    EXPECT_EQ(out.substr(0, out.find('\n')), c.first_line) << out;
  }
}

}  // namespace
}  // namespace morbane::e2e
