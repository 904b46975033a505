// The texts of every language laid out where the game prints them: each one stays inside the
// place that its wipe blanks, off the frame, the board and the goal panel, and clear of every text
// that can be on the screen with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_model.h"
#include "console/sjis.h"
#include "flow/texts.h"

namespace morbane {
namespace {

// The screens of a run; a text belongs to each screen it can be seen on.
namespace on {
enum Scene : std::uint32_t {
  kIntro = 1 << 0,
  kTitle = 1 << 1,
  kBoardSizeQuestion = 1 << 2,
  kDifficultyQuestion = 1 << 3,
  kStageModeQuestion = 1 << 4,
  kStageNumberQuestion = 1 << 5,
  kPlay = 1 << 6,
  kHelp = 1 << 7,
  kReplay = 1 << 8,
  kReplayEnd = 1 << 9,
  kCompletion = 1 << 10,
  kFarewell = 1 << 11,
  kForcedQuit = 1 << 12,
};
constexpr std::uint32_t kDialog =
    kBoardSizeQuestion | kDifficultyQuestion | kStageModeQuestion | kStageNumberQuestion;
constexpr std::uint32_t kPlayScreen = kPlay | kHelp | kReplay | kReplayEnd | kCompletion;
constexpr std::uint32_t kFramed = kDialog | kPlayScreen;
}  // namespace on

// The message area (rows 2 to 8) is blanked from column 33 to 64, the help (rows 2 to 7) from
// 27 to 76; the text screens are cleared whole.
constexpr int kMessageEnd = 64;
constexpr int kHelpEnd = 76;
constexpr int kRowEnd = 80;

// Where the game prints a text: from `column` of `row`, followed by what the console adds (the
// "? " after a prompt); it must end by `last` and is on the screens of `scenes`.
struct Placement {
  TextId id;
  int row, column, last;
  std::uint32_t scenes;
  std::string_view after = "";
};

const std::vector<Placement>& Placements() {
  static const std::vector<Placement> kPlacements = {
      {kMakerLine, 19, 27, kRowEnd, on::kIntro},
      {kTitleVersion, 4, 11, kRowEnd, on::kTitle},
      {kTitlePresenter, 6, 1, kRowEnd, on::kTitle},
      {kTitleAuthor, 7, 1, kRowEnd, on::kTitle},
      {kTitleRemade, 8, 1, kRowEnd, on::kTitle},
      {kHowToPlayRow11, 11, 1, kRowEnd, on::kTitle},
      {kHowToPlayRow12, 12, 1, kRowEnd, on::kTitle},
      {kHowToPlayRow13, 13, 1, kRowEnd, on::kTitle},
      {kHowToPlayRow14, 14, 1, kRowEnd, on::kTitle},
      {kHowToPlayRow15, 15, 1, kRowEnd, on::kTitle},
      {kHowToPlayRow16, 16, 1, kRowEnd, on::kTitle},
      {kHowToPlayRow17, 17, 1, kRowEnd, on::kTitle},
      {kHowToPlayRow18, 18, 1, kRowEnd, on::kTitle},
      {kHowToPlayRow19, 19, 1, kRowEnd, on::kTitle},
      {kHowToPlayRow20, 20, 1, kRowEnd, on::kTitle},
      {kTitleHitSpaceKey, 22, 1, kRowEnd, on::kTitle},
      // The title line ends before the message area.
      {kDialogTitle, 4, 14, 32, on::kFramed},
      {kBoardSizeHeading, 2, 33, kMessageEnd, on::kBoardSizeQuestion},
      {kBoardSizePrompt, 4, 37, kMessageEnd, on::kBoardSizeQuestion, "? "},
      {kDifficultyHeading, 2, 33, kMessageEnd, on::kDifficultyQuestion},
      {kDifficultyScale, 4, 35, kMessageEnd, on::kDifficultyQuestion},
      {kDifficultyPrompt, 5, 35, kMessageEnd, on::kDifficultyQuestion, "? "},
      {kStageHeading, 2, 33, kMessageEnd, on::kStageModeQuestion | on::kStageNumberQuestion},
      {kStageRandom, 4, 35, kMessageEnd, on::kStageModeQuestion | on::kStageNumberQuestion},
      {kStageAppointed, 5, 35, kMessageEnd, on::kStageModeQuestion | on::kStageNumberQuestion},
      {kStageModePrompt, 6, 35, kMessageEnd, on::kStageModeQuestion, "? "},
      {kStageModeMark, 4, 35, 35, on::kStageNumberQuestion},
      {kStageModeMark, 5, 35, 35, on::kStageNumberQuestion},
      {kStageNumberPrompt, 6, 35, kMessageEnd, on::kStageNumberQuestion, "? "},
      // The confirmation and the re-entry message stand on the row below an answer; the message
      // starts a line of its own, and the Japanese one reaches column 18.
      {kConfirmPrompt, 5, 37, kMessageEnd, on::kBoardSizeQuestion},
      {kConfirmPrompt, 6, 37, kMessageEnd, on::kDifficultyQuestion},
      {kConfirmPrompt, 7, 37, kMessageEnd, on::kStageNumberQuestion},
      {kReentryMessage, 5, 1, 18, on::kBoardSizeQuestion},
      {kReentryMessage, 6, 1, 18, on::kDifficultyQuestion},
      {kReentryMessage, 7, 1, 18, on::kStageModeQuestion | on::kStageNumberQuestion},
      // The stage line; the stage number is as wide as its format.
      {kStageLineHeading, 10, 53, 68, on::kPlayScreen},
      {kStageLineFormat, 11, 53, 68, on::kPlayScreen},
      // The times start at column 57.
      {kStartLabel, 22, 51, 56, on::kPlayScreen},
      {kNowLabel, 23, 53, 56, on::kPlayScreen},
      {kHelpHeading, 2, 27, kHelpEnd, on::kHelp},
      {kHelpCursor, 3, 27, kHelpEnd, on::kHelp},
      {kHelpDirection, 4, 27, kHelpEnd, on::kHelp},
      {kHelpStone, 5, 27, kHelpEnd, on::kHelp},
      {kHelpGiveUp, 6, 27, kHelpEnd, on::kHelp},
      {kHelpStop, 7, 27, kHelpEnd, on::kHelp},
      {kReplayHitSpaceKey, 5, 33, kMessageEnd, on::kReplay},
      // After the step number, " 50 " at the most.
      {kReplayTurn, 6, 37, kMessageEnd, on::kReplay | on::kReplayEnd},
      {kReplayEnd, 5, 33, kMessageEnd, on::kReplayEnd},
      {kCompleteMessage, 5, 33, kMessageEnd, on::kCompletion},
      {kCompleteHitReturnKey, 6, 37, kMessageEnd, on::kCompletion},
      {kFarewellThanks, 1, 1, kRowEnd, on::kFarewell},
      {kFarewellCredit, 2, 1, kRowEnd, on::kFarewell},
      {kForcedQuitMessage, 1, 1, kRowEnd, on::kForcedQuit},
  };
  return kPlacements;
}

// A box of pixels, both corners included.
struct Box {
  int x1, y1, x2, y2;
  bool Contains(const Box& b) const { return x1 <= b.x1 && b.x2 <= x2 && y1 <= b.y1 && b.y2 <= y2; }
  bool Meets(const Box& b) const { return x1 <= b.x2 && b.x1 <= x2 && y1 <= b.y2 && b.y1 <= y2; }
};

Box CellBox(int row, int column) {
  return {kCellWidth * (column - 1), kCellHeight * (row - 1), kCellWidth * column - 1,
          kCellHeight * row - 1};
}

// The play screen's four panels (their faces lie 3 pixels in from the right and the bottom), the
// squares of the board and the goal panel's discs; the introduction's square and triangle.
constexpr Box kPanels[] = {
    {90, 10, 550, 120}, {90, 130, 350, 390}, {360, 130, 550, 320}, {360, 330, 550, 390}};
constexpr Box kBoard = {102, 142, 338, 378};
constexpr Box kGoalPanel = {400, 188, 509, 297};
constexpr Box kLogo[] = {{240, 120, 400, 280}, {330, 80, 420, 180}};

// A text laid into a screen the way the game prints it.
struct Footprint {
  int row = 0, first = 0, last = 0;  // the columns it covers, spaces included; last < first: none
  bool wrapped = false;              // it ran past column 80 onto the next row
  std::vector<int> marks;            // the columns of its non-space cells
};

Footprint Lay(std::string_view utf8, std::string_view after, int row, int column) {
  ScreenModel screen;
  screen.PlaceCursor(row, column);
  screen.WriteText(Sjis(utf8));
  screen.WriteText(Sjis(after));
  Footprint print{row, column, screen.CursorColumn() - 1, screen.CursorRow() != row, {}};
  if (print.wrapped) print.last = kTextColumns;
  for (int c = print.first; c <= print.last; ++c)
    if (screen.Cell(row, c).code != ' ') print.marks.push_back(c);
  return print;
}

Footprint Lay(Language language, const Placement& p) {
  return Lay(TextIn(language, p.id), p.after, p.row, p.column);
}

std::string Name(const Placement& p) {
  return "\"" + std::string(TextIn(Language::kJapanese, p.id)) + "\" at row " +
         std::to_string(p.row) + ", column " + std::to_string(p.column);
}

// Whether the text stays within its columns and, on the play screen, off the frame's edges, the
// board and the goal panel: every cell that shows a character lies wholly on a panel's face or
// wholly beside the panels; in the introduction, off the logo.
::testing::AssertionResult FitsItsPlace(const Footprint& print, const Placement& p) {
  if (print.wrapped || print.last > p.last)
    return ::testing::AssertionFailure()
           << "runs to column " << (print.wrapped ? 81 : print.last) << ", past " << p.last;
  for (const int column : print.marks) {
    const Box cell = CellBox(print.row, column);
    const auto fail = [&](const char* what) {
      return ::testing::AssertionFailure() << "column " << column << " stands on " << what;
    };
    if (p.scenes & on::kFramed) {
      bool on_face = false, on_panel = false;
      for (const Box& panel : kPanels) {
        on_face = on_face || Box{panel.x1, panel.y1, panel.x2 - 3, panel.y2 - 3}.Contains(cell);
        on_panel = on_panel || panel.Meets(cell);
      }
      if (on_panel && !on_face) return fail("the edge of a panel");
      if (kBoard.Meets(cell)) return fail("the board");
      if (kGoalPanel.Meets(cell)) return fail("the goal panel");
    }
    if (p.scenes & on::kIntro) {
      for (const Box& logo : kLogo)
        if (logo.Meets(cell)) return fail("the logo");
    }
  }
  return ::testing::AssertionSuccess();
}

// The columns two texts share, if any.
struct Shared {
  int first, last;
};
std::optional<Shared> Overlap(const Footprint& a, const Footprint& b) {
  const Shared shared{std::max(a.first, b.first), std::min(a.last, b.last)};
  if (a.row != b.row || shared.first > shared.last) return std::nullopt;
  return shared;
}

TEST(TextsLayoutTest, EveryTextHasAPlaceAndEnglishIsPlainAscii) {
  for (int id = 0; id < kTextCount; ++id) {
    bool placed = false;
    for (const Placement& p : Placements()) placed = placed || p.id == id;
    EXPECT_TRUE(placed) << "\"" << TextIn(Language::kJapanese, TextId(id)) << "\" has no place";
    const std::string_view english = TextIn(Language::kEnglish, TextId(id));
    for (const char c : english)
      EXPECT_TRUE(c >= ' ' && c <= '~') << "\"" << english << "\" is not plain ASCII";
  }
}

// Every language beside the game's own Japanese.
std::vector<Language> Translations() {
  std::vector<Language> languages;
  for (int l = 1; l < kLanguageCount; ++l) languages.push_back(static_cast<Language>(l));
  return languages;
}

TEST(TextsLayoutTest, TranslatedTextsFitTheirPlaces) {
  for (const Language language : Translations()) {
    for (const Placement& p : Placements()) {
      SCOPED_TRACE(std::string(LanguageCode(language)) + ": " + Name(p));
      EXPECT_TRUE(FitsItsPlace(Lay(language, p), p)) << "\"" << TextIn(language, p.id) << "\"";
    }
  }
}

// Two texts on one screen may share columns only where the game's own Japanese texts already do:
// the mark over the option's leading space, the help over the title line's last column.
TEST(TextsLayoutTest, TranslatedTextsOverlapNothingTheJapaneseDoNot) {
  const std::vector<Placement>& all = Placements();
  int pairs = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      const Placement& a = all[i];
      const Placement& b = all[j];
      if ((a.scenes & b.scenes) == 0) continue;
      ++pairs;
      const auto japanese = Overlap(Lay(Language::kJapanese, a), Lay(Language::kJapanese, b));
      for (const Language language : Translations()) {
        const auto shared = Overlap(Lay(language, a), Lay(language, b));
        if (!shared) continue;
        EXPECT_TRUE(japanese && japanese->first <= shared->first && shared->last <= japanese->last)
            << Name(a) << " and " << Name(b) << " share columns " << shared->first << " to "
            << shared->last << " in " << LanguageCode(language);
      }
    }
  }
  EXPECT_GT(pairs, 100);
}

