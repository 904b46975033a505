// The game's texts in every language it speaks, and the language of the run.
//
// Every text the game prints stands once in the table of texts.cpp, one column per language:
// the game's own Japanese first, exactly as it always printed it, then English. A language is
// chosen once, before the run starts; without a choice the game speaks Japanese.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morbane {

enum class Language { kJapanese, kEnglish };
inline constexpr int kLanguageCount = 2;

// One text of the game, in the order of the table.
enum TextId : int {
  // The introduction.
  kMakerLine,
  // The title screen.
  kTitleVersion,
  kTitlePresenter,
  kTitleAuthor,
  kTitleRemade,
  kHowToPlayRow11,  // how to play, rows 11 to 20: the first items of the data list
  kHowToPlayRow12,
  kHowToPlayRow13,
  kHowToPlayRow14,
  kHowToPlayRow15,
  kHowToPlayRow16,
  kHowToPlayRow17,
  kHowToPlayRow18,
  kHowToPlayRow19,
  kHowToPlayRow20,
  kTitleHitSpaceKey,
  // The setup dialog.
  kDialogTitle,
  kBoardSizeHeading,
  kBoardSizePrompt,
  kDifficultyHeading,
  kDifficultyScale,
  kDifficultyPrompt,
  kStageHeading,
  kStageRandom,
  kStageAppointed,
  kStageModePrompt,
  kStageModeMark,
  kStageNumberPrompt,
  kConfirmPrompt,
  kReentryMessage,  // printed by the console's number input before it asks again
  kStageLineHeading,
  kStageLineFormat,
  // Play.
  kStartLabel,
  kNowLabel,
  // The key help, rows 2 to 7.
  kHelpHeading,
  kHelpCursor,
  kHelpDirection,
  kHelpStone,
  kHelpGiveUp,
  kHelpStop,
  // The give-up replay, the completion, the farewell and the forced quit.
  kReplayHitSpaceKey,
  kReplayTurn,
  kReplayEnd,
  kCompleteMessage,
  kCompleteHitReturnKey,
  kFarewellThanks,
  kFarewellCredit,
  kForcedQuitMessage,
  kTextCount
};

// The language the game speaks in this run. Set by the host before the run, never during it.
void SetLanguage(Language language);
Language GameLanguage();

// The text in the run's language, as Shift-JIS for the text layer.
const std::string& Text(TextId id);
// The text in `language` as written in the table (UTF-8).
std::string_view TextIn(Language language, TextId id);

// A language's short name, as the command line and the page give it: "ja", "en".
std::string_view LanguageCode(Language language);
std::optional<Language> LanguageFromCode(std::string_view code);

}  // namespace morbane
