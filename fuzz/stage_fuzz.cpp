// Fuzzing the stage a run starts on: the value of --stage, and of the page's ?stage=, which the
// page hands to the game as the same argument. Any bytes: an accepted stage types answers the
// dialog can take, a refused one says why in one tame line of bounded length.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/line_parser.h"
#include "fuzz/message_checks.h"
#include "host/script/quick_start.h"

namespace {

using morbane::fuzz::CheckMessage;
using morbane::fuzz::Fail;
using morbane::fuzz::LongestMessage;

constexpr const char* kTarget = "stage";

bool IsTyped(std::string_view answer) {
  if (answer.empty() || answer.size() > 80) return false;
  for (const char c : answer)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string why;
  const std::optional<morbane::StagePreset> preset = morbane::ParseStagePreset(text, &why);
  if (!preset) {
    if (why.empty()) Fail(kTarget, "refused without a reason", text);
    if (why.rfind("--stage '", 0) != 0) Fail(kTarget, "the reason does not name --stage", why);
    // The value, and at most one part of it, each shown at most kShownBytes long.
    CheckMessage(kTarget, why, LongestMessage(2, 120));
    return 0;
  }
  if (!IsTyped(preset->number) || !IsTyped(preset->size) || !IsTyped(preset->difficulty))
    Fail(kTarget, "an answer that cannot be typed", text);
  const std::optional<float> board = morbane::ParseAnswer(preset->size);
  const std::optional<float> difficulty = morbane::ParseAnswer(preset->difficulty);
  if (!board || (*board != 4 && *board != 6 && *board != 8)) Fail(kTarget, "a board size", text);
  if (!difficulty || *difficulty < 1 || *difficulty > 5) Fail(kTarget, "a difficulty", text);
  if (!morbane::ParseAnswer(preset->number)) Fail(kTarget, "a stage number", text);
  // The answers stand in the value as written: the difficulty at its end.
  if (!text.ends_with(preset->difficulty) || text.find(preset->size) == std::string::npos ||
      text.find(preset->number) == std::string::npos)
    Fail(kTarget, "answers that are not the value's", text);

  // The keys: the introduction's and the title's spaces, then each answer typed and confirmed.
  const std::vector<std::string> keys = morbane::PresetKeys(*preset);
  if (keys.size() < 2 || keys[0] != " " || keys[1] != " ") Fail(kTarget, "the opening keys", text);
  std::string typed;
  for (std::size_t i = 2; i < keys.size(); ++i) {
    if (keys[i].size() != 1) Fail(kTarget, "a key of more than one byte", text);
    const char c = keys[i][0];
    if (c != '\r' && (c < 0x20 || c > 0x7E)) Fail(kTarget, "a key the game cannot take", text);
    typed += c;
  }
  const std::string expected =
      preset->size + "\rY" + preset->difficulty + "\rY2\r" + preset->number + "\rY";
  if (typed != expected) Fail(kTarget, "keys that are not the answers", typed);
  return 0;
}
