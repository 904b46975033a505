// The final screen's text.
#include "host/base/final_text.h"

#include <string>

namespace morbane {

// Newlines and spaces are stripped from the end first, so a blank screen becomes empty and writes
// nothing, not even a newline.
void WriteFinalText(const ScreenModel& screen, std::FILE* out) {
  std::string text = screen.TextAsUtf8();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.empty()) return;
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

}  // namespace morbane
