// Starts a program under X11 and watches what its window shows: when it is
// mapped, whether every look at it from that moment on shows drawn content,
// and every frame that reaches the window afterwards (X Damage).
//
//   frame_watch [--stop-after-ms N] [--close-when-settled] [--dump FILE.ppm] [--probe X,Y]
//               [--until-painted] [--name TITLE] -- PROGRAM [ARGS...]
//
// Prints key=value lines on standard output, flushed as they happen:
//   pid=P exec_monotonic_ns=T     the program was started at T (CLOCK_MONOTONIC)
//   map_ms=M                      its top-level window was mapped M ms after exec
//   painted_ms=M                  first look at the window that shows drawn content
//                                 (when it was asked for)
//   probe_painted=#RRGGBB         with --probe: that pixel in the first drawn look,
//   probe_settled=#RRGGBB         and once the content holds still
//   probe_look=#RRGGBB            with --probe: that pixel in every drawn look from
//                                 the map on where it differs from the drawn look before
//   frame t_ms=M pixels=N         a frame reached the window (damage, grouped)
//   looks=N unpainted_looks=K     at the end: looks taken from the map until the
//                                 content had held still for 500 ms, and how many
//                                 showed an unpainted window (one colour all over)
//   exit=N or signal=N            last: how the program ended
// With --until-painted the looks end at the first drawn one, so that frames
// are timed without looks in between. With --close-when-settled the window
// is asked to close (WM_DELETE_WINDOW, as a window manager asks) once its
// content holds still, and the watch ends when the program has exited. With
// --stop-after-ms the program is terminated that long after the map, if it
// is still running; otherwise the watch ends when the program exits. With --name the watched
// window is the first top-level mapped with that title (WM_NAME), not the
// first mapped at all: under Wine the processes of the prefix map windows of
// their own.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

long long started = 0;
double sinceExecMs() { return (monotonicNs() - started) / 1e6; }

bool xError = false;
int ignoreErrors(Display*, XErrorEvent*) {
  xError = true;
  return 0;
}

struct Look {
  bool taken = false;
  bool uniform = false;
  std::vector<unsigned long> pixels;
};

// One colour over the whole window: nothing has been drawn into it (the
// server's fill or what lay below it).
Look lookAt(Display* display, Window window, int width, int height) {
  Look look;
  xError = false;
  XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
  XSync(display, False);
  if (image == nullptr || xError) {
    if (image != nullptr) XDestroyImage(image);
    return look;
  }
  look.taken = true;
  look.pixels.resize(static_cast<size_t>(width) * height);
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line);
    for (int x = 0; x < width; ++x)
      look.pixels[static_cast<size_t>(y) * width + x] = (direct ? row[x] : XGetPixel(image, x, y)) & 0xffffff;
  }
  look.uniform = true;
  for (unsigned long pixel : look.pixels)
    if (pixel != look.pixels[0]) {
      look.uniform = false;
      break;
    }
  XDestroyImage(image);
  return look;
}

void dump(const Look& look, int width, int height, const char* path) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return;
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  for (unsigned long pixel : look.pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                  static_cast<unsigned char>(pixel)};
    std::fwrite(rgb, 1, 3, file);
  }
  std::fclose(file);
}

bool hasName(Display* display, Window window, const char* wanted) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return false;
  const bool same = std::strcmp(name, wanted) == 0;
  XFree(name);
  return same;
}

bool waitForEvent(Display* display, int timeoutMs) {
  if (XPending(display) > 0) return true;
  pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
  return poll(&descriptor, 1, timeoutMs) > 0;
}

