// The command line: every option of the program, its usage text, and how it is read.
#include "host/cli/options.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/base/escape.h"
#include "host/comforts/day_stage.h"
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

// One argument of a command line, read the GNU way.
struct Argument {
  std::string text;     // the argument as given
  bool option = false;  // it starts with '-' (and is more than "-") and comes before any "--"
  std::string name;     // an option's long name: "--scale" of "--scale=2", "--help" of "-h"
  std::optional<std::string> attached;  // what follows the '=' of "--name=value"
};

// Walks a command line: "--name=value" gives an option its value as "--name value" does, "-h"
// and "-V" stand for --help and --version, and "--" ends the options, so that every argument
// after it is an operand (a script named "-x.txt", say).
class CommandLine {
 public:
  explicit CommandLine(const std::vector<std::string>& args) : args_(args) {}

  // The next argument, or none at the end; "--" is passed over once it has ended the options.
  std::optional<Argument> Next() {
    while (next_ < args_.size()) {
      Argument arg;
      arg.text = args_[next_++];
      if (!options_ended_ && arg.text == "--") {
        options_ended_ = true;
        continue;
      }
      if (options_ended_ || arg.text.size() < 2 || arg.text[0] != '-') return arg;
      arg.option = true;
      const std::size_t equals =
          arg.text.rfind("--", 0) == 0 ? arg.text.find('=') : std::string::npos;
      arg.name = arg.text.substr(0, equals);
      if (equals != std::string::npos) arg.attached = arg.text.substr(equals + 1);
      if (arg.name == "-h") arg.name = "--help";
      if (arg.name == "-V") arg.name = "--version";
      return arg;
    }
    return std::nullopt;
  }

  // The value of `option`, the option just read: the one after its '=', else the next argument
  // whatever it holds (as getopt takes it, so that "--record --x" records into "--x"); none when
  // the command line ends first.
  std::optional<std::string> Value(const Argument& option) {
    if (option.attached) return option.attached;
    if (next_ == args_.size()) return std::nullopt;
    return args_[next_++];
  }

 private:
  const std::vector<std::string>& args_;
  std::size_t next_ = 0;
  bool options_ended_ = false;
};

// Why `option` is refused: an option that takes no value given one with '='; "" when it is not.
std::string ValueNotTaken(const Argument& option) {
  return option.attached ? option.name + " takes no value" : "";
}

// Reads the CODE of "--language CODE" into *language; the refusal's reason when there is none
// or when it names no language.
std::string ReadLanguage(const std::optional<std::string>& code, Language* language) {
  if (!code) return "--language needs ja or en";
  const std::optional<Language> named = LanguageFromCode(*code);
  if (!named) return "--language takes ja or en, not '" + Escaped(*code) + "'";
  *language = *named;
  return "";
}

// The headless driver's options, read from `line` on; `script` is the one that
// "--headless=SCRIPT" gave, if any. A repeated option takes its last value.
ParsedOptions ReadHeadless(CommandLine& line, std::optional<std::string> script) {
  ParsedOptions parsed;
  parsed.options.mode = Options::Mode::kHeadless;
  HeadlessOptions& headless = parsed.options.headless;
  bool have_script = script.has_value();
  if (script) headless.script = std::move(*script);
  const std::string usage = std::string("; ") + kHeadlessUsage;
  while (const std::optional<Argument> arg = line.Next()) {
    if (!arg->option) {
      if (have_script) return Refuse("more than one script (" + Escaped(arg->text) + ")" + usage);
      headless.script = arg->text;
      have_script = true;
      continue;
    }
    const std::string& name = arg->name;
    if (name == "--help" || name == "--version" || name == "--clear-view") {
      if (const std::string why = ValueNotTaken(*arg); !why.empty()) return Refuse(why + usage);
    }
    if (name == "--help" || name == "--version") {
      parsed.options.mode = name == "--help" ? Options::Mode::kHelp : Options::Mode::kVersion;
      return parsed;
    }
    if (name == "--screenshot" || name == "--text") {
      const std::optional<std::string> file = line.Value(*arg);
      if (!file || file->empty()) return Refuse(name + " needs a file name");
      (name == "--screenshot" ? headless.screenshot : headless.text) = *file;
    } else if (name == "--language") {
      const std::string why = ReadLanguage(line.Value(*arg), &parsed.options.language);
      if (!why.empty()) return Refuse(why + usage);
    } else if (name == "--stage") {
      const std::optional<std::string> stage = line.Value(*arg);
      if (!stage) return Refuse("--stage needs a stage, such as 983-6-3");
      std::string why;
      headless.stage = ParseStagePreset(*stage, &why);
      if (!headless.stage) return Refuse(why);
    } else if (name == "--clear-view") {
      headless.clear_view = true;
    } else {
      return Refuse("unknown option " + Escaped(arg->text) + usage);
    }
  }
  if (!have_script) return Refuse("no script given" + usage);
  // One stream cannot hold both: the text would run into the picture.
  if (headless.screenshot == "-" && headless.text == "-")
    return Refuse("--screenshot - and --text - cannot both write to standard output");
  return parsed;
}

}  // namespace

