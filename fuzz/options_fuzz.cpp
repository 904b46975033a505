// Fuzzing the whole command line: the arguments are the input split at its NUL bytes (no
// argument can hold one). A refusal is one tame line of bounded length; what is accepted holds
// together: a scale in range, not both a record and a replay, no stage with a replay, not both
// outputs on standard output, each value one that was given ("--name value" or "--name=value");
// and an option given once more, either way, takes the new value and changes nothing else.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/message_checks.h"
#include "host/cli/options.h"
#include "host/comforts/day_stage.h"

namespace {

using morbane::Options;
using morbane::fuzz::CheckMessage;
using morbane::fuzz::Fail;
using morbane::fuzz::LongestMessage;

constexpr const char* kTarget = "options";

bool Among(const std::vector<std::string>& args, const std::string& value) {
  for (const std::string& arg : args)
    if (arg == value) return true;
  return false;
}

// Whether `value` was given to `option`, after it or after its '='.
bool Given(const std::vector<std::string>& args, const std::string& option,
           const std::string& value) {
  for (std::size_t i = 0; i < args.size(); ++i)
    if ((args[i] == option && i + 1 < args.size() && args[i + 1] == value) ||
        args[i] == option + "=" + value)
      return true;
  return false;
}

std::string StageText(const std::optional<morbane::StagePreset>& stage) {
  return stage ? stage->number + "-" + stage->size + "-" + stage->difficulty : "";
}

// Everything that was read, in one text to compare.
std::string Read(const morbane::ParsedOptions& parsed) {
  const Options& o = parsed.options;
  const morbane::WindowOptions& w = o.window;
  const morbane::HeadlessOptions& h = o.headless;
  return parsed.error + "|" + std::to_string(static_cast<int>(o.mode)) + "|" +
         std::to_string(static_cast<int>(o.language)) + "|" + std::to_string(w.scale) +
         (w.fullscreen ? "f" : "") + (w.integer ? "i" : "") + (w.clear_view ? "c" : "") + "|" +
         StageText(w.stage) + "|" + w.record + "|" + w.replay + "|" + h.script + "|" +
         h.screenshot + "|" + h.text + "|" + StageText(h.stage) + (h.clear_view ? "c" : "");
}

// `args` with `more` after them, read.
morbane::ParsedOptions ReadWith(std::vector<std::string> args,
                                const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return morbane::ParseOptions(args);
}

// Gives `option` once more, as "--name value" and as "--name=value": both read the same, with
// `check` true of what they read, and all else as before (`expected` with the new value).
template <typename Check>
void GivenAgain(const std::vector<std::string>& args, const std::string& option,
                const std::string& value, const morbane::ParsedOptions& expected, Check check,
                std::string_view input) {
  const morbane::ParsedOptions spaced = ReadWith(args, {option, value});
  const morbane::ParsedOptions joined = ReadWith(args, {option + "=" + value});
  if (Read(spaced) != Read(joined)) Fail(kTarget, "--name value and --name=value differ", input);
  if (!spaced.error.empty()) Fail(kTarget, "an option given again, refused", spaced.error);
  if (!check(spaced.options)) Fail(kTarget, "an option given again, not taken", input);
  if (Read(spaced) != Read(expected)) Fail(kTarget, "an option given again changed more", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    args.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  if (input.empty()) args.clear();

  const morbane::ParsedOptions parsed = morbane::ParseOptions(args);
  const morbane::ParsedOptions again = morbane::ParseOptions(args);
  if (parsed.error != again.error) Fail(kTarget, "two readings differ", parsed.error);
  if (!parsed.error.empty()) {
    // At most two pieces of outside text (a stage and a part of it), the words and the usage.
    CheckMessage(kTarget, parsed.error,
                 LongestMessage(2, 150 + std::string_view(morbane::kHeadlessUsage).size()));
    return 0;
  }
  const Options& options = parsed.options;
  // Where nothing ends the options, one more option is read as one.
  const bool open_ended = !Among(args, "--");
  switch (options.mode) {
    case Options::Mode::kHelp:
    case Options::Mode::kVersion: {
      const bool help = options.mode == Options::Mode::kHelp;
      if (!Among(args, help ? "--help" : "--version") && !Among(args, help ? "-h" : "-V"))
        Fail(kTarget, "help or version not asked for", input);
      break;
    }
    case Options::Mode::kDayStage:
      // The date printed is the one given, a day of the calendar.
      if (!Given(args, "--day-stage", options.day_stage_date) ||
          !morbane::IsCalendarDate(options.day_stage_date))
        Fail(kTarget, "a day stage's date not given", input);
      break;
    case Options::Mode::kHeadless: {
      const morbane::HeadlessOptions& headless = options.headless;
      if (args.empty() || (args[0] != "--headless" && args[0].rfind("--headless=", 0) != 0))
        Fail(kTarget, "headless not asked for", input);
      if (!Among(args, headless.script) && args[0] != "--headless=" + headless.script)
        Fail(kTarget, "a script not given", input);
      if (!headless.screenshot.empty() && !Given(args, "--screenshot", headless.screenshot))
        Fail(kTarget, "a screenshot not given", input);
      if (!headless.text.empty() && !Given(args, "--text", headless.text))
        Fail(kTarget, "a text not given", input);
      if (headless.screenshot == "-" && headless.text == "-")
        Fail(kTarget, "both outputs on standard output", input);
      if (open_ended) {
        morbane::ParsedOptions expected = parsed;
        expected.options.headless.text = "t.txt";
        GivenAgain(
            args, "--text", "t.txt", expected,
            [](const Options& o) { return o.headless.text == "t.txt"; }, input);
        expected = parsed;
        expected.options.headless.stage = morbane::StagePreset{"983", "6", "3"};
        GivenAgain(
            args, "--stage", "983-6-3", expected,
            [](const Options& o) { return StageText(o.headless.stage) == "983-6-3"; }, input);
      }
      break;
    }
    case Options::Mode::kWindow: {
      const morbane::WindowOptions& window = options.window;
      if (window.scale < 0 || window.scale > 16) Fail(kTarget, "a scale out of range", input);
      if (!window.record.empty() && !window.replay.empty())
        Fail(kTarget, "a record and a replay", input);
      if (window.stage && !window.replay.empty()) Fail(kTarget, "a stage and a replay", input);
      if (!window.record.empty() && !Given(args, "--record", window.record))
        Fail(kTarget, "a record not given", input);
      if (!window.replay.empty() && !Given(args, "--replay", window.replay))
        Fail(kTarget, "a replay not given", input);
      // --headless anywhere but first is refused, unless it is the name of a record or replay.
      for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] == "--headless" &&
            (i == 0 || (args[i - 1] != "--record" && args[i - 1] != "--replay")))
          Fail(kTarget, "--headless not first, accepted", input);
      if (open_ended) {
        morbane::ParsedOptions expected = parsed;
        expected.options.window.scale = 7;
        GivenAgain(
            args, "--scale", "7", expected, [](const Options& o) { return o.window.scale == 7; },
            input);
        expected = parsed;
        expected.options.language = morbane::Language::kEnglish;
        GivenAgain(
            args, "--language", "en", expected,
            [](const Options& o) { return o.language == morbane::Language::kEnglish; }, input);
      }
      break;
    }
  }
  return 0;
}
