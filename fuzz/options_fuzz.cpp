// Fuzzing the whole command line: the arguments are the input split at its NUL bytes (no
// argument can hold one). A refusal is one tame line of bounded length; what is accepted holds
// together: a scale in range, not both a record and a replay, no stage with a replay.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/message_checks.h"
#include "host/cli/options.h"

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
  switch (options.mode) {
    case Options::Mode::kHelp:
    case Options::Mode::kVersion:
      if (!Among(args, options.mode == Options::Mode::kHelp ? "--help" : "--version"))
        Fail(kTarget, "help or version not asked for", input);
      break;
    case Options::Mode::kHeadless: {
      const morbane::HeadlessOptions& headless = options.headless;
      if (args.empty() || args[0] != "--headless") Fail(kTarget, "headless not asked for", input);
      if (!Among(args, headless.script)) Fail(kTarget, "a script not given", input);
      if (!headless.screenshot.empty() && !Among(args, headless.screenshot))
        Fail(kTarget, "a screenshot not given", input);
      if (!headless.text.empty() && !Among(args, headless.text))
        Fail(kTarget, "a text not given", input);
      break;
    }
    case Options::Mode::kWindow: {
      const morbane::WindowOptions& window = options.window;
      if (window.scale < 0 || window.scale > 16) Fail(kTarget, "a scale out of range", input);
      if (!window.record.empty() && !window.replay.empty())
        Fail(kTarget, "a record and a replay", input);
      if (window.stage && !window.replay.empty()) Fail(kTarget, "a stage and a replay", input);
      if (!window.record.empty() && !Among(args, window.record))
        Fail(kTarget, "a record not given", input);
      if (!window.replay.empty() && !Among(args, window.replay))
        Fail(kTarget, "a replay not given", input);
      // --headless anywhere but first is refused, unless it is the name of a record or replay.
      for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] == "--headless" &&
            (i == 0 || (args[i - 1] != "--record" && args[i - 1] != "--replay")))
          Fail(kTarget, "--headless not first, accepted", input);
      break;
    }
  }
  return 0;
}