const char* const kHeadlessUsage =
    "usage: morbane --headless SCRIPT [--screenshot OUT.png] [--text OUT.txt] [--stage N-S-D] "
    "[--clear-view]";

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: morbane [--scale N] [--fullscreen]\n"
      "               [--integer] [--stage N-S-D | --today] [--record FILE | --replay FILE]\n"
      "               [--clear-view] [--status-line | --no-status-line] [--no-records]\n"
      "                               play in a window; N is the whole scale of the screen\n"
      "                               it opens at (1 to 16, 640 x 400 pixels each); the\n"
      "                               screen fills the window, kept sharp, or with --integer\n"
      "                               stays at whole scales; F11 or Alt+Return switches full\n"
      "                               screen, Print Screen or F12 saves a picture, F2 starts\n"
      "                               a new run; --stage starts in play on stage number N,\n"
      "                               board size S, difficulty D (as the stage line shows\n"
      "                               it), --today on the stage of the day (one stage a\n"
      "                               date, the same for everyone); --record writes the\n"
      "                               run to a new FILE as a key script, --replay plays\n"
      "                               one first; --clear-view starts in the clear view\n"
      "                               (large lamps, the picked stone marked, strong text),\n"
      "                               which F3 switches; --no-status-line starts without\n"
      "                               the status line under the screen, which F4\n"
      "                               switches; --no-records keeps nothing of the stages\n"
      "                               played\n"
      "       morbane --headless SCRIPT [--screenshot OUT.png] [--text OUT.txt] [--stage N-S-D]\n"
      "                         [--clear-view]\n"
      "                               play a key script without a window (SCRIPT may be -);\n"
      "                               --clear-view draws its pictures in the clear view:\n"
      "                               large lamps, the picked stone marked, strong text\n"
      "       morbane --day-stage DATE\n"
      "                               prints the stage of the day of DATE (YYYY-MM-DD), as\n"
      "                               N-S-D, and its par\n"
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
  std::fputs(
      "       a value may follow its option (--scale 2) or an equals sign (--scale=2);\n"
      "       given twice, the last one counts; -- ends the options; -h is --help,\n"
      "       -V --version\n"
      "       morbane --help | --version\n",
      out);
}

void PrintVersion(std::FILE* out) {
  std::fprintf(out, "MORBANE %s\n", MORBANE_VERSION);
  std::fputs(
      "Licence: GNU GPL version 2 or later; embeds GNU Unifont glyphs (GPL-2+), copyright "
      "1998-2019 Jungshik Shin, Roman Czyborra, Qianqian Fang, Luis Alejandro Gonzalez Miranda, "
      "Paul Hardy, Andrew Miller, David Corbett and Johnnie Weaver\n",
      out);
}

