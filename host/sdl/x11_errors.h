// The X errors that SDL's wake-up of its own event wait can leave behind, kept from ending the
// program.
#pragma once

namespace morbane {

// Whether an X error is the one that SDL's wake-up of its event wait causes when it reaches the
// display after the window is gone: SDL sends the wake-up to its own window through a second
// connection, the display refuses it (BadWindow on SendEvent), and Xlib's default handler would
// end the whole program with status 1 for it.
bool IsLateWakeUp(int error_code, int request_code);

// Installs, once, the process's Xlib error handler: it passes over the late wake-up and hands
// every other error to the handler that was there before (Xlib's own). Call it before SDL starts
// its video: SDL puts a handler of its own in front while it runs, and goes back to this one
// before it closes its connections, which is when the late wake-up's error arrives. Does nothing
// where the window has no X display.
void PassOverLateWakeUps();

}  // namespace morbane
