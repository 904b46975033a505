// End to end: the setup dialog's questions, re-asks and confirmations, and the stage it seeds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e_harness.h"

namespace morbane::e2e {
namespace {

// Script prefixes shared by the tests below. Each ends on the "Y" that confirms an answer, so the
// next command meets the following question: the difficulty after the first, the stage mode after
// the second. The second is built from the first, so they must stay in this order.
const std::string kSizeConfirmed = ThroughTitle() + Answer("4") + "type Y\n";
const std::string kDifficultyConfirmed = kSizeConfirmed + Answer("1") + "type Y\n";

TEST(E2eSetup, BoardSizeOutsideTheChoiceIsAskedAgainInPlace) {
  for (const std::string answer : {"5", "7", "4.5", "0"}) {
    SCOPED_TRACE("board size " + answer);
    // The script stops before any "Y", so both snapshots show the board size question: one after
    // the refused answer, one after the accepted 4.
    const GameRun run =
        RunGame(ThroughTitle() + Answer(answer) + Snap("again") + Answer("4") + Snap("confirm"));
    const Screen again = run.Snapshot("again");
    // Cells takes a row, a column and a width in screen cells. Each of these four characters fills
    // two cells, hence 8.
    EXPECT_EQ(again.Cells(2, 33, 8), "連数選択");
    EXPECT_EQ(again.Cells(4, 37, 11), "(4or6or8)? ");
    EXPECT_EQ(again.Row(5), "");  // no confirmation, nothing asked below
    // The new answer is typed at the same place, and confirmed on the row below it.
    const Screen confirm = run.Snapshot("confirm");
    EXPECT_EQ(confirm.Cells(4, 37, 12), "(4or6or8)? 4");
    EXPECT_EQ(confirm.Cells(5, 37, 11), "exit?(YorN)");
    EXPECT_GT(CountIn(confirm, TextCells(5, 37, 11), kYellow), 0);
  }
}

TEST(E2eSetup, BoardSizeWithZeroFractionIsAccepted) {
  for (const std::string answer : {"4.0", "8.00", "6"}) {
    SCOPED_TRACE("board size " + answer);
    const std::string size = answer.substr(0, 1);
    // After the confirmed size come difficulty 1, stage mode 2 (appoint) and stage number 1, so
    // every size reaches play with the same other answers.
    std::string script = ThroughTitle() + Answer(answer) + Snap("confirm") + "type Y\n" +
                         Answer("1") + "type Y\n" + Answer("2") + Answer("1") + "type Y\n";
    const GameRun run = RunGame(script + Snap("play"));
    EXPECT_EQ(run.Snapshot("confirm").Cells(5, 37, 11), "exit?(YorN)");
    const Screen play = run.Snapshot("play");
    EXPECT_EQ(play.Cells(11, 53, 9), "    1ｰ" + size + "ｰ1");
    // Only a 4 x 4 board leaves the outer rings plain.
    EXPECT_EQ(BoardOnScreen(play)[1][1] == '#', size != "8" && size != "6");
    // A 6 x 6 board covers indexes 1 to 6 and an 8 x 8 board 0 to 7, so the corner [0][0] carries
    // an image only at size 8, while [1][1] already does at size 6.
    EXPECT_EQ(BoardOnScreen(play)[0][0] == '#', size != "8");
  }
}

TEST(E2eSetup, ConfirmationTakesCapitalYOrNOnly) {
  // The small letters and ten idle reads must leave the confirmation standing. The run then goes
  // on to play, where the stage line shows that the 6 given after "N" replaced the 4.
  const GameRun run =
      RunGame(ThroughTitle() + Answer("4") + "type y\ntype n\nidle 10\n" + Snap("waiting") +
              "type N\n" + Snap("restart") + Answer("6") + "type Y\n" + Answer("1") + "type Y\n" +
              Answer("2") + Answer("1") + "type Y\n" + Snap("play"));
  const Screen waiting = run.Snapshot("waiting");
  EXPECT_EQ(waiting.Cells(2, 33, 8), "連数選択");
  EXPECT_EQ(waiting.Cells(4, 37, 12), "(4or6or8)? 4");
  EXPECT_EQ(waiting.Cells(5, 37, 11), "exit?(YorN)");

  // "N" starts the dialog over: the message area blanked, the board size asked afresh.
  const Screen restart = run.Snapshot("restart");
  EXPECT_EQ(restart.Cells(4, 14, 14), "MORBANE ver1.2");
  // The trailing blanks matter here: 8 + 24 cells from column 33 and 11 + 17 from column 37 both
  // reach column 64, so leftovers of the first round, such as the typed 4, would fail.
  EXPECT_EQ(restart.Cells(2, 33, 32), "連数選択" + std::string(24, ' '));
  EXPECT_EQ(restart.Cells(4, 37, 28), "(4or6or8)? " + std::string(17, ' '));
  EXPECT_EQ(restart.Row(5), "");

  EXPECT_EQ(run.Snapshot("play").Cells(11, 53, 9), "    1ｰ6ｰ1");
}

TEST(E2eSetup, DifficultyOutsideOneToFiveIsAskedAgain) {
  // The nearest whole numbers outside the range are refused, while 2.5 passes: unlike the board
  // size, the difficulty need not be whole.
  for (const std::string answer : {"0", "6"}) {
    SCOPED_TRACE("difficulty " + answer);
    const GameRun run = RunGame(kSizeConfirmed + Snap("asked") + Answer(answer) + Snap("again") +
                                Answer("2.5") + Snap("confirm") + "type Y\n" + Answer("2") +
                                Answer("1") + "type Y\n" + Snap("play"));
    const Screen asked = run.Snapshot("asked");
    EXPECT_EQ(asked.Cells(2, 33, 10), "難易度選択");
    EXPECT_EQ(asked.Cells(4, 35, 11), "eazy   hard");
    EXPECT_EQ(asked.Cells(5, 35, 13), "(1-2-3-4-5)? ");
    const Screen again = run.Snapshot("again");
    EXPECT_EQ(again.Cells(5, 35, 13), "(1-2-3-4-5)? ");
    EXPECT_EQ(again.Row(6), "");
    EXPECT_EQ(run.Snapshot("confirm").Cells(6, 37, 11), "exit?(YorN)");
    // 2.5 is kept as typed; the stage line rounds it.
    EXPECT_EQ(run.Snapshot("play").Cells(11, 53, 9), "    1ｰ4ｰ3");
  }
}

TEST(E2eSetup, NAtTheDifficultyConfirmationAsksOnlyTheDifficulty) {
  const GameRun run = RunGame(kSizeConfirmed + Answer("2") + "type N\n" + Snap("again") +
                              Answer("1") + Snap("confirm"));
  const Screen again = run.Snapshot("again");
  EXPECT_EQ(again.Cells(2, 33, 10), "難易度選択");
  EXPECT_EQ(again.Cells(4, 35, 11), "eazy   hard");
  EXPECT_EQ(again.Cells(5, 35, 14), "(1-2-3-4-5)? 2");
  EXPECT_EQ(again.Cells(6, 37, 11), "exit?(YorN)");  // the old confirmation stays
  // The screen after "N" still shows the old answer and confirmation, so only this check proves
  // that "N" reopened the question: the 1 lands on the cell that held the 2.
  EXPECT_EQ(run.Snapshot("confirm").Cells(5, 35, 14), "(1-2-3-4-5)? 1");
}

TEST(E2eSetup, StageModeMarksItsChoiceAndTakesItsBranch) {
  // The random branch reads the clock (12:34:56 gives stage 22848); the appointed branch asks
  // for a number (7 here). The mark is visible only while the number is asked.
  struct Case {
    std::string answer;
    int mark_row;  // 0: not seen, the random branch goes straight on
    std::string stage_line;
  };
  // 1.2 takes the random branch, but 1.5 already asks for a number. In that case the mark stands
  // at 1:random, on row 4, although the appointed branch is taken.
  for (const Case& c : std::vector<Case>{{"1", 0, "22848ｰ4ｰ1"},
                                         {"1.2", 0, "22848ｰ4ｰ1"},
                                         {"2", 5, "    7ｰ4ｰ1"},
                                         {"1.5", 4, "    7ｰ4ｰ1"}}) {
    SCOPED_TRACE("stage mode " + c.answer);
    // The clock is set before the answer because the random branch goes on without another
    // question. "next" is therefore the play screen in that branch and the number question in the
    // other.
    std::string script =
        kDifficultyConfirmed + Snap("asked") + "clock 12:34:56\n" + Answer(c.answer) + Snap("next");
    if (c.mark_row != 0) script += Answer("7") + "type Y\n" + Snap("play");
    const GameRun run = RunGame(script);

    const Screen asked = run.Snapshot("asked");
    EXPECT_EQ(asked.Cells(2, 33, 6), "面選択");
    EXPECT_EQ(asked.Cells(4, 35, 9), " 1:random");
    EXPECT_EQ(asked.Cells(5, 35, 10), " 2:appoint");
    EXPECT_EQ(asked.Cells(6, 35, 11), "   (1or2)? ");

    const Screen next = run.Snapshot("next");
    // The random cases recorded no "play" snapshot, so they finish here.
    if (c.mark_row == 0) {
      EXPECT_EQ(next.Cells(11, 53, 9), c.stage_line);
      continue;
    }
    EXPECT_EQ(next.Cells(4, 35, 9), c.mark_row == 4 ? ">1:random" : " 1:random");
    EXPECT_EQ(next.Cells(5, 35, 10), c.mark_row == 5 ? ">2:appoint" : " 2:appoint");
    EXPECT_GT(CountIn(next, TextCells(c.mark_row, 35), kRed), 0);
    // The number question replaces the (1or2)? line on the same row; the 18 blanks check that the
    // typed mode answer is gone too.
    EXPECT_EQ(next.Cells(6, 35, 32), "   (1-32767)? " + std::string(18, ' '));
    EXPECT_EQ(run.Snapshot("play").Cells(11, 53, 9), c.stage_line);
  }
}

TEST(E2eSetup, UnreadableAnswerAsksAgainBelowTheMessage) {
  const GameRun run =
      RunGame(ThroughTitle() + Answer("12abc") + Snap("again") + Answer("4") + Snap("confirm"));
  const Screen again = run.Snapshot("again");
  EXPECT_EQ(again.Cells(4, 37, 16), "(4or6or8)? 12abc");
  // Rows count from 1, so 0 means not found. The search starts below the question on row 4, and
  // the whole row must equal the message, which therefore begins in column 1.
  int message_row = 0;
  for (int row = 5; row <= kRows && message_row == 0; ++row)
    if (again.Row(row) == "再入力してください") message_row = row;
  ASSERT_NE(message_row, 0) << "no line of its own with the message";
  // Unlike a refused size, an unreadable answer moves the question to a new row at column 1; Row
  // drops the trailing space. The confirmation still appears at column 37.
  EXPECT_EQ(again.Row(message_row + 1), "(4or6or8)?");
  const Screen confirm = run.Snapshot("confirm");
  EXPECT_EQ(confirm.Row(message_row + 1), "(4or6or8)? 4");
  EXPECT_EQ(confirm.Cells(message_row + 2, 37, 11), "exit?(YorN)");
}

TEST(E2eSetup, RandomStageNumberComesFromTheClock) {
  struct Case {
    std::string clock, size, difficulty, stage_line;
  };
  // The expected number is hours x minutes x seconds, less 32767 as often as it fits: 15 x 45 x 50
  // = 33750 gives 983, and 23 x 59 x 59 = 80063 gives 14529. A zero in any part gives stage 0.
  for (const Case& c : std::vector<Case>{{"12:34:56", "4", "1", "22848ｰ4ｰ1"},
                                         {"15:45:50", "6", "3", "  983ｰ6ｰ3"},
                                         {"23:59:59", "4", "1", "14529ｰ4ｰ1"},
                                         {"12:30:00", "4", "1", "    0ｰ4ｰ1"},
                                         {"00:34:56", "8", "5", "    0ｰ8ｰ5"}}) {
    SCOPED_TRACE("clock " + c.clock);
    const GameRun run = RunGame(ToPlayRandom(c.size, c.difficulty, c.clock) + Snap("play"));
    const Screen play = run.Snapshot("play");
    EXPECT_EQ(play.Cells(10, 53, 9), "Stage M H");
    EXPECT_EQ(play.Cells(11, 53, 9), c.stage_line);
  }
}

TEST(E2eSetup, AppointedNumberIsTakenWhateverItIs) {
  struct Case {
    std::string number, stage_line;
  };
  // The range in the question is not enforced. The number is rounded and right-aligned in five
  // cells; one too wide, like 123456, is printed whole behind a % sign.
  for (const Case& c : std::vector<Case>{{"0", "    0ｰ4ｰ1"},
                                         {"-5", "   -5ｰ4ｰ1"},
                                         {"2.5", "    3ｰ4ｰ1"},
                                         {"40000", "40000ｰ4ｰ1"},
                                         {"123456", "%123456ｰ4ｰ1"}}) {
    SCOPED_TRACE("stage number " + c.number);
    const GameRun run = RunGame(ToPlayAppointed("4", "1", c.number) + Snap("play"));
    const Screen play = run.Snapshot("play");
    // The whole row is compared, since the overflowing number makes the line longer than the usual
    // 9 cells. The 52 blanks put its start at column 53.
    EXPECT_EQ(play.Row(11), std::string(52, ' ') + c.stage_line);
    EXPECT_EQ(LampsOnScreen(play), Lamps({{{2, 2}, 'R'}}));
  }
}

TEST(E2eSetup, AppointingARandomStagesNumberGivesTheSameStage) {
  // 15 x 45 x 50 on the clock yields stage 983, the number appointed next. Stage 984 is the
  // counter-check: without it, a game that ignored the number would pass.
  const Screen random = RunGame(ToPlayRandom("6", "3", "15:45:50") + Snap("play")).Snapshot("play");
  const Screen appointed =
      RunGame(ToPlayAppointed("6", "3", "983") + Snap("play")).Snapshot("play");
  const Screen other = RunGame(ToPlayAppointed("6", "3", "984") + Snap("play")).Snapshot("play");
  // Everything above the bottom-right panel, whose start time differs, is the same.
  EXPECT_TRUE(SamePixels(random, appointed, {0, 0, kWidth - 1, 329}));
  // Fixture names run size, number, difficulty, whereas ToPlayAppointed takes size, difficulty,
  // number.
  EXPECT_EQ(BoardOnScreen(appointed), LoadStage("6-983-3").start);
  EXPECT_EQ(GoalOnScreen(appointed), LoadStage("6-983-3").goal);
  EXPECT_NE(BoardOnScreen(other), BoardOnScreen(appointed));
}

}  // namespace
}  // namespace morbane::e2e
