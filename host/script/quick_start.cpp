// The quick start: the stage's answers parsed and checked, and typed for the player.
#include "host/script/quick_start.h"

#include "console/line_parser.h"
#include "host/base/escape.h"

namespace morbane {
namespace {

// The stage line's separator, the half-width prolonged-sound mark, as UTF-8.
constexpr std::string_view kMark = "\xEF\xBD\xB0";

// Where the dialog's answers are typed: after the prompt and "? ", up to the end of the row.
constexpr int kTextColumns = 80;
constexpr int RoomAfter(int column, std::string_view prompt) {
  return kTextColumns - (column + static_cast<int>(prompt.size()) + 2) + 1;
}
constexpr int kSizeRoom = RoomAfter(37, "(4or6or8)");
constexpr int kDifficultyRoom = RoomAfter(35, "(1-2-3-4-5)");
constexpr int kNumberRoom = RoomAfter(35, "   (1-32767)");

// The last separator of `text` before `end`: its position and length, or npos.
std::pair<std::size_t, std::size_t> LastSeparator(std::string_view text, std::size_t end) {
  const std::string_view head = text.substr(0, end);
  const std::size_t dash = head.rfind('-');
  const std::size_t mark = head.rfind(kMark);
  if (mark != std::string_view::npos && (dash == std::string_view::npos || mark > dash))
    return {mark, kMark.size()};
  return {dash, 1};
}

// The answer as the dialog's number input reads it, when it is typed as written.
std::optional<float> Typed(std::string_view answer, int room) {
  if (answer.empty() || static_cast<int>(answer.size()) > room) return std::nullopt;
  for (const char c : answer)
    if (c < 0x20 || c > 0x7E) return std::nullopt;
  return ParseAnswer(answer);
}

std::string Quoted(std::string_view text) {
  return "'" + Escaped(text) + "'";
}

}  // namespace

std::optional<StagePreset> ParseStagePreset(std::string_view text, std::string* error) {
  auto refuse = [&](const std::string& why) -> std::optional<StagePreset> {
    if (error != nullptr) *error = "--stage " + Quoted(text) + ": " + why;
    return std::nullopt;
  };
  const auto [last, last_size] = LastSeparator(text, text.size());
  const auto [middle, middle_size] =
      last == std::string_view::npos ? std::pair{last, last_size} : LastSeparator(text, last);
  if (middle == std::string_view::npos)
    return refuse("give the stage as NUMBER-SIZE-DIFFICULTY, such as 983-6-3");
  StagePreset preset;
  std::string_view number = text.substr(0, middle);
  while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
  if (!number.empty() && number.front() == '%') number.remove_prefix(1);
  preset.number = number;
  preset.size = text.substr(middle + middle_size, last - middle - middle_size);
  preset.difficulty = text.substr(last + last_size);

  const std::optional<float> size = Typed(preset.size, kSizeRoom);
  if (!size || (*size != 4 && *size != 6 && *size != 8))
    return refuse("the board size must be 4, 6 or 8, not " + Quoted(preset.size));
  const std::optional<float> difficulty = Typed(preset.difficulty, kDifficultyRoom);
  if (!difficulty || *difficulty < 1 || *difficulty > 5)
    return refuse("the difficulty must be a number from 1 to 5, not " + Quoted(preset.difficulty));
  if (!Typed(preset.number, kNumberRoom))
    return refuse("the stage number must be a number, not " + Quoted(preset.number));
  return preset;
}

std::vector<std::string> PresetKeys(const StagePreset& preset) {
  std::vector<std::string> keys = {" ", " "};  // the introduction and the title
  auto answer = [&keys](const std::string& text) {
    for (const char c : text) keys.push_back(std::string(1, c));
    keys.push_back("\r");
  };
  answer(preset.size);
  keys.push_back("Y");
  answer(preset.difficulty);
  keys.push_back("Y");
  answer("2");  // an appointed stage
  answer(preset.number);
  keys.push_back("Y");
  return keys;
}

bool QuickStartSource::Read(bool /*wait*/, SourceRead& read) {
  if (Done()) return false;
  read.inputs.push_back({HandedInput::Kind::kKey, keys_[next_++], {}});
  return true;
}

QuickStartBackend::QuickStartBackend(Backend& inner, const StagePreset& preset)
    : inner_(inner), keys_(preset) {}

void QuickStartBackend::GatherInput(InputSink& sink, bool wait) {
  SourceRead read;
  if (!keys_.Read(wait, read)) return inner_.GatherInput(sink, wait);
  for (HandedInput& input : read.inputs) sink.PushKey(std::move(input.key));
}

void QuickStartBackend::SpendTime(double ms, InputSink& sink) {
  if (Done()) inner_.SpendTime(ms, sink);
}

void QuickStartBackend::SpendIdleTime(double ms, InputSink& sink) {
  if (Done()) inner_.SpendIdleTime(ms, sink);
}

}  // namespace morbane
