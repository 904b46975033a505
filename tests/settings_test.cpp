// Tests of the player's settings (host/keep/settings.h): their file, the language of the
// environment, the command line over what is kept, and the state folder they are kept in.
#include "host/keep/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/base/platform.h"
#include "tests/child_process.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;

// A new empty folder of the running test's own, and a file's bytes.
fs::path FreshFolder() {
  return child::FreshDir("state");
}

std::string Contents(const fs::path& path) {
  return child::ReadFile(path);
}

// Sets the variable `name` of this process's environment, or removes it for nullptr (on Windows
// an empty value removes it too).
void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value != nullptr ? value : "");
#else
  if (value != nullptr)
    setenv(name, value, 1);
  else
    unsetenv(name);
#endif
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The first start follows the locale: LC_ALL, else LC_MESSAGES, else LANG.
TEST(SettingsTest, TheLanguageOfTheEnvironmentFollowsTheLocale) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    Language expected;
  };
  constexpr Language ja = Language::kJapanese;
  constexpr Language en = Language::kEnglish;
  const Case cases[] = {
      {"", "", "", ja},  // nothing set: the game's own
      {"", "", "C", ja},
      {"", "", "POSIX", ja},
      {"", "", "C.UTF-8", ja},
      {"", "", "ja_JP.UTF-8", ja},
      {"", "", "ja_JP.eucJP", ja},
      {"", "", "ja", ja},
      {"", "", "en_US.UTF-8", en},
      {"", "", "en_GB", en},
      {"", "", "de_DE.UTF-8", en},
      {"", "", "fr", en},
      {"", "", "Japanese_Japan.932", en},  // not a POSIX locale name for Japanese
      {"en_US.UTF-8", "", "ja_JP.UTF-8", en},
      {"ja_JP.UTF-8", "", "en_US.UTF-8", ja},
      {"C", "", "en_US.UTF-8", ja},
      {"", "ja_JP.UTF-8", "en_US.UTF-8", ja},
      {"", "en_US.UTF-8", "ja_JP.UTF-8", en},
      {"de_DE", "ja_JP.UTF-8", "ja_JP.UTF-8", en},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LanguageFromLocale(c.lc_all, c.lc_messages, c.lang), c.expected)
        << "LC_ALL=" << c.lc_all << " LC_MESSAGES=" << c.lc_messages << " LANG=" << c.lang;
}

// Where no locale variable is set, the first start follows the language of the system's user
// interface (Windows'), Japanese for any Japanese; a variable set wins over it.
TEST(SettingsTest, TheFirstLanguageFollowsTheSystemWhereTheLocaleSaysNothing) {
  struct Case {
    const char* lc_all;
    const char* lang;
    unsigned ui_language;  // a LANGID
    Language expected;
  };
  constexpr Language ja = Language::kJapanese;
  constexpr Language en = Language::kEnglish;
  const Case cases[] = {
      {"", "", 0, ja},       // no system language either: the game's own
      {"", "", 0x0411, ja},  // Japanese (Japan)
      {"", "", 0x0011, ja},  // Japanese, no country
      {"", "", 0x0409, en},  // English (United States)
      {"", "", 0x0809, en},  // English (United Kingdom)
      {"", "", 0x0407, en},  // German
      {"", "", 0x0804, en},  // Chinese (simplified): not Japanese
      {"", "", 0x0412, en},  // Korean
      {"", "", 0x0C11, ja},  // Japanese with another sublanguage: still Japanese
      {"", "", 0x0111, en},  // primary language 0x111, whose low byte alone would be Japanese
      {"", "en_US.UTF-8", 0x0411, en},
      {"", "ja_JP.UTF-8", 0x0409, ja},
      {"C.UTF-8", "", 0x0409, ja},  // as tools/test-windows runs it under Wine
      {"en_US.UTF-8", "", 0x0411, en},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FirstLanguage(c.lc_all, "", c.lang, c.ui_language), c.expected)
        << "LC_ALL=" << c.lc_all << " LANG=" << c.lang << " UI language " << c.ui_language;
  EXPECT_EQ(FirstLanguage("", "ja_JP.UTF-8", "", 0x0409), ja);
  EXPECT_EQ(FirstLanguage("", "en_US.UTF-8", "", 0x0411), en);
}

