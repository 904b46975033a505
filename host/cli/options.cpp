// The command line: every option of the program, its usage text, and how it is read.
#include "host/cli/options.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "host/base/escape.h"
#include "host/driver/keys.h"

#ifndef MORBANE_VERSION
#define MORBANE_VERSION "unknown"
#endif

namespace morbane {
namespace {

// The largest whole scale --scale takes: 10240 x 6400 pixels, beyond any display of today.
constexpr int kLargestScale = 16;

ParsedOptions Refuse(std::string why) {
  ParsedOptions parsed;
  parsed.error = std::move(why);
  return parsed;
}

// A whole number from 1 to kLargestScale written in plain digits, or 0.
int ParseScale(std::string_view text) {
  if (text.empty() || text.size() > 2) return 0;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value <= kLargestScale ? value : 0;
}

// Reads the CODE of "--language CODE" at args[*i], moving *i past it; the refusal's reason
// when there is none, when it names no language or when the option was given before.
std::string ReadLanguage(const std::vector<std::string>& args, std::size_t* i, bool* given,
                         Language* language) {
  if (*given) return "--language is given twice";
  *given = true;
  if (*i + 1 == args.size()) return "--language needs ja or en";
  const std::optional<Language> named = LanguageFromCode(args[++*i]);
  if (!named) return "--language takes ja or en, not '" + Escaped(args[*i]) + "'";
  *language = *named;
  return "";
}

}  // namespace

const char* const kHeadlessUsage =
    "usage: morbane --headless SCRIPT [--screenshot OUT.png] [--text OUT.txt] [--stage N-S-D] "
    "[--clear-view]";

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: morbane [--scale N] [--fullscreen]\n"
      "               [--integer] [--stage N-S-D] [--record FILE | --replay FILE]\n"
      "               [--clear-view]\n"
      "                               play in a window; N is the whole scale of the screen\n"
      "                               it opens at (1 to 16, 640 x 400 pixels each); the\n"
      "                               screen fills the window, kept sharp, or with --integer\n"
      "                               stays at whole scales; F11 or Alt+Return switches full\n"
      "                               screen, Print Screen or F12 saves a picture, F2 starts\n"
      "                               a new run; --stage starts in play on stage number N,\n"
      "                               board size S, difficulty D (as the stage line shows\n"
      "                               it); --record writes the run to a new FILE as a key\n"
      "                               script, --replay plays one first; --clear-view\n"
      "                               starts in the clear view (large lamps, the picked\n"
      "                               stone marked, strong text), which F3 switches\n"
      "       morbane --headless SCRIPT [--screenshot OUT.png] [--text OUT.txt] [--stage N-S-D]\n"
      "                         [--clear-view]\n"
      "                               play a key script without a window (SCRIPT may be -);\n"
      "                               --clear-view draws its pictures in the clear view:\n"
      "                               large lamps, the picked stone marked, strong text\n"
      "       morbane ... --language ja|en\n"
      "                               with either of them: the game's texts in its own\n"
      "                               Japanese (the default) or in English\n",
      out);
  // The keys, from the key table's list, so that a new key is told of here too.
  std::fputs("       keys (those of the window alone marked *):\n", out);
  for (const DocumentedKey& key : DocumentedKeys()) {
    const std::string name =
        std::string(key.name.substr(0, key.name.find('|'))) + (key.in_page ? "" : " *");
    std::fprintf(out, "         %-22s%.*s\n", name.c_str(), static_cast<int>(key.what.size()),
                 key.what.data());
  }
  std::fputs("       morbane --help | --version\n", out);
}

void PrintVersion(std::FILE* out) {
  std::fprintf(out, "MORBANE %s\n", MORBANE_VERSION);
  std::fputs(
      "Licence: GNU GPL version 2 or later; embeds GNU Unifont glyphs (GPL-2+), copyright "
      "1998-2019 Jungshik Shin, Roman Czyborra, Qianqian Fang, Luis Alejandro Gonzalez Miranda, "
      "Paul Hardy, Andrew Miller, David Corbett and Johnnie Weaver\n",
      out);
}

