// The entry point of the web page: the game on the page's canvas, in the language the page's
// address asks for and on the stage it gives (page.js hands ?lang=en and ?stage=N-S-D over as
// the arguments --language en and --stage N-S-D).
#include <emscripten.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "flow/start.h"
#include "flow/texts.h"
#include "host/core/quick_start.h"
#include "host/web/web_backend.h"

// clang-format off
EM_JS(void, morbane_page_refused, (const char* why), {
  Module.morbanePage.refused(UTF8ToString(why));
});
// clang-format on

int main(int argc, char** argv) {
  std::optional<morbane::StagePreset> stage;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--language") {
      if (const auto language = morbane::LanguageFromCode(argv[i + 1]))
        morbane::SetLanguage(*language);
    } else if (option == "--stage") {
      std::string why;
      stage = morbane::ParseStagePreset(argv[i + 1], &why);
      if (!stage) {
        // Refused before anything starts, as on the command line.
        std::fprintf(stderr, "morbane: %s\n", why.c_str());
        morbane_page_refused(why.c_str());
        return 2;
      }
    }
  }
  return morbane::RunInPage(morbane::RunGame, stage);
}
