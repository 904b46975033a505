// The entry point of the web page: the game on the page's canvas, in the language the page's
// address asks for (page.js hands ?lang=en over as the arguments --language en).
#include <string_view>

#include "flow/start.h"
#include "flow/texts.h"
#include "host/web/web_backend.h"

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) != "--language") continue;
    if (const auto language = morbane::LanguageFromCode(argv[i + 1]))
      morbane::SetLanguage(*language);
  }
  return morbane::RunInPage(morbane::RunGame);
}
