// One start of the program as the Linux host does it, timed: engine, view,
// first frame drawn, first frame on screen; then the CPU time spent while
// the window sits idle. Prints one line; scripts/benchmark takes medians.
#include <skyquill/engine.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// Takes its zero point during static initialisation, before main runs, and measures each stage
// from there. Control passes through two frame callbacks: the first shows the view and asks for
// another frame, the second notes when that one came. Two detached threads do the printing while
// main stays in the event loop, and the idle measurement ends the process.
const Clock::time_point started = Clock::now();

double millisecondsSinceStart() {
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

// User and system time of all the process's threads together: 1 s and 250,000 µs count as 1250 ms.
double cpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Run {
  SqEngineRef engine = nullptr;
  SqViewControllerRef controller = nullptr;
  double firstFrameDrawn = 0;
  double firstFrameShown = 0;
};

void onShownFrame(void* data) { static_cast<Run*>(data)->firstFrameShown = millisecondsSinceStart(); }

void onFirstFrame(void* data) {
  auto* run = static_cast<Run*>(data);
  run->firstFrameDrawn = millisecondsSinceStart();
  SqViewShow(SqViewControllerGetView(run->controller));
  // Set before the redraw is forced, so that the frame it brings finds the callback in place.
  SqEngineSetNextFrameCallback(run->engine, &onShownFrame, run);
  SqViewControllerForceRedraw(run->controller);
}

}  // namespace

int main() {
  // The paths are relative, so the program has to be started from the folder that holds `data`.
  const SqAppBundle bundle{"data/assets", "data/icudtl.dat", "data/app.so", "", 0, nullptr};
  Run run;
  run.engine = SqEngineCreate(&bundle);
  const double engineReady = millisecondsSinceStart();
  // A failed engine leaves the controller null as well, so one check covers both.
  run.controller = run.engine ? SqViewControllerCreate(1280, 720, run.engine) : nullptr;
  if (run.controller == nullptr) {
    std::fprintf(stderr, "no view controller\n");
    return 1;
  }
  const double viewReady = millisecondsSinceStart();
  SqViewSetTitle(SqViewControllerGetView(run.controller), "skyquill");
  SqEngineSetNextFrameCallback(run.engine, &onFirstFrame, &run);
  SqViewControllerForceRedraw(run.controller);

  // Let the start-up finish, then measure the CPU spent while idle.
  const int idleSeconds = std::getenv("IDLE_SECONDS") ? std::atoi(std::getenv("IDLE_SECONDS")) : 3;
  std::thread([idleSeconds] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double before = cpuMilliseconds();
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const double idle = cpuMilliseconds() - before;
    // Spread over the seconds waited: 30 ms of CPU in 3 s print as 10.00.
    std::printf("idle_cpu_ms_per_s=%.2f\n", idle / idleSeconds);
    std::fflush(stdout);
    // Ends the process from this thread without running destructors. _Exit need not flush stdio,
    // hence the fflush before it.
    std::_Exit(0);
  }).detach();
  std::thread([&run, engineReady, viewReady] {
    while (run.firstFrameShown == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::printf("engine_ms=%.1f view_ms=%.1f first_frame_drawn_ms=%.1f first_frame_shown_ms=%.1f ", engineReady,
                viewReady, run.firstFrameDrawn, run.firstFrameShown);
    std::fflush(stdout);
  }).detach();
  SqRunEventLoop();
  return 0;
}
