// What the X server sees of a window, for tools/bench-window and tools/bench-latency.
// WINDOW is the window's title (or the title and what follows " - "), or pid:N, the window of
// process N (_NET_WM_PID), whatever its title.
//   xprobe first WINDOW X Y
//     waits for a window called NAME and prints, in microseconds of the real-time clock, when
//     its pixel (X, Y) first shows anything but black
//   xprobe keys WINDOW COUNT X Y W H KEY1 KEY2
//     focuses the window and COUNT times, at irregular intervals, sends KEY1 and KEY2 by turns
//     through XTest, synchronised with the server, then reads the rectangle (X, Y, W, H) of the
//     window back from the server until it changes; prints each latency in microseconds, from
//     the server's receipt of the key to the changed pixels, and that receipt (microseconds of
//     the real-time clock, to match with the game's frame trace), or "lost" after a second
//   xprobe change WINDOW X Y W H
//     waits until the rectangle (X, Y, W, H) of the window differs from what it shows now (a
//     flash has begun), ten seconds at most; prints when, in microseconds of the real-time clock
//   xprobe hints WINDOW COUNT X Y W H
//     COUNT times: sends ? (a hint) and, 0.3 to 0.6 s after the hint's second has ended, Right,
//     each timed as a key of `keys` on the rectangle; every other hint and its key are sent just
//     after the game's clock line changes (0 to 10 ms after a half second of the time of day).
//     Prints "hint US PHASE" and "after US PHASE", PHASE "clock" or "any"
#include <X11/Xatom.h>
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

// The process that made `window`, or -1.
long PidOf(Display* display, Window window) {
  // Made if no client has made it yet: the program may not have set it by now.
  static const Atom property = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                         &items, &after, &data) == Success &&
      data != nullptr) {
    if (format == 32 && items == 1)
      pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
  }
  return pid;
}

bool Matches(Display* display, Window window, const char* name) {
  if (std::strncmp(name, "pid:", 4) == 0) return PidOf(display, window) == std::atol(name + 4);
  char* title = nullptr;
  if (XFetchName(display, window, &title) == 0 || title == nullptr) return false;
  const bool is = TitleIs(title, name);
  XFree(title);
  return is;
}