void PrintDayStage(const std::string& date, std::FILE* out) {
  if (const std::optional<DayStage> day = DayStageOf(date))
    std::fprintf(out, "%s %s par %d\n", day->date.c_str(), DayStageText(*day).c_str(), day->par);
}

ParsedOptions ParseHeadlessOptions(const std::vector<std::string>& args) {
  CommandLine line(args);
  return ReadHeadless(line, std::nullopt);
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  CommandLine line(args);
  if (!args.empty() && (args[0] == "--headless" || args[0].rfind("--headless=", 0) == 0))
    return ReadHeadless(line, line.Next()->attached);
  ParsedOptions parsed;
  WindowOptions& window = parsed.options.window;
  const auto refuse = [](const std::string& why) { return Refuse(why + " (try --help)"); };
  // A repeated option takes its last value, so that a wrapper's options can be overridden.
  while (const std::optional<Argument> arg = line.Next()) {
    if (!arg->option) return refuse("unexpected argument '" + Escaped(arg->text) + "'");
    const std::string& name = arg->name;
    if (name == "--help" || name == "--version" || name == "--fullscreen" || name == "--integer" ||
        name == "--clear-view" || name == "--status-line" || name == "--no-status-line" ||
        name == "--no-records" || name == "--today") {
      if (const std::string why = ValueNotTaken(*arg); !why.empty()) return refuse(why);
    }
    if (name == "--help" || name == "--version") {
      parsed.options.mode = name == "--help" ? Options::Mode::kHelp : Options::Mode::kVersion;
      return parsed;
    }
    if (name == "--scale") {
      const std::optional<std::string> scale = line.Value(*arg);
      if (!scale) return refuse("--scale needs a number");
      window.scale = ParseScale(*scale);
      if (window.scale == 0)
        return refuse("--scale takes a whole number from 1 to " + std::to_string(kLargestScale) +
                      ", not '" + Escaped(*scale) + "'");
    } else if (name == "--fullscreen") {
      window.fullscreen = true;
    } else if (name == "--language") {
      const std::string why = ReadLanguage(line.Value(*arg), &parsed.options.language);
      if (!why.empty()) return refuse(why);
      parsed.options.language_given = true;
    } else if (name == "--integer") {
      window.integer = true;
    } else if (name == "--stage") {
      const std::optional<std::string> stage = line.Value(*arg);
      if (!stage) return refuse("--stage needs a stage, such as 983-6-3");
      std::string why;
      window.stage = ParseStagePreset(*stage, &why);
      if (!window.stage) return Refuse(why);
    } else if (name == "--day-stage") {
      const std::optional<std::string> date = line.Value(*arg);
      if (!date || !IsCalendarDate(*date))
        return refuse("--day-stage needs a date, YYYY-MM-DD, such as 2027-01-03");
      parsed.options.mode = Options::Mode::kDayStage;
      parsed.options.day_stage_date = *date;
    } else if (name == "--today") {
      window.today = true;
    } else if (name == "--record" || name == "--replay") {
      const std::optional<std::string> file = line.Value(*arg);
      if (!file || file->empty()) return refuse(name + " needs a file name");
      (name == "--record" ? window.record : window.replay) = *file;
    } else if (name == "--clear-view") {
      window.clear_view = true;
    } else if (name == "--status-line" || name == "--no-status-line") {
      window.status_line = name == "--status-line";
      window.status_line_given = true;
    } else if (name == "--no-records") {
      window.records = false;
    } else if (name == "--headless") {
      return refuse("--headless must come first");
    } else {
      return refuse("unknown option '" + Escaped(arg->text) + "'");
    }
  }
  if (!window.record.empty() && !window.replay.empty())
    return Refuse("--record and --replay cannot go together (try --help)");
  if (window.stage && !window.replay.empty())
    return Refuse("--stage and --replay cannot go together: the script starts the run");
  if (window.today && !window.replay.empty())
    return Refuse("--today and --replay cannot go together: the script starts the run");
  if (window.today && window.stage)
    return Refuse("--today and --stage cannot go together: each names the first stage");
  return parsed;
}

}  // namespace morbane
