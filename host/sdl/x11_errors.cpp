// The X errors that SDL's wake-up of its own event wait can leave behind, kept from ending the
// program.
#include "host/sdl/x11_errors.h"

#ifdef MORBANE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace morbane {

#ifdef MORBANE_X11

bool IsLateWakeUp(int error_code, int request_code) {
  return error_code == BadWindow && request_code == X_SendEvent;
}

namespace {

XErrorHandler before = nullptr;

int Handle(Display* display, XErrorEvent* error) {
  if (IsLateWakeUp(error->error_code, error->request_code)) return 0;
  return before != nullptr ? before(display, error) : 0;
}

}  // namespace

void PassOverLateWakeUps() {
  static const bool installed = [] {
    before = XSetErrorHandler(Handle);
    return true;
  }();
  (void)installed;
}

#else

bool IsLateWakeUp(int /*error_code*/, int /*request_code*/) {
  return false;
}
void PassOverLateWakeUps() {}

#endif

}  // namespace morbane
