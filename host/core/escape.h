// Text from outside the program (script lines, file names, arguments) as messages show it.
#pragma once

#include <string>
#include <string_view>

namespace morbane {

// `text` with every control character written out, so that a message repeating it can never
// move the cursor, change colours or otherwise drive the terminal: tab, line feed and carriage
// return as \t, \n and \r, the other ASCII controls and DEL as \xHH, the C1 controls of UTF-8
// (U+0080 to U+009F) as \u00HH, and each byte that is not part of valid UTF-8 as \xHH. All other
// text, backslashes included, is kept as it is.
std::string Escaped(std::string_view text);

// Whether the character `code` is a control character: C0 (below a space), DEL or C1.
bool IsControlCharacter(char32_t code);

}  // namespace morbane