// The same yardstick holds for texts that are too long, or that stand on the frame.
TEST(TextsLayoutTest, TheYardstickCatchesTextsOutOfPlace) {
  struct Case {
    std::string_view text;
    Placement place;
    bool fits;
  };
  const std::vector<Case> cases = {
      {"12345678901234567890123456789012", {kHelpHeading, 2, 33, kMessageEnd, on::kDialog}, true},
      {"123456789012345678901234567890123", {kHelpHeading, 2, 33, kMessageEnd, on::kDialog}, false},
      {"全角の文字は二桁を取る全角の文字は二桁", {kHelpHeading, 2, 27, kHelpEnd, on::kHelp}, true},
      // Column 69 holds the top panel's right edge.
      {"1234567890123456789012345678901234567890123",
       {kHelpHeading, 2, 27, kHelpEnd, on::kHelp},
       false},
      {"Enter again", {kReentryMessage, 5, 1, 18, on::kDialog}, true},
      {"Enter it again", {kReentryMessage, 5, 1, 18, on::kDialog}, false},  // column 12: the edge
      {"           ", {kReentryMessage, 5, 1, 18, on::kDialog}, true},
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
       {kFarewellThanks, 1, 1, kRowEnd, on::kFarewell},
       false},
      {"x", {kStageLineHeading, 12, 53, 68, on::kPlayScreen}, false},  // the goal panel
      {"x", {kStageLineHeading, 12, 40, 68, on::kPlayScreen}, false},  // the board
      {"x", {kMakerLine, 17, 40, kRowEnd, on::kIntro}, false},         // the logo
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(
        static_cast<bool>(FitsItsPlace(Lay(c.text, "", c.place.row, c.place.column), c.place)),
        c.fits);
  }
  const auto shared = Overlap(Lay("ab", "", 4, 26), Lay("MORBANE ver1.2", "", 4, 14));
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->first, 26);
  EXPECT_EQ(shared->last, 27);
  EXPECT_FALSE(Overlap(Lay("ab", "", 4, 28), Lay("MORBANE ver1.2", "", 4, 14)));
  EXPECT_FALSE(Overlap(Lay("ab", "", 5, 26), Lay("MORBANE ver1.2", "", 4, 14)));
}

}  // namespace
}  // namespace morbane