Window FindWindow(Display* display, Window root, const char* name) {
  Window parent, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes;
    if (Matches(display, children[i], name) &&
        XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable)
      found = children[i];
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

// The rectangle's pixels as the server keeps them, or empty while the window cannot be read.
// (Its bytes, not XGetPixel's, so that reading a large rectangle stays cheap.)
std::vector<char> Read(Display* display, Window window, int x, int y, int w, int h) {
  std::vector<char> pixels;
  XImage* image = XGetImage(display, window, x, y, w, h, AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  const int row = (w * image->bits_per_pixel + 7) / 8;
  pixels.reserve(static_cast<std::size_t>(row) * h);
  for (int j = 0; j < h; ++j)
    pixels.insert(pixels.end(), image->data + j * image->bytes_per_line,
                  image->data + j * image->bytes_per_line + row);
  XDestroyImage(image);
  return pixels;
}

struct Probe {
  Display* display;
  Window window;
  int x, y, w, h;
  long long sent = 0;  // when the server had the last key, microseconds of the real-time clock

  // Sends `key` and returns the microseconds from the server's receipt to the rectangle's
  // change, or -1 when it did not change within a second.
  // `shift`: with Shift held (for ?, Shift and / on the server's keyboard).
  long long Time(KeyCode key, KeyCode shift = 0) {
    const std::vector<char> before = Read(display, window, x, y, w, h);
    if (shift != 0) XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    if (shift != 0) XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XSync(display, False);
    sent = NowUs();
    while (NowUs() - sent < 1000000)
      if (Read(display, window, x, y, w, h) != before) return NowUs() - sent;
    return -1;
  }
};

// The probe of the rectangle X Y W H given as `args`.
Probe ProbeOf(Display* display, Window window, char** args) {
  Probe probe{display, window, 0, 0, 0, 0, 0};
  probe.x = std::atoi(args[0]);
  probe.y = std::atoi(args[1]);
  probe.w = std::atoi(args[2]);
  probe.h = std::atoi(args[3]);
  return probe;
}

void Print(const char* what, long long us, const char* phase) {
  if (us < 0)
    std::printf("%s lost %s\n", what, phase);
  else
    std::printf("%s %lld %s\n", what, us, phase);
  std::fflush(stdout);
}

// Sleeps until `at_us` of the real-time clock.
void SleepUntil(long long at_us) {
  const long long left = at_us - NowUs();
  if (left > 0) std::this_thread::sleep_for(std::chrono::microseconds(left));
}

// The first moment from `from_us` on at which the game's clock line shows the next second (the
// time of day rounded to the second changes at each half second), plus `past_us`.
long long JustAfterClockChange(long long from_us, long long past_us) {
  const long long second = 1000000, half = second / 2;
  long long at = (from_us - half) / second * second + half;
  while (at + past_us < from_us) at += second;
  return at + past_us;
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
      const std::vector<char> pixel = Read(display, window, x, y, 1, 1);
      if (pixel.size() >= 3 && (pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0)) break;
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
    Probe probe = ProbeOf(display, window, argv + 4);
    const KeyCode keys[2] = {XKeysymToKeycode(display, XStringToKeysym(argv[8])),
                             XKeysymToKeycode(display, XStringToKeysym(argv[9]))};
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    std::mt19937 random(17);
    std::uniform_int_distribution<int> pause_ms(10, 100);
    for (int n = 0; n < count; ++n) {
      std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
      const long long us = probe.Time(keys[n % 2]);
      if (us < 0)
        std::printf("lost\n");
      else
        std::printf("%lld %lld\n", us, probe.sent);
      std::fflush(stdout);
    }
    return 0;
  }
  if (mode == "change" && argc == 7) {
    const Window window = WaitForWindow(display, argv[2]);
    if (window == 0) return 1;
    const Probe probe = ProbeOf(display, window, argv + 3);
    const std::vector<char> before = Read(display, window, probe.x, probe.y, probe.w, probe.h);
    const long long since = NowUs();
    while (Read(display, window, probe.x, probe.y, probe.w, probe.h) == before)
      if (NowUs() - since > 10000000) return 1;
    std::printf("%lld\n", NowUs());
    return 0;
  }
  if (mode == "hints" && argc == 8) {
    const Window window = WaitForWindow(display, argv[2]);
    if (window == 0) return 1;
    const int count = std::atoi(argv[3]);
    Probe probe = ProbeOf(display, window, argv + 4);
    const KeyCode hint = XKeysymToKeycode(display, XStringToKeysym("question"));
    const KeyCode shift = XKeysymToKeycode(display, XStringToKeysym("Shift_L"));
    const KeyCode right = XKeysymToKeycode(display, XStringToKeysym("Right"));
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    std::mt19937 random(29);
    std::uniform_int_distribution<int> after_ms(300, 600), past_us(0, 10000), pause_ms(50, 300);
    for (int n = 0; n < count; ++n) {
      const bool on_clock = n % 2 == 1;
      const char* phase = on_clock ? "clock" : "any";
      long long at = NowUs() + pause_ms(random) * 1000LL;
      if (on_clock) at = JustAfterClockChange(at, past_us(random));
      SleepUntil(at);
      const long long hinted = NowUs();
      Print("hint", probe.Time(hint, shift), phase);
      // The hint's pause is a second long; the key comes after it has ended.
      at = hinted + 1000000 + after_ms(random) * 1000LL;
      if (on_clock) at = JustAfterClockChange(at, past_us(random));
      SleepUntil(at);
      Print("after", probe.Time(right), phase);
    }
    return 0;
  }
  std::fprintf(stderr,
               "usage: xprobe first WINDOW X Y | xprobe keys WINDOW COUNT X Y W H KEY1 KEY2 |"
               " xprobe change WINDOW X Y W H | xprobe hints WINDOW COUNT X Y W H\n");
  return 2;
}
