// Fuzzing the settings file and the locale's language: any text. A refusal is one tame line;
// settings that are read are in range and write back as the very same text. The input split at
// its NUL bytes is also LC_ALL, LC_MESSAGES and LANG.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/message_checks.h"
#include "host/keep/settings.h"

namespace {

using morbane::Language;
using morbane::Settings;
using morbane::fuzz::CheckMessage;
using morbane::fuzz::Fail;

// Uses the same input twice: first as three locale variables, then as the text of a settings file.
// Settings that are accepted are checked for range, written out, read again and written once more,
// and both the values and the two texts must agree.
constexpr const char* kTarget = "settings";

void CheckLocale(std::string_view input) {
  std::vector<std::string_view> parts;
  // Without a further NUL, find gives npos, which min cuts to the input's size; start then lies
  // past the end and the remaining parts are empty. So "ja", NUL, "C" gives "ja", "C" and "".
  // Anything after a third NUL is ignored.
  for (std::size_t start = 0; parts.size() < 3;) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    parts.push_back(start <= input.size() ? input.substr(start, end - start) : "");
    start = end + 1;
  }
  const Language language = morbane::LanguageFromLocale(parts[0], parts[1], parts[2]);
  // The first part that is not empty decides, so an empty one counts as unset.
  const std::string_view locale = !parts[0].empty()   ? parts[0]
                                  : !parts[1].empty() ? parts[1]
                                                      : parts[2];
  if (locale.starts_with("ja") && language != Language::kJapanese)
    Fail(kTarget, "a Japanese locale in English", locale);
  // For an empty locale, C, POSIX or C. with a suffix, either language passes.
  if (!locale.empty() && locale != "C" && locale != "POSIX" && !locale.starts_with("C.") &&
      !locale.starts_with("ja") && language != Language::kEnglish)
    Fail(kTarget, "another locale not in English", locale);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Comes before the parse, so input refused as settings still tests the locale.
  CheckLocale(input);
  std::string reason;
  const std::optional<Settings> settings = morbane::SettingsFromText(input, &reason);
  if (!settings) {
    if (reason.empty()) Fail(kTarget, "a refusal without a reason", input);
    CheckMessage(kTarget, reason, 200);
    return 0;
  }
  if (settings->scale < 0 || settings->scale > 16) Fail(kTarget, "a scale out of range", input);
  if (settings->board_size != 0 && settings->board_size != 4 && settings->board_size != 6 &&
      settings->board_size != 8)
    Fail(kTarget, "a board size of none", input);
  // Written as a negated range so that a NaN, which fails both comparisons, would be caught too. 0
  // is accepted apart from the range 1 to 5.
  if (settings->difficulty != 0 && !(settings->difficulty >= 1 && settings->difficulty <= 5))
    Fail(kTarget, "a difficulty out of range", input);
  const std::string text = morbane::SettingsText(*settings);
  const std::optional<Settings> again = morbane::SettingsFromText(text, &reason);
  if (!again) Fail(kTarget, "its own text is refused", reason);
  if (!(*again == *settings)) Fail(kTarget, "its own text reads back otherwise", input);
  if (morbane::SettingsText(*again) != text) Fail(kTarget, "its text changes", input);
  return 0;
}