// What a window manager sends when the user closes the window.
void askToClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  double stopAfterMs = -1;
  const char* dumpPath = nullptr;
  int probeX = -1, probeY = -1;
  bool untilPainted = false;
  bool closeWhenSettled = false;
  const char* wantedName = nullptr;
  int first = 1;
  for (; first < argc; ++first) {
    if (std::strcmp(argv[first], "--") == 0) {
      ++first;
      break;
    }
    if (std::strcmp(argv[first], "--stop-after-ms") == 0 && first + 1 < argc)
      stopAfterMs = std::atof(argv[++first]);
    else if (std::strcmp(argv[first], "--dump") == 0 && first + 1 < argc)
      dumpPath = argv[++first];
    else if (std::strcmp(argv[first], "--until-painted") == 0)
      untilPainted = true;
    else if (std::strcmp(argv[first], "--close-when-settled") == 0)
      closeWhenSettled = true;
    else if (std::strcmp(argv[first], "--name") == 0 && first + 1 < argc)
      wantedName = argv[++first];
    else if (std::strcmp(argv[first], "--probe") == 0 && first + 1 < argc)
      std::sscanf(argv[++first], "%d,%d", &probeX, &probeY);
    else {
      std::fprintf(stderr,
                   "usage: frame_watch [--stop-after-ms N] [--close-when-settled] [--dump FILE.ppm] [--probe X,Y] "
                   "[--until-painted] [--name TITLE] -- PROGRAM [ARGS...]\n");
      return 2;
    }
  }
  if (first >= argc) return 2;

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "frame_watch: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(&ignoreErrors);
  int damageEvent = 0, damageError = 0;
  const bool haveDamage = XDamageQueryExtension(display, &damageEvent, &damageError);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  started = monotonicNs();
  const pid_t child = fork();
  if (child == 0) {
    // The program goes when the watch goes, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    execvp(argv[first], argv + first);
    std::perror("frame_watch: exec");
    _exit(127);
  }
  std::printf("pid=%d exec_monotonic_ns=%lld\n", child, started);
  std::fflush(stdout);

  Window window = 0;
  int width = 0, height = 0;
  double mappedAt = 0;
  int looks = 0, unpaintedLooks = 0;
  bool painted = false, settled = false;
  std::vector<unsigned long> previous;
  long lastProbed = -1;
  double changedAt = 0;
  double frameStart = -1, lastDamage = -1;
  long long framePixels = 0;

  auto printProbe = [&](const char* name, const std::vector<unsigned long>& pixels) {
    if (probeX < 0 || probeY < 0 || probeX >= width || probeY >= height) return;
    std::printf("%s=#%06lx\n", name, pixels[static_cast<size_t>(probeY) * width + probeX]);
    std::fflush(stdout);
  };
  auto flushFrame = [&] {
    if (frameStart < 0) return;
    std::printf("frame t_ms=%.1f pixels=%lld\n", frameStart, framePixels);
    std::fflush(stdout);
    frameStart = -1;
    framePixels = 0;
  };

  int status = 0;
  for (;;) {
    if (waitpid(child, &status, WNOHANG) == child) break;
    if (window != 0 && stopAfterMs >= 0 && sinceExecMs() - mappedAt > stopAfterMs) {
      kill(child, SIGTERM);
      waitpid(child, &status, 0);
      break;
    }
    // Damage arriving within 3 ms belongs to one frame.
    if (frameStart >= 0 && sinceExecMs() - lastDamage > 3) flushFrame();

    if (waitForEvent(display, window != 0 && !settled ? 2 : 3)) {
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && window == 0 && !event.xmap.override_redirect) {
          XWindowAttributes attributes;
          if (!XGetWindowAttributes(display, event.xmap.window, &attributes)) continue;
          if (wantedName != nullptr && !hasName(display, event.xmap.window, wantedName)) continue;
          window = event.xmap.window;
          width = attributes.width;
          height = attributes.height;
          mappedAt = sinceExecMs();
          std::printf("map_ms=%.1f width=%d height=%d\n", mappedAt, width, height);
          std::fflush(stdout);
          if (haveDamage) XDamageCreate(display, window, XDamageReportRawRectangles);
        } else if (haveDamage && event.type == damageEvent + XDamageNotify) {
          const auto& damage = reinterpret_cast<XDamageNotifyEvent&>(event);
          const double now = sinceExecMs();
          // The server stamps its events in milliseconds of the same monotonic
          // clock (on Linux), which times the frame even when a look at the
          // window held up reading the event.
          const double stamped = static_cast<double>(damage.timestamp) - started / 1e6;
          const double when = (stamped <= now + 1 && stamped > now - 1000) ? stamped : now;
          if (frameStart < 0) frameStart = when;
          lastDamage = now;
          framePixels += static_cast<long long>(damage.area.width) * damage.area.height;
        }
      }
    }
    // From the map on, look at the window until its drawn content has held
    // still for half a second.
    if (window != 0 && !settled) {
      const double lookStarted = sinceExecMs();
      Look look = lookAt(display, window, width, height);
      if (!look.taken) continue;
      ++looks;
      if (look.uniform) ++unpaintedLooks;
      if (!look.uniform && probeX >= 0 && probeY >= 0 && probeX < width && probeY < height) {
        const long probed = static_cast<long>(look.pixels[static_cast<size_t>(probeY) * width + probeX]);
        if (probed != lastProbed) printProbe("probe_look", look.pixels);
        lastProbed = probed;
      }
      if (!look.uniform && !painted) {
        painted = true;
        // When the look was asked for: the server had the content by then.
        std::printf("painted_ms=%.1f\n", lookStarted);
        std::fflush(stdout);
        if (dumpPath != nullptr) dump(look, width, height, dumpPath);
        printProbe("probe_painted", look.pixels);
      }
      if (look.uniform || look.pixels != previous) changedAt = sinceExecMs();
      previous = std::move(look.pixels);
      if (painted && (untilPainted || sinceExecMs() - changedAt > 500 || sinceExecMs() - mappedAt > 4000)) {
        settled = true;
        printProbe("probe_settled", previous);
        if (closeWhenSettled) askToClose(display, window);
      }
    }
  }
  flushFrame();
  std::printf("looks=%d unpainted_looks=%d\n", looks, unpaintedLooks);
  if (WIFEXITED(status))
    std::printf("exit=%d\n", WEXITSTATUS(status));
  else if (WIFSIGNALED(status))
    std::printf("signal=%d\n", WTERMSIG(status));
  std::fflush(stdout);
  XCloseDisplay(display);
  return 0;
}
