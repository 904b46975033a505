// Text from outside the program (arguments, file names, script lines, query values) as messages
// show it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morbane {

// How much of one piece of outside text a message shows: a file name of any usual depth, a
// script line or an argument whole; a longer one is cut short there.
inline constexpr std::size_t kShownBytes = 200;

// What a message shows at the end of outside text that was cut short.
inline constexpr std::string_view kCutMark = "...";

// `text` as a message shows it: on one line, with every control character written out, so that
// a message repeating it can never move the cursor, change colours, set a title or otherwise
// drive the terminal: tab, line feed and carriage return as \t, \n and \r, the other ASCII
// controls and DEL as \xHH, the C1 controls of UTF-8 (U+0080 to U+009F) as \u00HH, the
// controls of the writing direction (IsBidiControl) as \uHHHH, and each byte that is not part of
// valid UTF-8 as \xHH. All other text, backslashes included, is kept as it is. A text longer
// than `longest` bytes is cut at the last whole character that fits and ends in kCutMark. Every
// message of the host that repeats outside text shows it through this.
std::string Escaped(std::string_view text, std::size_t longest = kShownBytes);

// Whether the character `code` is a control character: C0 (below a space), DEL or C1.
bool IsControlCharacter(char32_t code);

// Whether the character `code` sets the direction of the text around it (the embeddings,
// overrides and isolates U+202A to U+202E and U+2066 to U+2069, the marks U+200E, U+200F and
// U+061C): shown as it is, a message's own words and the text repeated in it would read in
// another order than they are written.
bool IsBidiControl(char32_t code);

}  // namespace morbane
