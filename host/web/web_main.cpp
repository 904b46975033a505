// The entry point of the web page: the game on the page's canvas.
#include "flow/start.h"
#include "host/web/web_backend.h"

int main() {
  return morbane::RunInPage(morbane::RunGame);
}
