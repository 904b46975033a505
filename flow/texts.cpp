// The game's texts in every language it speaks: the one table, and the language of the run.
#include "flow/texts.h"

#include <array>

#include "console/sjis.h"

namespace morbane {
namespace {

// One text: its name and the words in each language, in the order of Language.
struct TextRow {
  TextId id;
  std::array<std::string_view, kLanguageCount> words;
};

constexpr std::array<std::string_view, kLanguageCount> kCodes = {"ja", "en"};

// The Japanese column is the game as it always was, misspellings and all ("eazy", "Spece");
// the English one says the same, printed at the same places in the same colours, each text
// within the columns that its wipe blanks and off the frame (tests/texts_layout_test.cpp).
// "　" is the full-width space.
// clang-format off
constexpr std::array<TextRow, kTextCount> kTexts = {{
    // The introduction.
    {kMakerLine,
     {"V e l d m a r k   S y s t e m",
      "V e l d m a r k   S y s t e m"}},
    // The title screen.
    {kTitleVersion,
     {"MORBANE ver 1.20",
      "MORBANE ver 1.20"}},
    {kTitlePresenter,
     {"              Presented by VELDMARK SOFT  December 1991",
      "              Presented by VELDMARK SOFT  December 1991"}},
    {kTitleAuthor,
     {"                (C) Veldmark System  program by S.Kurono  1991",
      "                (C) Veldmark System  program by S.Kurono  1991"}},
    {kTitleRemade,
     {"              REMADE for MS-DOS  ,1993.10",
      "              REMADE for MS-DOS  ,1993.10"}},
    {kHowToPlayRow11,
     {"　　　■■ 「MORBANE」の遊び方",
      "      ## How to play MORBANE"}},
    {kHowToPlayRow12, {"", ""}},
    {kHowToPlayRow13,
     {"         左側にある石を動かして、右側のパネルと同じ形を",
      "         Move the stones on the left until they form the same shape"}},
    {kHowToPlayRow14,
     {"         作ってください",
      "         as the panel on the right."}},
    {kHowToPlayRow15, {"", ""}},
    {kHowToPlayRow16,
     {"         石は転がることによって動きます。必ず、２マス先へ転がります。",
      "         A stone moves by rolling, always two squares ahead."}},
    {kHowToPlayRow17,
     {"         途中のマスに石があれば消え、なければ、新たに石が生まれます。",
      "         A stone in between vanishes; if none, a new stone is born."}},
    {kHowToPlayRow18, {"", ""}},
    {kHowToPlayRow19,
     {"         ゲームが始まったら、[ESC]キーでキー操作の解説をします。",
      "         Once the game has begun, the [ESC] key explains the keys."}},
    {kHowToPlayRow20, {"", ""}},
    {kTitleHitSpaceKey,
     {"                     HIT SPACE KEY",
      "                     HIT SPACE KEY"}},
    // The setup dialog.
    {kDialogTitle,        {"MORBANE ver1.2", "MORBANE ver1.2"}},
    {kBoardSizeHeading,   {"連数選択", "Board size"}},
    {kBoardSizePrompt,    {"(4or6or8)", "(4or6or8)"}},
    {kDifficultyHeading,  {"難易度選択", "Difficulty"}},
    {kDifficultyScale,    {"eazy   hard", "easy   hard"}},
    {kDifficultyPrompt,   {"(1-2-3-4-5)", "(1-2-3-4-5)"}},
    {kStageHeading,       {"面選択", "Stage"}},
    {kStageRandom,        {" 1:random", " 1:random"}},
    {kStageAppointed,     {" 2:appoint", " 2:appoint"}},
    {kStageModePrompt,    {"   (1or2)", "   (1or2)"}},
    {kStageModeMark,      {">", ">"}},
    {kStageNumberPrompt,  {"   (1-32767)", "   (1-32767)"}},
    {kConfirmPrompt,      {"exit?(YorN)", "OK?(YorN)"}},
    {kReentryMessage,     {"再入力してください", "Enter again"}},
    {kStageLineHeading,   {"Stage M H", "Stage S D"}},
    {kStageLineFormat,    {"#####ｰ#ｰ#", "#####-#-#"}},
    // Play.
    {kStartLabel,         {"START ", "START "}},
    {kNowLabel,           {"NOW ", "NOW "}},
    // The key help.
    {kHelpHeading,
     {"[HELP]キー操作解説",
      "[HELP]Key guide"}},
    {kHelpCursor,
     {"10 key.....カーソル（赤ﾗﾝﾌﾟ）移動",
      "10 key.....move the cursor (red lamp)"}},
    {kHelpDirection,
     {"           転がす方向（青ﾗﾝﾌﾟ）決定",
      "           set the direction (blue lamp)"}},
    {kHelpStone,
     {"Spece......転がす石決定",
      "Space......pick the stone to roll"}},
    {kHelpGiveUp,
     {"[H]........ギブアップ",
      "[H]........give up"}},
    {kHelpStop,
     {"[STOP].....強制終了",
      "[STOP].....forced quit"}},
    // The give-up replay, the completion, the farewell and the forced quit.
    {kReplayHitSpaceKey,    {"HIT SPACE KEY", "HIT SPACE KEY"}},
    {kReplayTurn,           {" TURN", " TURN"}},
    {kReplayEnd,            {"END  ....HIT RETURN KEY", "END  ....HIT RETURN KEY"}},
    {kCompleteMessage,      {"完成", "Complete"}},
    {kCompleteHitReturnKey, {"HIT RETURN KEY", "HIT RETURN KEY"}},
    {kFarewellThanks,
     {"お疲れ様でした。また遊んでください。 ",
      "Thank you for playing. Come and play again. "}},
    {kFarewellCredit,
     {"       ／MORBANE ver1.00   (C)1991 Veldmark System",
      "       /MORBANE ver1.00   (C)1991 Veldmark System"}},
    {kForcedQuitMessage,
     {"強制終了しました　　<< MORBANE ver.1.00 >>   ",
      "Forced quit.        << MORBANE ver.1.00 >>   "}},
}};
// clang-format on

constexpr bool InTableOrder() {
  for (int i = 0; i < kTextCount; ++i)
    if (kTexts[i].id != i) return false;
  return true;
}
static_assert(InTableOrder(), "the rows of kTexts follow TextId");

Language g_language = Language::kJapanese;

}  // namespace

void SetLanguage(Language language) {
  g_language = language;
}

Language GameLanguage() {
  return g_language;
}

const std::string& Text(TextId id) {
  // Converted once: the clock line prints its label on every pass of the turn loop.
  static const auto kConverted = [] {
    std::array<std::array<std::string, kTextCount>, kLanguageCount> converted;
    for (int language = 0; language < kLanguageCount; ++language)
      for (int i = 0; i < kTextCount; ++i) converted[language][i] = Sjis(kTexts[i].words[language]);
    return converted;
  }();
  return kConverted[static_cast<int>(g_language)][id];
}

std::string_view TextIn(Language language, TextId id) {
  return kTexts[id].words[static_cast<int>(language)];
}

std::string_view LanguageCode(Language language) {
  return kCodes[static_cast<int>(language)];
}

std::optional<Language> LanguageFromCode(std::string_view code) {
  for (int language = 0; language < kLanguageCount; ++language)
    if (kCodes[language] == code) return static_cast<Language>(language);
  return std::nullopt;
}

}  // namespace morbane
