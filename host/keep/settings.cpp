// The player's settings: their file, the language of the environment, and the command line's
// options over them.
#include "host/keep/settings.h"

#include <cstdlib>
#include <set>
#include <vector>

#include "host/keep/state_file.h"

namespace morbane {
namespace {

constexpr std::string_view kKind = "settings";
constexpr int kVersion = 1;
constexpr const char* kFileName = "settings";

// The match is exact: "On", "1" and the empty word all give nothing, which ReadSetting turns into
// a refusal.
std::optional<bool> OnOff(std::string_view word) {
  if (word == "on") return true;
  if (word == "off") return false;
  return std::nullopt;
}

const char* OnOffWord(bool on) {
  return on ? "on" : "off";
}

// Reads the value of the setting `key` into `settings`: false when it is no value of that
// setting; true, with `known` false, for a setting this version does not know.
bool ReadSetting(std::string_view key, std::string_view value, Settings& settings, bool& known) {
  // Set first, so that each return for a recognised key leaves it true, even when the value is
  // refused. Only falling through every key clears it.
  known = true;
  if (key == "language") {
    settings.language = LanguageFromCode(value);
    return settings.language.has_value();
  }
  if (key == "clear-view" || key == "status-line" || key == "full-screen") {
    // The three switches share one parse. The nested conditional below picks the member that is
    // assigned, so a new switch needs its key both in the test above and in that choice.
    const std::optional<bool> on = OnOff(value);
    if (!on) return false;
    (key == "clear-view"    ? settings.clear_view
     : key == "status-line" ? settings.status_line
                            : settings.full_screen) = *on;
    return true;
  }
  if (key == "scale") {
    // "none" is the only spelling of the stored 0: "scale 0" fails the range test below.
    // SettingsText writes the same word for a scale outside 1 to 16.
    if (value == "none") {
      settings.scale = 0;
      return true;
    }
    const std::optional<int> scale = WordInt(value);
    if (!scale || *scale < 1 || *scale > 16) return false;
    settings.scale = *scale;
    return true;
  }
  if (key == "board-size") {
    const std::optional<int> size = WordInt(value);
    if (!size || (*size != 4 && *size != 6 && *size != 8)) return false;
    settings.board_size = *size;
    return true;
  }
  if (key == "difficulty") {
    const std::optional<float> difficulty = WordFloat(value);
    // A NaN would slip through both comparisons, since each would be false. WordFloat has already
    // refused it, along with the infinities.
    if (!difficulty || *difficulty < 1 || *difficulty > 5) return false;
    settings.difficulty = *difficulty;
    return true;
  }
  known = false;
  return true;
}

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable becomes an empty view, so the callers treat unset and empty alike. The view
  // points into the environment's own storage and must be used before the environment changes.
  return value != nullptr ? value : "";
}

}  // namespace

std::optional<Settings> SettingsFromText(std::string_view text, std::string* reason) {
  Settings settings;
  // Holds copies of the keys already accepted, to catch a setting that is given twice. Unknown
  // keys never reach it, so they may repeat.
  std::set<std::string, std::less<>> seen;
  const auto take = [&](const std::vector<std::string_view>& words, std::string* why) {
    bool known = false;
    // ReadSetting must run before the word count is tested, because it sets `known`. With the
    // tests swapped, a line such as "scale 2 3" would leave `known` false and be passed over as a
    // later version's setting instead of being refused. The first word is there to read because
    // LineWords returns at least one.
    const bool read = ReadSetting(words[0], words.size() == 2 ? words[1] : "", settings, known) &&
                      words.size() == 2;
    if (!known) return true;  // a later version's setting: passed over
    if (!read) {
      *why = "not a setting as the game writes them";
      return false;
    }
    // A second line for the same key refuses the whole text, even when both values agree.
    if (!seen.emplace(words[0]).second) {
      *why = "a setting already given";
      return false;
    }
    return true;
  };
  // One refused line drops everything, including the values already stored in `settings`, so no
  // caller sees a half-read result.
  if (!ReadStateLines(text, kKind, kVersion, take, reason)) return std::nullopt;
  return settings;
}

std::string SettingsText(const Settings& settings) {
  // The header has to be the first line, and each line has to end in a newline, or ReadStateLines
  // refuses the text on the way back.
  std::string text = StateHeader(kKind, kVersion) + "\n";
  text += "# The player's settings, written by the game when they change.\n";
  // No line is written while the player has not chosen, so the next run still asks the
  // environment.
  if (settings.language) text += "language " + std::string(LanguageCode(*settings.language)) + "\n";
  text += std::string("clear-view ") + OnOffWord(settings.clear_view) + "\n";
  text += std::string("status-line ") + OnOffWord(settings.status_line) + "\n";
  // A value outside the range is written as "none" rather than as a number that ReadSetting would
  // refuse, taking the whole file with it.
  text += "scale " +
          (settings.scale >= 1 && settings.scale <= 16 ? std::to_string(settings.scale) : "none") +
          "\n";
  text += std::string("full-screen ") + OnOffWord(settings.full_screen) + "\n";
  // Anything but the three sizes, the 0 of "none yet" included, leaves the line out, and reading
  // then gives the default again. The difficulty below is treated the same way.
  if (settings.board_size == 4 || settings.board_size == 6 || settings.board_size == 8)
    text += "board-size " + std::to_string(settings.board_size) + "\n";
  if (settings.difficulty >= 1 && settings.difficulty <= 5)
    text += "difficulty " + FloatWord(settings.difficulty) + "\n";
  return text;
}

