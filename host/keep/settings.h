// The player's settings, kept between runs in the state folder: the language, the clear view,
// the status line, the scale, full screen, and the last board size and difficulty.
//
// The file ("settings" in the state folder) is text, one setting a line:
//
//   morbane settings 1
//   language en          (ja or en; no line: the player never chose, the environment decides)
//   clear-view off       (on or off)
//   status-line on
//   scale none           (1 to 16, or none: the largest that fits)
//   full-screen off
//   board-size 6         (4, 6 or 8; no line: none yet)
//   difficulty 2.5       (1 to 5; no line: none yet)
//
// Lines starting with # are comments; a setting this version does not know is passed over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "flow/texts.h"

namespace morbane {

struct Settings {
  std::optional<Language> language;  // the player's choice; none: LanguageOfEnvironment()
  bool clear_view = false;
  bool status_line = true;
  int scale = 0;  // 1 to 16; 0: none kept (the largest that fits)
  bool full_screen = false;
  int board_size = 0;    // the last board size chosen, 4, 6 or 8; 0: none yet
  float difficulty = 0;  // the last difficulty chosen, 1 to 5; 0: none yet
  bool operator==(const Settings&) const = default;
};

// The settings kept in the state folder `folder`: the defaults above when it holds none, or
// when `folder` is empty. A file that cannot be read is set aside as the records' is
// (SetStateFileAside), with the one line saying so in `note` for the caller to show (without the
// program's name in front); `note` is left alone otherwise.
Settings LoadSettings(const std::string& folder, std::string* note);

// Writes `settings` as the settings file of `folder`, whole or not at all. False, with the one
// line saying why in `error`, when it cannot (or `folder` is empty). The last program to save
// wins: settings are what the player last chose, not counts to add up.
bool SaveSettings(const std::string& folder, const Settings& settings, std::string* error);

// The settings as their file holds them, and back: nothing, with why in `reason`, for a text
// that this version did not write.
std::optional<Settings> SettingsFromText(std::string_view text, std::string* reason);
std::string SettingsText(const Settings& settings);

// The language the environment asks for, from LC_ALL, else LC_MESSAGES, else LANG (the first
// that is set and not empty, as the C library takes them): a locale starting with "ja" is
// Japanese, C and POSIX (C.UTF-8 too) and none at all are the game's own Japanese, and any other
// is English. The values are given, "" for unset; LanguageOfEnvironment reads them.
Language LanguageFromLocale(std::string_view lc_all, std::string_view lc_messages,
                            std::string_view lang);

// The language of the first start: the locale's (LanguageFromLocale) when any of LC_ALL,
// LC_MESSAGES and LANG is set and not empty; else, on a system that names the language of its
// user interface, `ui_language` (a Windows LANGID, as UserInterfaceLanguage gives it; 0 none):
// Japanese for any of Japanese as its primary language, English for any other; else the game's
// own Japanese.
Language FirstLanguage(std::string_view lc_all, std::string_view lc_messages, std::string_view lang,
                       unsigned ui_language);
// The language of the user's interface as the system names it: on Windows its LANGID
// (GetUserDefaultUILanguage, host/windows/platform.cpp); 0 on a system whose locale says it.
unsigned UserInterfaceLanguage();
// FirstLanguage of this process's environment and system.
Language LanguageOfEnvironment();

// What the command line gave, each left empty when it was not given.
struct OptionsGiven {
  std::optional<Language> language;
  std::optional<bool> clear_view;
  std::optional<bool> status_line;
  std::optional<int> scale;  // 0: the largest that fits
  std::optional<bool> full_screen;
};

// The settings a run starts with: what the command line gave wins over what is kept. (What is
// saved afterwards is best the kept settings with the player's own changes in play, so that an
// option given once is not kept for every run after.)
Settings Merged(const Settings& kept, const OptionsGiven& given);

// What is kept after a program that started with `start` and ended with `end` (each as the program
// had them: the scale the window had, the last board size and difficulty played, ...): each
// setting that the player changed in play takes its value at the end, and every other stays as
// `kept` holds it, so that an option given once is not kept for every run after. A scale of 0 at
// the end (the window was in full screen, or its size is not known) changes nothing.
Settings KeptAfter(const Settings& kept, const Settings& start, const Settings& end);

// The language a run starts in: the player's choice, else the environment's.
inline Language StartLanguage(const Settings& settings, Language environment) {
  return settings.language.value_or(environment);
}

}  // namespace morbane
