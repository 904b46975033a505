// What the X server sees of a window, for tools/bench-window and tools/bench-latency.
//   xprobe first NAME X Y
//     waits for a window called NAME and prints, in microseconds of the real-time clock, when
//     its pixel (X, Y) first shows anything but black
//   xprobe keys NAME COUNT X Y W H KEY1 KEY2
//     focuses the window and COUNT times, at irregular intervals, sends KEY1 and KEY2 by turns
//     through XTest, synchronised with the server, then reads the rectangle (X, Y, W, H) of the
//     window back from the server until it changes; prints each latency in microseconds, from
//     the server's receipt of the key to the changed pixels (or "lost" after a second)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

long long NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Whether a window's title is `name`, or `name` and what the program tells after " - " (the game
// names the stage and the rolls there in play).
bool TitleIs(const char* title, const char* name) {
  const std::size_t n = std::strlen(name);
  return std::strncmp(title, name, n) == 0 &&
         (title[n] == '\0' || std::strncmp(title + n, " - ", 3) == 0);
}

Window FindWindow(Display* display, Window root, const char* name) {
  Window parent, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* title = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(display, children[i], &title) != 0 && title != nullptr) {
      if (TitleIs(title, name) && XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable)
        found = children[i];
      XFree(title);
    }
    if (found == 0) found = FindWindow(display, children[i], name);
  }
  if (children != nullptr) XFree(children);
  return found;
}

Window WaitForWindow(Display* display, const char* name) {
  for (int i = 0; i < 20000; ++i) {
    if (Window w = FindWindow(display, DefaultRootWindow(display), name)) return w;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return 0;
}

// The rectangle's pixels, or empty while the window cannot be read.
std::vector<unsigned long> Read(Display* display, Window window, int x, int y, int w, int h) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(display, window, x, y, w, h, AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  pixels.reserve(static_cast<std::size_t>(w) * h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) pixels.push_back(XGetPixel(image, i, j));
  XDestroyImage(image);
  return pixels;
}

int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "xprobe: no display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);  // a window that is not yet mapped cannot be read
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "first" && argc == 5) {
    const Window window = WaitForWindow(display, argv[2]);
    if (window == 0) return 1;
    const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
    const long long since = NowUs();
    for (;;) {
      const std::vector<unsigned long> pixel = Read(display, window, x, y, 1, 1);
      if (!pixel.empty() && (pixel[0] & 0xFFFFFF) != 0) break;
      if (NowUs() - since > 20000000) return 1;  // (a point off the screen cannot be read)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::printf("%lld\n", NowUs());
    return 0;
  }
  if (mode == "keys" && argc == 10) {
    const Window window = WaitForWindow(display, argv[2]);
    if (window == 0) return 1;
    const int count = std::atoi(argv[3]);
    const int x = std::atoi(argv[4]), y = std::atoi(argv[5]);
    const int w = std::atoi(argv[6]), h = std::atoi(argv[7]);
    const KeyCode keys[2] = {XKeysymToKeycode(display, XStringToKeysym(argv[8])),
                             XKeysymToKeycode(display, XStringToKeysym(argv[9]))};
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    std::mt19937 random(17);
    std::uniform_int_distribution<int> pause_ms(10, 100);
    for (int n = 0; n < count; ++n) {
      std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
      const std::vector<unsigned long> before = Read(display, window, x, y, w, h);
      XTestFakeKeyEvent(display, keys[n % 2], True, CurrentTime);
      XTestFakeKeyEvent(display, keys[n % 2], False, CurrentTime);
      XSync(display, False);
      const long long sent = NowUs();
      bool seen = false;
      while (NowUs() - sent < 1000000) {
        if (Read(display, window, x, y, w, h) != before) {
          seen = true;
          break;
        }
      }
      if (seen)
        std::printf("%lld\n", NowUs() - sent);
      else
        std::printf("lost\n");
      std::fflush(stdout);
    }
    return 0;
  }
  std::fprintf(stderr, "usage: xprobe first NAME X Y | xprobe keys NAME COUNT X Y W H KEY1 KEY2\n");
  return 2;
}