// The environment is read as the table says (this test's own process: each test runs alone).
TEST(SettingsTest, LanguageOfEnvironmentReadsTheProcessEnvironment) {
  SetVariable("LC_ALL", nullptr);
  SetVariable("LC_MESSAGES", nullptr);
  SetVariable("LANG", "en_US.UTF-8");
  EXPECT_EQ(LanguageOfEnvironment(), Language::kEnglish);
  SetVariable("LC_MESSAGES", "ja_JP.UTF-8");
  EXPECT_EQ(LanguageOfEnvironment(), Language::kJapanese);
  SetVariable("LC_ALL", "");  // set but empty: passed over
  EXPECT_EQ(LanguageOfEnvironment(), Language::kJapanese);
  SetVariable("LC_ALL", "de_DE.UTF-8");
  EXPECT_EQ(LanguageOfEnvironment(), Language::kEnglish);
  SetVariable("LC_ALL", nullptr);
  SetVariable("LC_MESSAGES", nullptr);
  SetVariable("LANG", nullptr);
  EXPECT_EQ(LanguageOfEnvironment(), Language::kJapanese);
}

// What is saved is what is loaded at the next start; the language the player never chose is
// not kept, so the environment still decides it.
TEST(SettingsTest, SavedSettingsAreLoadedAtTheNextStart) {
  const fs::path folder = FreshFolder() / "morbane";
  std::string note = "unchanged";
  EXPECT_EQ(LoadSettings(folder.string(), &note), Settings());
  EXPECT_EQ(note, "unchanged");
  EXPECT_FALSE(fs::exists(folder));

  Settings defaults;
  std::string error;
  ASSERT_TRUE(SaveSettings(folder.string(), defaults, &error)) << error;
  const Settings loaded = LoadSettings(folder.string(), &note);
  EXPECT_EQ(loaded, defaults);
  EXPECT_FALSE(loaded.language);
  EXPECT_EQ(StartLanguage(loaded, Language::kEnglish), Language::kEnglish);

  // The player's switch wins at the next start, whatever the environment says.
  Settings chosen;
  chosen.language = Language::kJapanese;
  chosen.clear_view = true;
  chosen.status_line = false;
  chosen.scale = 3;
  chosen.full_screen = true;
  chosen.board_size = 8;
  chosen.difficulty = 2.1213204f;
  ASSERT_TRUE(SaveSettings(folder.string(), chosen, &error)) << error;
  const Settings again = LoadSettings(folder.string(), &note);
  EXPECT_EQ(again, chosen);
  EXPECT_EQ(StartLanguage(again, Language::kEnglish), Language::kJapanese);
  EXPECT_EQ(note, "unchanged");
}

// Every value each setting can take reads back from the text as it was.
TEST(SettingsTest, TheTextReadsBackExactly) {
  std::vector<Settings> all;
  for (const std::optional<Language> language :
       {std::optional<Language>(), std::optional(Language::kJapanese),
        std::optional(Language::kEnglish)})
    for (const int scale : {0, 1, 7, 16})
      for (const bool on : {false, true})
        for (const int size : {0, 4, 6, 8})
          for (const float difficulty : {0.0f, 1.0f, 2.5f, 4.9999995f, 5.0f}) {
            Settings settings;
            settings.language = language;
            settings.scale = scale;
            settings.clear_view = on;
            settings.status_line = !on;
            settings.full_screen = on;
            settings.board_size = size;
            settings.difficulty = difficulty;
            all.push_back(settings);
          }
  for (const Settings& settings : all) {
    const std::string text = SettingsText(settings);
    std::string reason;
    const std::optional<Settings> read = SettingsFromText(text, &reason);
    ASSERT_TRUE(read) << reason << "\n" << text;
    EXPECT_EQ(*read, settings) << text;
    EXPECT_EQ(SettingsText(*read), text);
  }
}