Settings LoadSettings(const std::string& folder, std::string* note) {
  if (folder.empty()) return Settings();
  // Filled by the check below while ReadKeptFile runs. The check may be called twice, before and
  // under the lock, and the later call replaces the earlier result.
  std::optional<Settings> read;
  const KeptFile kept = ReadKeptFile(
      folder, kFileName, "settings",
      [&read](std::string_view text, std::string* reason) {
        read = SettingsFromText(text, reason);
        return read.has_value();
      },
      SetAside::kUnderLock);
  if (!kept.note.empty() && note != nullptr) *note = kept.note;
  // The text stays empty when there is no file or when it was refused; both cases give the
  // defaults. An empty file cannot pass for a good one, as it lacks the header.
  return kept.text.empty() || !read ? Settings() : *read;
}

bool SaveSettings(const std::string& folder, const Settings& settings, std::string* error) {
  if (folder.empty()) {
    if (error != nullptr) *error = "the system names no folder to keep settings in";
    return false;
  }
  // Under the lock, so that another program setting an unreadable file aside meanwhile never
  // takes this one for it.
  const StateLock lock = StateLock::Take(folder);
  return WriteStateFile(folder, kFileName, SettingsText(settings), error);
}

Language LanguageFromLocale(std::string_view lc_all, std::string_view lc_messages,
                            std::string_view lang) {
  // The first value that is not empty decides alone: LC_ALL "en_US.UTF-8" gives English even when
  // LANG is "ja_JP.UTF-8".
  const std::string_view locale = !lc_all.empty()        ? lc_all
                                  : !lc_messages.empty() ? lc_messages
                                                         : lang;
  // "C." is matched with its dot so that "C.UTF-8" counts as C without catching other names that
  // begin with that letter.
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.") ||
      locale.starts_with("ja"))
    return Language::kJapanese;
  return Language::kEnglish;
}

Language FirstLanguage(std::string_view lc_all, std::string_view lc_messages, std::string_view lang,
                       unsigned ui_language) {
  // A `ui_language` of 0 goes this way too. With all three values empty, LanguageFromLocale then
  // returns Japanese.
  if (!lc_all.empty() || !lc_messages.empty() || !lang.empty() || ui_language == 0)
    return LanguageFromLocale(lc_all, lc_messages, lang);
  // The primary language is the LANGID's low ten bits; Japanese is 0x11 (LANG_JAPANESE).
  constexpr unsigned kJapanese = 0x11;
  // The mask drops the sublanguage bits: 0x0411 & 0x3FF is 0x11, Japanese, while 0x0409 leaves
  // 0x09 and gives English.
  return (ui_language & 0x3FFu) == kJapanese ? Language::kJapanese : Language::kEnglish;
}

#ifndef _WIN32
// A POSIX system says the user's language by the locale alone.
unsigned UserInterfaceLanguage() {
  return 0;
}
#endif

Language LanguageOfEnvironment() {
  return FirstLanguage(Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG"),
                       UserInterfaceLanguage());
}

// Each test asks whether an option was given, not what it holds, so a given scale of 0 or a given
// "off" still replaces the kept value.
Settings Merged(const Settings& kept, const OptionsGiven& given) {
  Settings settings = kept;
  if (given.language) settings.language = given.language;
  if (given.clear_view) settings.clear_view = *given.clear_view;
  if (given.status_line) settings.status_line = *given.status_line;
  if (given.scale) settings.scale = *given.scale;
  if (given.full_screen) settings.full_screen = *given.full_screen;
  return settings;
}

// Changes are measured against `start`, not against `kept`. With a kept scale of 2 and a run
// started at 3 by an option, ending at 3 keeps 2, while ending at 4 keeps 4.
Settings KeptAfter(const Settings& kept, const Settings& start, const Settings& end) {
  Settings settings = kept;
  if (end.language != start.language) settings.language = end.language;
  if (end.clear_view != start.clear_view) settings.clear_view = end.clear_view;
  if (end.status_line != start.status_line) settings.status_line = end.status_line;
  if (end.scale != 0 && end.scale != start.scale) settings.scale = end.scale;
  if (end.full_screen != start.full_screen) settings.full_screen = end.full_screen;
  if (end.board_size != start.board_size) settings.board_size = end.board_size;
  if (end.difficulty != start.difficulty) settings.difficulty = end.difficulty;
  return settings;
}

}  // namespace morbane
