// The words Windows has for its error codes, shared by the platform's Windows sources.
#pragma once

#include <string>

namespace morbane {

// The system's words for error `code` (a GetLastError value), in UTF-8, without the line break
// it ends with; "error CODE" when it has none.
std::string ErrorText(unsigned long code);

}  // namespace morbane