// A settings file that cannot be read is set aside with one line saying so, and the run goes on
// with the defaults; a setting of a later version is passed over.
TEST(SettingsTest, AnUnreadableFileIsSetAsideAndTheDefaultsApply) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"not settings", "[General]\nscale=3\n"},
      {"a later version", "morbane settings 2\nscale 3\n"},
      {"records, not settings", "morbane records 1\n"},
      {"a scale of 17", "morbane settings 1\nscale 17\n"},
      {"a scale of 0", "morbane settings 1\nscale 0\n"},
      {"yes for on", "morbane settings 1\nclear-view yes\n"},
      {"a language of none", "morbane settings 1\nlanguage de\n"},
      {"a board size of 5", "morbane settings 1\nboard-size 5\n"},
      {"a difficulty of 6", "morbane settings 1\ndifficulty 6\n"},
      {"a value too many", "morbane settings 1\nscale 3 4\n"},
      {"no value", "morbane settings 1\nfull-screen\n"},
      {"a setting twice", "morbane settings 1\nscale 3\nscale 3\n"},
      {"cut in the middle of a line", "morbane settings 1\nscale 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = FreshFolder();
    WriteText(folder / "settings", c.text);
    std::string note;
    EXPECT_EQ(LoadSettings(folder.string(), &note), Settings());
    EXPECT_NE(note.find("the settings file " + (folder / "settings").string() + " cannot be read"),
              std::string::npos)
        << note;
    EXPECT_NE(note.find("it is set aside as"), std::string::npos) << note;
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().rfind("settings.bad-", 0) == 0)
        aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Contents(aside[0]), c.text);
    EXPECT_FALSE(fs::exists(folder / "settings"));
  }
  std::string reason;
  const std::optional<Settings> later =
      SettingsFromText("morbane settings 1\nsound on\nvolume 3 4 5\n# note\nscale 3\n", &reason);
  ASSERT_TRUE(later) << reason;
  EXPECT_EQ(later->scale, 3);
}

// Options on the command line win over what is kept; what they do not give stays as kept.
TEST(SettingsTest, TheCommandLineWinsOverWhatIsKept) {
  Settings kept;
  kept.language = Language::kEnglish;
  kept.clear_view = true;
  kept.scale = 4;
  kept.full_screen = true;
  kept.board_size = 6;
  kept.difficulty = 3;
  EXPECT_EQ(Merged(kept, OptionsGiven{}), kept);

  OptionsGiven given;
  given.language = Language::kJapanese;
  given.clear_view = false;
  given.status_line = false;
  given.scale = 0;
  given.full_screen = false;
  Settings expected = kept;
  expected.language = Language::kJapanese;
  expected.clear_view = false;
  expected.status_line = false;
  expected.scale = 0;
  expected.full_screen = false;
  EXPECT_EQ(Merged(kept, given), expected);

  OptionsGiven scale_only;
  scale_only.scale = 2;
  Settings scaled = kept;
  scaled.scale = 2;
  EXPECT_EQ(Merged(kept, scale_only), scaled);
}

