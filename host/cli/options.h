// The command line: every option of the program, its usage text, and how it is read.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "flow/texts.h"
#include "host/script/quick_start.h"

namespace morbane {

// How the window starts.
struct WindowOptions {
  int scale = 0;            // the whole scale of the screen in the window; 0: the largest that fits
  bool fullscreen = false;  // start in full screen
  bool integer = false;     // whole scales only, black around, instead of filling the window
  std::optional<StagePreset> stage;  // --stage: the first run starts in play on this stage
  bool today = false;                // --today: ... on the stage of the day
  std::string record;                // --record: the first run is written to this new file
  std::string replay;                // --replay: the first run plays this script first
  bool clear_view = false;           // --clear-view: the clear view is on from the start (F3)
  bool status_line = true;           // the status line under the picture (F4, --no-status-line)
  bool status_line_given = false;    // --status-line or --no-status-line was given
  bool records = true;               // --no-records: nothing is kept of the stages played
};

// What the headless driver runs and where it writes the final screen.
struct HeadlessOptions {
  std::string script;                // the key script; "-" is standard input
  std::string screenshot;            // the final screen as PNG, when not empty; "-": stdout
  std::string text;                  // the final text layer, when not empty; "-": stdout
  std::optional<StagePreset> stage;  // --stage: the run starts in play on this stage
  bool clear_view = false;           // --clear-view: the pictures show the clear view
};

struct Options {
  enum class Mode { kWindow, kHeadless, kHelp, kVersion, kDayStage };
  Mode mode = Mode::kWindow;
  std::string day_stage_date;  // --day-stage DATE: the date whose stage is printed
  WindowOptions window;
  HeadlessOptions headless;
  Language language = Language::kJapanese;  // the game's texts; --language, in either mode
  bool language_given = false;              // --language was given (else the window's is kept)
};

// The outcome of reading a command line: the options, or the one line saying why not (without
// the program's name in front), which ends the program with status 2.
struct ParsedOptions {
  Options options;
  std::string error;
};

// Reads `args`, the arguments after the program's name, the GNU way: an option's value follows
// it ("--scale 2") or its '=' ("--scale=2"); "-h" and "-V" are --help and --version; "--" ends
// the options; an option given again takes its last value. --help and --version win over
// whatever follows them; --headless (or --headless=SCRIPT) must come first, and the driver's
// own options follow it, before or after its script.
ParsedOptions ParseOptions(const std::vector<std::string>& args);
// The headless driver's part alone: `args` are the arguments after --headless.
ParsedOptions ParseHeadlessOptions(const std::vector<std::string>& args);

// The usage text of --help, and the headless driver's line of it.
void PrintUsage(std::FILE* out);
extern const char* const kHeadlessUsage;

// What --version prints.
void PrintVersion(std::FILE* out);

// What --day-stage prints: "DATE N-S-D par P".
void PrintDayStage(const std::string& date, std::FILE* out);

}  // namespace morbane
