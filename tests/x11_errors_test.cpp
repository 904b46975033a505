// The window's Xlib error handler: SDL's late wake-up is passed over, every other error goes on
// to the handler that was there before.
#include "host/sdl/x11_errors.h"

#include <gtest/gtest.h>

#ifdef MORBANE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace morbane {
namespace {

int errors_passed_on = 0;

int CountError(Display* /*display*/, XErrorEvent* /*error*/) {
  ++errors_passed_on;
  return 0;
}

TEST(X11ErrorsTest, OnlyTheLateWakeUpIsPassedOver) {
  struct Case {
    unsigned char error_code;
    unsigned char request_code;
    bool passed_over;
  };
  const Case cases[] = {
      {BadWindow, X_SendEvent, true},       {BadWindow, X_MapWindow, false},
      {BadWindow, X_DestroyWindow, false},  {BadValue, X_SendEvent, false},
      {BadAccess, X_ChangeProperty, false}, {BadMatch, X_PutImage, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsLateWakeUp(c.error_code, c.request_code), c.passed_over)
        << int(c.error_code) << " on request " << int(c.request_code);

  // The handler that was there before (SDL's, in the program) hears of every other error.
  const XErrorHandler xlib = XSetErrorHandler(CountError);
  PassOverLateWakeUps();
  PassOverLateWakeUps();  // once only: a second call must not make the handler its own "before"
  const XErrorHandler installed = XSetErrorHandler(xlib);
  ASSERT_NE(installed, nullptr);
  ASSERT_NE(installed, &CountError);
  for (const Case& c : cases) {
    XErrorEvent error{};
    error.type = 0;
    error.error_code = c.error_code;
    error.request_code = c.request_code;
    const int before = errors_passed_on;
    installed(nullptr, &error);
    EXPECT_EQ(errors_passed_on - before, c.passed_over ? 0 : 1)
        << int(c.error_code) << " on request " << int(c.request_code);
  }
}

}  // namespace
}  // namespace morbane
#endif