// After a run, what the player changed in play is kept and nothing else: an option given for
// one run, which the run began and ended with, leaves what was kept as it was.
TEST(SettingsTest, WhatThePlayerChangedInPlayIsKeptAndNothingElse) {
  Settings kept;
  kept.language = Language::kEnglish;
  kept.scale = 3;
  kept.board_size = 6;
  kept.difficulty = 2.5f;
  struct Case {
    const char* name;
    void (*began)(Settings&);     // from what was kept: the run's options over it
    void (*ended)(Settings&);     // from how it began: the player's changes in play
    void (*expected)(Settings&);  // from what was kept
  };
  const auto none = [](Settings&) {};
  const std::vector<Case> cases = {
      {"nothing changed", none, none, none},
      {"an option given once is not kept",
       [](Settings& s) {
         s.scale = 1;
         s.full_screen = true;
         s.clear_view = true;
         s.language = Language::kJapanese;
       },
       none, none},
      {"the window made larger", none, [](Settings& s) { s.scale = 5; },
       [](Settings& s) { s.scale = 5; }},
      {"the window made smaller than --scale asked", [](Settings& s) { s.scale = 4; },
       [](Settings& s) { s.scale = 2; }, [](Settings& s) { s.scale = 2; }},
      {"ended in full screen: its size is not the window's", none,
       [](Settings& s) {
         s.scale = 0;
         s.full_screen = true;
       },
       [](Settings& s) { s.full_screen = true; }},
      {"full screen left after --fullscreen", [](Settings& s) { s.full_screen = true; },
       [](Settings& s) { s.full_screen = false; }, none},
      {"F3, F4 and F9", none,
       [](Settings& s) {
         s.clear_view = true;
         s.status_line = false;
         s.language = Language::kJapanese;
       },
       [](Settings& s) {
         s.clear_view = true;
         s.status_line = false;
         s.language = Language::kJapanese;
       }},
      {"another board size and difficulty played", none,
       [](Settings& s) {
         s.board_size = 8;
         s.difficulty = 2.1213204f;
       },
       [](Settings& s) {
         s.board_size = 8;
         s.difficulty = 2.1213204f;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings began = kept, expected = kept;
    c.began(began);
    Settings ended = began;
    c.ended(ended);
    c.expected(expected);
    EXPECT_EQ(KeptAfter(kept, began, ended), expected);
  }
  // Full screen kept and left in play is kept off: the run began in it because it was kept.
  Settings full = kept;
  full.full_screen = true;
  Settings left = full;
  left.full_screen = false;
  EXPECT_EQ(KeptAfter(full, full, left), kept);
}

TEST(SettingsTest, SavingWithoutAFolderOrIntoAFileIsAnError) {
  std::string error;
  EXPECT_FALSE(SaveSettings("", Settings(), &error));
  EXPECT_NE(error.find("no folder"), std::string::npos) << error;
  const fs::path parent = FreshFolder();
  WriteText(parent / "file", "x");
  error.clear();
  EXPECT_FALSE(SaveSettings((parent / "file" / "morbane").string(), Settings(), &error));
  EXPECT_NE(error.find((parent / "file" / "morbane").string()), std::string::npos) << error;
  EXPECT_EQ(LoadSettings("", &error), Settings());
}

#ifdef _WIN32
// The state folder: MORBANE in the user's local application data.
TEST(StateFolderTest, TheStateFolderIsInTheLocalApplicationData) {
  const std::string folder = StateFolder();
  ASSERT_GT(folder.size(), 8u);
  EXPECT_EQ(folder.substr(folder.size() - 8), "\\MORBANE");
}
#else
// The state folder: XDG_STATE_HOME when it is an absolute path, else under HOME.
TEST(StateFolderTest, TheStateFolderIsTheXdgOneOrUnderHome) {
  struct Case {
    const char* state_home;  // nullptr: unset
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/tmp/state", "/home/player", "/tmp/state/morbane"},
      {"/tmp/state/", "/home/player", "/tmp/state/morbane"},
      {nullptr, "/home/player", "/home/player/.local/state/morbane"},
      {"", "/home/player", "/home/player/.local/state/morbane"},
      {"relative/state", "/home/player", "/home/player/.local/state/morbane"},
      {nullptr, "/", "/.local/state/morbane"},
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  for (const Case& c : cases) {
    SetVariable("XDG_STATE_HOME", c.state_home);
    SetVariable("HOME", c.home);
    EXPECT_EQ(StateFolder(), c.expected)
        << (c.state_home ? c.state_home : "(unset)") << ", " << (c.home ? c.home : "(unset)");
  }
}
#endif

}  // namespace
}  // namespace morbane
