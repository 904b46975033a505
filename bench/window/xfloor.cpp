// The floor that tools/bench-latency measures the window's keys against: a bare Xlib client, a
// 640 x 400 window at a whole scale that changes the pixels of one lamp (the game's cursor lamp
// on square (2, 2) or (3, 2), by turns) for each key and flushes at once: no toolkit, no
// picture of its own, nothing between the key and the pixels but the X server.
//   xfloor [--scale N]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kWidth = 640, kHeight = 400;

// The game's lamp on square (x, y), at `scale`.
void Lamp(Display* display, Window window, GC gc, int x, int y, int scale, unsigned long rgb) {
  XSetForeground(display, gc, rgb);
  XFillRectangle(display, window, gc, (102 + 30 * x) * scale, (142 + 30 * y) * scale, 4 * scale,
                 4 * scale);
}

}  // namespace

int main(int argc, char** argv) {
  int scale = 1;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) scale = std::atoi(argv[++i]);
  if (scale < 1) scale = 1;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                            kWidth * scale, kHeight * scale, 0, 0, 0xFFFFFF);
  XStoreName(display, window, "FLOOR");
  // Found by its process, as the others are.
  const long pid = static_cast<long>(getpid());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  XSelectInput(display, window, KeyPressMask | ExposureMask | StructureNotifyMask);
  XMapWindow(display, window);
  const GC gc = XCreateGC(display, window, 0, nullptr);
  int lamp = 2;
  auto draw = [&] {
    XSetForeground(display, gc, 0x777777);
    XFillRectangle(display, window, gc, 90 * scale, 130 * scale, 240 * scale, 240 * scale);
    Lamp(display, window, gc, lamp, 2, scale, 0xFF0000);
  };
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose && event.xexpose.count == 0) draw();
    if (event.type == KeyPress) {
      Lamp(display, window, gc, lamp, 2, scale, 0x777777);
      lamp = lamp == 2 ? 3 : 2;
      Lamp(display, window, gc, lamp, 2, scale, 0xFF0000);
    }
    XFlush(display);
  }
}
