// Watches an X display for a program's top-level window from outside, as the
// Wine tests start it: when a window of the given name becomes viewable, and
// when a look at it first shows drawn content (at least eight colours)
// rather than a blank or black client area, or one caught half erased.
//
//   first_paint_watch NAME START_NS [TIMEOUT_MS]
//
// START_NS is the CLOCK_REALTIME nanosecond at which the program was started
// (date +%s%N). Prints one line and exits 0 once the content is drawn:
//   map_ms=M drawn_ms=D blank_looks=K blank_colour=#RRGGBB
// where blank_colour is that of the last blank look (or "-"). Exits 1 when
// nothing was drawn within the timeout (default 60 s).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

long long nowNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

constexpr int kDrawnColours = 8;

// A viewable child of the root whose name is `name`, or 0.
Window findWindow(Display* display, const char* name) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = count; i-- > 0 && found == 0;) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
    char* title = nullptr;
    if (XFetchName(display, children[i], &title) != 0 && title != nullptr) {
      if (std::strcmp(title, name) == 0) found = children[i];
      XFree(title);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: first_paint_watch NAME START_NS [TIMEOUT_MS]\n");
    return 2;
  }
  const char* name = argv[1];
  const long long start = std::atoll(argv[2]);
  const long long timeout = (argc > 3 ? std::atoll(argv[3]) : 60000) * 1000000LL;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  XSetErrorHandler(ignoreErrors);
  const timespec pause{0, 2000000};

  Window window = 0;
  long long mapped = 0;
  int blankLooks = 0;
  unsigned long blankPixel = 0;
  while (nowNs() - start < timeout) {
    if (window == 0) {
      window = findWindow(display, name);
      if (window == 0) {
        nanosleep(&pause, nullptr);
        continue;
      }
      mapped = nowNs();
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
      window = 0;  // gone: the program made another one
      continue;
    }
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) {
      nanosleep(&pause, nullptr);
      continue;
    }
    // Drawn text and controls bring many colours (edges are smoothed); a
    // blank window, or one caught half erased, brings one or two.
    const unsigned long first = XGetPixel(image, 0, 0);
    unsigned long colours[kDrawnColours] = {first};
    int seen = 1;
    for (int y = 0; y < image->height && seen < kDrawnColours; ++y)
      for (int x = 0; x < image->width && seen < kDrawnColours; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        bool known = false;
        for (int i = 0; i < seen && !known; ++i) known = colours[i] == pixel;
        if (!known) colours[seen++] = pixel;
      }
    XDestroyImage(image);
    if (seen >= kDrawnColours) {
      char colour[16] = "-";
      if (blankLooks > 0)
        std::snprintf(colour, sizeof colour, "#%02lX%02lX%02lX", (blankPixel >> 16) & 0xff, (blankPixel >> 8) & 0xff,
                      blankPixel & 0xff);
      std::printf("map_ms=%.1f drawn_ms=%.1f blank_looks=%d blank_colour=%s\n", (mapped - start) / 1e6,
                  (nowNs() - start) / 1e6, blankLooks, colour);
      return 0;
    }
    ++blankLooks;
    blankPixel = first;
  }
  std::printf("map_ms=%.1f drawn_ms=- blank_looks=%d\n", mapped != 0 ? (mapped - start) / 1e6 : -1.0, blankLooks);
  return 1;
}
