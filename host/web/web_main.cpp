// The entry point of the web page: the game on the page's canvas, in the language the page's
// address asks for and on the stage it gives (page.js hands ?lang=en, ?stage=N-S-D, ?view=clear
// and ?records=off over as the arguments --language en, --stage N-S-D, --clear-view and
// --no-records).
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "flow/start.h"
#include "flow/texts.h"
#include "host/script/quick_start.h"
#include "host/web/web_backend.h"

// clang-format off
EM_JS(void, morbane_page_refused, (const char* why), {
  Module.morbanePage.refused(UTF8ToString(why));
});
// clang-format on

int main(int argc, char** argv) {
  morbane::PageStart start;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--clear-view") {
      start.clear_view = true;
    } else if (option == "--no-records") {
      start.records = false;
    } else if (i + 1 == argc) {
      break;
    } else if (option == "--language") {
      if (const auto language = morbane::LanguageFromCode(argv[i + 1]))
        morbane::SetLanguage(*language);
    } else if (option == "--ladder-level") {
      // Only N's own address gives it; anything else is a stage off the ladder.
      const int level = std::atoi(argv[i + 1]);
      if (level >= 1) start.ladder_level = level;
    } else if (option == "--stage") {
      std::string why;
      start.stage = morbane::ParseStagePreset(argv[i + 1], &why);
      if (!start.stage) {
        // Refused before anything starts, as on the command line.
        std::fprintf(stderr, "morbane: %s\n", why.c_str());
        morbane_page_refused(why.c_str());
        return 2;
      }
    }
  }
  return morbane::RunInPage(morbane::RunGame, start);
}
