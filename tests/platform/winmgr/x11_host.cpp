// A stand-in for a screen-saver host's preview box: one plain X11 window of a given size and
// place, filled with one colour. Prints its window id, then waits to be killed.
//   x11_host X Y WIDTH HEIGHT RRGGBB
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
  const unsigned w = std::atoi(argv[3]), h = std::atoi(argv[4]);
  const unsigned long colour = std::strtoul(argv[5], nullptr, 16);
  XSetWindowAttributes a{};
  a.background_pixel = colour;
  a.override_redirect = True;  // no window manager runs; keep the place exact anyway
  const Window win = XCreateWindow(d, DefaultRootWindow(d), x, y, w, h, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixel | CWOverrideRedirect, &a);
  XMapWindow(d, win);
  XSync(d, False);
  std::printf("%lu\n", static_cast<unsigned long>(win));
  std::fflush(stdout);
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
    }
    usleep(20000);
  }
}