ParsedOptions ParseHeadlessOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  parsed.options.mode = Options::Mode::kHeadless;
  HeadlessOptions& headless = parsed.options.headless;
  bool have_script = false;
  bool have_language = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--screenshot" || arg == "--text") {
      if (i + 1 == args.size()) return Refuse(arg + " needs a file name");
      (arg == "--screenshot" ? headless.screenshot : headless.text) = args[++i];
    } else if (arg == "--language") {
      const std::string why = ReadLanguage(args, &i, &have_language, &parsed.options.language);
      if (!why.empty()) return Refuse(why + "; " + kHeadlessUsage);
    } else if (arg == "--stage") {
      if (headless.stage) return Refuse("--stage is given twice");
      if (i + 1 == args.size()) return Refuse("--stage needs a stage, such as 983-6-3");
      std::string why;
      headless.stage = ParseStagePreset(args[++i], &why);
      if (!headless.stage) return Refuse(why);
    } else if (arg == "--clear-view") {
      if (headless.clear_view) return Refuse("--clear-view is given twice");
      headless.clear_view = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Refuse("unknown option " + Escaped(arg) + "; " + kHeadlessUsage);
    } else if (have_script) {
      return Refuse("more than one script (" + Escaped(arg) + "); " + kHeadlessUsage);
    } else {
      headless.script = arg;
      have_script = true;
    }
  }
  if (!have_script) return Refuse(std::string("no script given; ") + kHeadlessUsage);
  return parsed;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "--headless")
    return ParseHeadlessOptions(std::vector<std::string>(args.begin() + 1, args.end()));
  ParsedOptions parsed;
  WindowOptions& window = parsed.options.window;
  bool have_language = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "--version") {
      parsed.options.mode = arg == "--help" ? Options::Mode::kHelp : Options::Mode::kVersion;
      return parsed;
    }
    const auto refuse = [](const std::string& why) { return Refuse(why + " (try --help)"); };
    if (arg == "--scale") {
      if (window.scale != 0) return refuse("--scale is given twice");
      if (i + 1 == args.size()) return refuse("--scale needs a number");
      window.scale = ParseScale(args[++i]);
      if (window.scale == 0)
        return refuse("--scale takes a whole number from 1 to " + std::to_string(kLargestScale) +
                      ", not '" + Escaped(args[i]) + "'");
    } else if (arg == "--fullscreen") {
      if (window.fullscreen) return refuse("--fullscreen is given twice");
      window.fullscreen = true;
    } else if (arg == "--language") {
      const std::string why = ReadLanguage(args, &i, &have_language, &parsed.options.language);
      if (!why.empty()) return refuse(why);
    } else if (arg == "--integer") {
      if (window.integer) return refuse("--integer is given twice");
      window.integer = true;
    } else if (arg == "--stage") {
      if (window.stage) return refuse("--stage is given twice");
      if (i + 1 == args.size()) return refuse("--stage needs a stage, such as 983-6-3");
      std::string why;
      window.stage = ParseStagePreset(args[++i], &why);
      if (!window.stage) return Refuse(why);
    } else if (arg == "--record" || arg == "--replay") {
      std::string& file = arg == "--record" ? window.record : window.replay;
      if (!file.empty()) return refuse(arg + " is given twice");
      if (i + 1 == args.size() || args[i + 1].empty()) return refuse(arg + " needs a file name");
      file = args[++i];
    } else if (arg == "--clear-view") {
      if (window.clear_view) return refuse("--clear-view is given twice");
      window.clear_view = true;
    } else if (arg == "--headless") {
      return refuse("--headless must come first");
    } else {
      return refuse("unknown option '" + Escaped(arg) + "'");
    }
  }
  if (!window.record.empty() && !window.replay.empty())
    return Refuse("--record and --replay cannot go together (try --help)");
  if (window.stage && !window.replay.empty())
    return Refuse("--stage and --replay cannot go together: the script starts the run");
  return parsed;
}

}  // namespace morbane
