// The entry point of the web page: the game on the page's canvas.
#include "host/web/web_backend.h"
#include "flow/start.h"

int main() {
  return morbane::RunInPage(morbane::RunGame);
}
