#!/usr/bin/env python3
"""Skyquill beside its expected-clearance screen written the plain way, and beside the
smallest Qt Quick Controls window.

The references, built with the same Qt, flags and fonts:
  R2          build/bench/expected_clearance_reference: the expected-clearance screen
              as it looks, one QML file of the Material style's stock controls,
              QQmlApplicationEngine, no settings, no network, no kept frame. The fair
              yardstick: its ratios are the goals.
  one button  build/bench/benchmark_reference: one button in a 1280 x 720 window.

Starts the shipped host (build/stage/skyquill) and the references in turn, A B C A B C,
on a private Xvfb, under frame_watch, which starts each program, sees its window
mapped and every frame that reaches it. Figures, per renderer (OpenGL, software):

  first drawn content   exec to the first look at the mapped window that shows
                        drawn content (never an unpainted window)
  first own frame       exec to the first frame the program itself presented after
                        the map (Skyquill's window shows a frame drawn offscreen
                        before that)
  RSS / PSS / anonymous memory at 4 s, from /proc/PID/smaps_rollup
  CPU to 3 s            user + system time of the process, all threads
  idle                  frames presented and CPU in IDLE_SECONDS with nothing focused,
                        and after a click into a text field left alone for 6 s
  caret blinking        frames and pixels per frame in the 4 s after that click

Both programs share one private cache folder (XDG_CACHE_HOME), where Mesa and Qt keep
compiled shaders and Skyquill the first frame of its last start. Each is started once per
renderer before the measured runs, so that these are the usual start of an installed
program; the first start of all, with an empty cache folder, is measured on its own.

Then one theme toggle (Skyquill and R2): the press on the theme button, the CPU and the
frames in the 1.5 s after it and the time from the press to the last frame; and a burst
of 20 clicks at 20 a second: the time from the last click to the last frame.

Then the pointer (Skyquill and R2): 5 s of pointer movement over the home screen (CPU, frames),
a 2 s resize drag of 60 steps (CPU, and the threads the program has after it), and Skyquill's
CPU per screen round trip by mouse (home, listening, summary, home).

Then the instructions from exec until the program is idle (no CPU for 2 s), counted by
callgrind over every thread (they repeat to about 0.1 %, where times on a shared
machine spread widely; perf's counter is not available in every virtual machine).
INSTRUCTIONS=0 skips them.

Then the long session: RSS after 10 and after ROUND_TRIPS workflow round trips
(type into a field, "Skip to end", the home button), driven with xdotool.

Then the import: "Load SimBrief Data" against a local server that answers with a plan of
1.4 MB, and, to compare, with 404 (nothing to read). The press starts the button's ripple
and the message bar slides in: the longest gap between two frames in the 500 ms after the
press shows whether the import held a frame back (the plan is read on the UI thread).

Last the two micro-benchmarks, which scripts/benchmark builds by name (they are left out of the
usual build): build/bench/simbrief_read_benchmark, reading a SimBrief-sized plan beside python3's
json.loads on the same bytes (the ratio is the reader's goal), and build/bench/settings_load_benchmark,
loading the settings store from a file of 100,000 members.

Environment: RUNS (5), IDLE_SECONDS (10), ROUND_TRIPS (200; 0 skips the long session),
IMPORT_RUNS (5; 0 skips the import), TOGGLE_RUNS (RUNS; 0 skips the theme toggle), INSTRUCTIONS (1),
POINTER_RUNS (3; 0 skips the pointer movement, the resize drag and the screen round trips),
MICRO (1; 0 skips the micro-benchmarks), SKYQUILL_STAGE (build/stage: another staged folder to measure),
RENDERER (OpenGL or software: that one alone).
"""
import http.server
import json
import math
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from measuring import FrameWatch, cell, cpu_ms, memory_mb, ratio_of, start_xvfb, twice

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STAGE = os.path.abspath(os.environ.get("SKYQUILL_STAGE", os.path.join(ROOT, "build/stage")))
HOST = os.path.join(STAGE, "skyquill")
REFERENCE = os.path.join(ROOT, "build/bench/benchmark_reference")
EXPECTED_CLEARANCE_REFERENCE = os.path.join(ROOT, "build/bench/expected_clearance_reference")
WATCH = os.path.join(ROOT, "build/bench/frame_watch")
MICRO_BENCHMARKS = [os.path.join(ROOT, "build/bench", name)
                    for name in ("simbrief_read_benchmark", "settings_load_benchmark")]
RUNS = int(os.environ.get("RUNS", "5"))
IDLE_SECONDS = float(os.environ.get("IDLE_SECONDS", "10"))
ROUND_TRIPS = int(os.environ.get("ROUND_TRIPS", "200"))
# The first reading: after 10 round trips, or after all of a shorter session.
FIRST_READING = min(10, ROUND_TRIPS)
IMPORT_RUNS = int(os.environ.get("IMPORT_RUNS", "5"))
TOGGLE_RUNS = int(os.environ.get("TOGGLE_RUNS", str(RUNS)))
INSTRUCTIONS = int(os.environ.get("INSTRUCTIONS", "1"))
MICRO = int(os.environ.get("MICRO", "1"))
POINTER_RUNS = int(os.environ.get("POINTER_RUNS", "3"))
# RENDERER=OpenGL or RENDERER=software measures that renderer alone.
RENDERERS = [(name, backend) for name, backend in [("OpenGL", None), ("software", "software")]
             if os.environ.get("RENDERER", name) == name]

# Where things are in Skyquill's 1280 x 720 window at the X screen's origin.
CLEARANCE_LIMIT = (640, 457)      # expected-clearance screen, not scrolled
SCROLLED_CLEARANCE_LIMIT = (640, 316)
SKIP_TO_END = (640, 664)          # expected-clearance screen scrolled to the bottom
HOME_BUTTON = (24, 28)            # summary screen
AWAY = (1279, 799)                # below the window
SIMBRIEF_ID_FIELD = (1018, 144)
LOAD_SIMBRIEF = (1018, 235)
THEME_BUTTON = (1254, 28)         # top bar's trailing end, in Skyquill and R2
NEXT_BUTTON = (640, 579)          # expected-clearance screen
PROCEED_BUTTON = (640, 587)       # listening screen

# Label, program, whether it has the expected-clearance screen's text field at CLEARANCE_LIMIT.
PROGRAMS = [("Skyquill", HOST, True), ("R2", EXPECTED_CLEARANCE_REFERENCE, False), ("one button", REFERENCE, False)]


XVFB, DISPLAY = start_xvfb("1280x800x24", "benchmark")
BASE_ENV = dict(os.environ, DISPLAY=DISPLAY,
                # Nothing leaves the machine: both services point at a closed local port.
                SKYQUILL_USAGE_URL="http://127.0.0.1:9", SKYQUILL_SIMBRIEF_URL="http://127.0.0.1:9")
for name in ("QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "WAYLAND_DISPLAY"):
    BASE_ENV.pop(name, None)


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], env=BASE_ENV, check=True, stdout=subprocess.DEVNULL)


def click(point):
    xdotool("mousemove", point[0], point[1], "click", "1")


def thread_cpu_ms(pid):
    """Time on a CPU of the threads alive now, to the nanosecond (the scheduler's own
    count): finer than the 10 ms ticks of cpu_ms, for short spans such as one toggle."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e6


CACHE = tempfile.TemporaryDirectory()


class Watched(FrameWatch):
    """One program under frame_watch, with a settings folder of its own."""

    def __init__(self, program, renderer, cache=None, extra_env=None, wrapper=()):
        self.config = tempfile.TemporaryDirectory()
        env = dict(BASE_ENV, XDG_CONFIG_HOME=self.config.name, XDG_CACHE_HOME=cache or CACHE.name, **(extra_env or {}))
        if renderer:
            env["QT_QUICK_BACKEND"] = renderer
        super().__init__([WATCH, "--until-painted", "--", *wrapper, program], env=env)

    def frames_between(self, start_ms, end_ms):
        with self.lock:
            return [f for f in self.frames if start_ms <= f[0] < end_ms]

    def idle(self, seconds):
        start, cpu = self.now_ms(), cpu_ms(self.pid)
        time.sleep(seconds)
        end = self.now_ms()
        time.sleep(0.05)  # the last frame's damage reaches frame_watch
        frames = self.frames_between(start, end)
        try:
            return len(frames), cpu_ms(self.pid) - cpu, [p for _, p in frames]
        except RuntimeError as error:
            raise RuntimeError(f"{error} while idle: {self.errors_tail()}") from None

    def stop(self):
        super().stop()
        self.config.cleanup()


def one_run(program, renderer, has_field):
    xdotool("mousemove", *AWAY)
    watched = Watched(program, renderer)
    try:
        result = {}
        map_ms = float(watched.wait_for("map_ms"))
        result["first drawn content (ms)"] = float(watched.wait_for("painted_ms"))
        watched.sleep_until(3000)
        result["CPU to 3 s (ms)"] = cpu_ms(watched.pid)
        # The server's own fill at the map is reported within a few ms of it.
        own = [t for t, _ in watched.frames_between(map_ms + 3, 1e12)]
        if own:
            result["first own frame after the map (ms)"] = own[0]
        watched.sleep_until(4000)
        rss, pss, anonymous = memory_mb(watched.pid)
        result.update({"RSS at 4 s (MB)": rss, "PSS at 4 s (MB)": pss, "anonymous at 4 s (MB)": anonymous})
        frames, cpu, _ = watched.idle(IDLE_SECONDS)
        result[f"idle {IDLE_SECONDS:g} s, nothing focused: frames"] = frames
        result[f"idle {IDLE_SECONDS:g} s, nothing focused: CPU (ms)"] = cpu
        if has_field:
            click(CLEARANCE_LIMIT)
            xdotool("mousemove", *AWAY)
            # The caret blinks for 5 s after the focus or the last key, then
            # stays solid: its repaint is measured while it blinks, the idle
            # cost once the field has been left alone.
            clicked_ms = watched.now_ms()
            time.sleep(4.5)
            blinks = [p for _, p in watched.frames_between(clicked_ms + 500, clicked_ms + 4500)]
            result["caret blinking: frames in 4 s"] = len(blinks)
            if blinks:
                result["caret blinking: pixels per frame"] = statistics.median(blinks)
            watched.sleep_until(clicked_ms + 6000)
            frames, cpu, _ = watched.idle(IDLE_SECONDS)
            result[f"idle {IDLE_SECONDS:g} s, field focused and left alone: frames"] = frames
            result[f"idle {IDLE_SECONDS:g} s, field focused and left alone: CPU (ms)"] = cpu
        return result
    finally:
        watched.stop()


def start_only(program, renderer, cache=None):
    """First drawn content and CPU to 3 s of one start."""
    xdotool("mousemove", *AWAY)
    watched = Watched(program, renderer, cache)
    try:
        painted = float(watched.wait_for("painted_ms"))
        watched.sleep_until(3000)
        return painted, cpu_ms(watched.pid)
    finally:
        watched.stop()


def toggle_run(program, renderer):
    """One theme toggle: CPU and frames in the 1.5 s after the press, press to last frame."""
    watched = Watched(program, renderer)
    try:
        watched.wait_for("painted_ms")
        # On the button first: its hover is drawn before the press.
        xdotool("mousemove", *THEME_BUTTON)
        watched.sleep_until(3500)
        cpu, pressed_ms = thread_cpu_ms(watched.pid), watched.now_ms()
        xdotool("click", "1")
        time.sleep(1.5)
        cpu = thread_cpu_ms(watched.pid) - cpu
        frames = [t for t, _ in watched.frames_between(pressed_ms, pressed_ms + 1500)]
        print(f"# toggle {os.path.basename(program)} {renderer or 'OpenGL'}: frames at "
              f"{[round(t - pressed_ms) for t in frames]}", file=sys.stderr, flush=True)
        return {"one theme toggle: CPU in 1.5 s (ms)": cpu, "one theme toggle: frames": len(frames),
                "one theme toggle: press to last frame (ms)": frames[-1] - pressed_ms if frames else 0.0}
    finally:
        watched.stop()
        xdotool("mousemove", *AWAY)


def burst_run(program, renderer):
    """20 clicks on the theme button at 20 a second: the last click to the last frame."""
    watched = Watched(program, renderer)
    try:
        watched.wait_for("painted_ms")
        xdotool("mousemove", *THEME_BUTTON)
        watched.sleep_until(3500)
        cpu, first_ms = thread_cpu_ms(watched.pid), watched.now_ms()
        for click in range(20):
            watched.sleep_until(first_ms + 50 * click)
            last_click_ms = watched.now_ms()
            xdotool("click", "1")
        # Until nothing has been drawn for 2 s (at most 60 s).
        while watched.now_ms() - max([last_click_ms] + [t for t, _ in watched.frames_between(0, 1e12)]) < 2000:
            if watched.now_ms() - last_click_ms > 60000:
                break
            time.sleep(0.1)
        cpu = thread_cpu_ms(watched.pid) - cpu
        frames = [t for t, _ in watched.frames_between(first_ms, 1e12)]
        return {"20 theme clicks at 20/s: last click to last frame (ms)": frames[-1] - last_click_ms if frames else 0.0,
                "20 theme clicks at 20/s: frames": len(frames), "20 theme clicks at 20/s: CPU (ms)": cpu}
    finally:
        watched.stop()
        xdotool("mousemove", *AWAY)


def pointer_run(program, renderer):
    """5 s of smooth pointer movement across the home screen, in a figure that passes over its
    cards, fields and buttons (a step every 20 ms): the CPU and the frames in those 5 s."""
    watched = Watched(program, renderer)
    try:
        watched.wait_for("painted_ms")
        xdotool("mousemove", 8, 400)
        watched.sleep_until(3500)
        cpu, start_ms = thread_cpu_ms(watched.pid), watched.now_ms()
        steps = []
        for step in range(250):
            t = step * 0.02
            steps += ["mousemove", round(640 + 600 * math.sin(1.3 * t)), round(380 + 300 * math.sin(2.1 * t)),
                      "sleep", 0.02]
        xdotool(*steps)
        end_ms = watched.now_ms()
        cpu = thread_cpu_ms(watched.pid) - cpu
        return {"5 s of pointer movement: CPU (ms)": cpu,
                "5 s of pointer movement: frames": len(watched.frames_between(start_ms, end_ms)),
                "5 s of pointer movement: length (ms)": end_ms - start_ms}
    finally:
        watched.stop()
        xdotool("mousemove", *AWAY)


def resize_run(program, renderer):
    """A 2 s resize drag: 60 sizes from 1280 x 720 down to 900 x 560 and back, 33 ms apart;
    the CPU from the first step until 1 s after the last, and the threads at the end."""
    watched = Watched(program, renderer)
    try:
        watched.wait_for("painted_ms")
        watched.sleep_until(3500)
        windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(watched.pid)], env=BASE_ENV,
                                 capture_output=True, text=True).stdout.split()
        if not windows:
            raise RuntimeError("resize: no window of the program")
        window = windows[0]
        cpu = thread_cpu_ms(watched.pid)
        steps = []
        for step in range(60):
            phase = step / 29.5 if step < 30 else (59 - step) / 29.5
            steps += ["windowsize", window, round(1280 - 380 * phase), round(720 - 160 * phase), "sleep", 0.033]
        xdotool(*steps)
        time.sleep(1)
        cpu = thread_cpu_ms(watched.pid) - cpu
        threads = len(os.listdir(f"/proc/{watched.pid}/task"))
        return {"2 s resize drag (60 steps): CPU (ms)": cpu, "2 s resize drag: threads after": threads}
    finally:
        watched.stop()


def round_trip_run(renderer, trips=3):
    """Skyquill's screens by mouse, home, listening, summary, home: CPU per round trip."""
    watched = Watched(HOST, renderer)
    try:
        watched.wait_for("painted_ms")
        xdotool("mousemove", *AWAY)
        watched.sleep_until(3500)
        cpu = thread_cpu_ms(watched.pid)
        for _ in range(trips):
            xdotool("mousemove", *NEXT_BUTTON, "click", 1, "sleep", 0.6, "mousemove", *PROCEED_BUTTON, "click", 1,
                    "sleep", 0.6, "mousemove", *HOME_BUTTON, "click", 1, "sleep", 0.6)
        cpu = thread_cpu_ms(watched.pid) - cpu
        return {"CPU per screen round trip (ms)": cpu / trips}
    finally:
        watched.stop()
        xdotool("mousemove", *AWAY)


def instructions_run(program, renderer):
    """Instructions (all threads) from exec until no CPU is spent for 2 s, by callgrind."""
    with tempfile.TemporaryDirectory() as out:
        pattern = os.path.join(out, "callgrind.out.%p")
        watched = Watched(program, renderer, wrapper=("valgrind", "--tool=callgrind", "--dump-instr=no",
                                                      f"--callgrind-out-file={pattern}"))
        try:
            watched.wait_for("painted_ms", timeout=300)
            last, still_since = cpu_ms(watched.pid), time.monotonic()
            while time.monotonic() - still_since < 2.0:
                time.sleep(0.25)
                now = cpu_ms(watched.pid)
                if now != last:
                    last, still_since = now, time.monotonic()
            subprocess.run(["callgrind_control", "--dump", str(watched.pid)], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            dump = os.path.join(out, f"callgrind.out.{watched.pid}.1")
            for _ in range(100):
                if os.path.exists(dump):
                    break
                time.sleep(0.1)
            with open(dump) as counts:
                for line in counts:
                    if line.startswith("summary:") or line.startswith("totals:"):
                        return int(line.split()[1]) / 1e6
            raise RuntimeError("callgrind wrote no totals")
        finally:
            watched.stop()


def long_session(renderer):
    xdotool("mousemove", *AWAY)
    watched = Watched(HOST, renderer)
    try:
        watched.wait_for("painted_ms")
        time.sleep(1)
        rss = {}
        # Three xdotool runs a round trip ("type" takes the rest of its command
        # line): scroll down and click into Clearance Limit, type, then scroll
        # to the bottom, "Skip to end" and the home button.
        into_field = ["mousemove", 640, 400, "click", "--repeat", 10, "--delay", 5, 5,
                      "mousemove", *SCROLLED_CLEARANCE_LIMIT, "click", 1]
        there_and_back = ["click", "--repeat", 10, "--delay", 5, 5, "mousemove", *SKIP_TO_END, "click", 1,
                          "sleep", 0.45, "mousemove", *HOME_BUTTON, "click", 1, "sleep", 0.45]
        for trip in range(1, ROUND_TRIPS + 1):
            xdotool(*into_field)
            xdotool("type", "--delay", 5, "EDDF")
            xdotool(*there_and_back)
            if trip in (FIRST_READING, ROUND_TRIPS):
                # At rest: the program hands its free heap back 1 s after
                # the last frame.
                time.sleep(2.5)
                rss[trip] = memory_mb(watched.pid)[0]
        return rss
    finally:
        watched.stop()


def flight_plan(fixes=1400):
    """A plan shaped like SimBrief's JSON answer, about 1.4 MB: general and
    destination, and a navigation log of fixes of about 1 kB each."""
    fix = {"ident": "ANEKI", "name": "ANEKI", "type": "wpt", "icao_region": "ED", "frequency": {},
           "pos_lat": "49.9", "pos_long": "8.6", "stage": "CLB", "via_airway": "Y163", "is_sid_star": "0",
           "distance": "12", "track_true": "201", "track_mag": "198", "heading_true": "203",
           "heading_mag": "200", "altitude_feet": "24000", "ind_airspeed": "290", "true_airspeed": "450",
           "mach": "0.74", "wind_dir": "250", "wind_spd": "35", "oat": "-31", "fuel_flow": "2600",
           "fuel_leg": "210", "fuel_totalused": "1200", "fuel_min_onboard": "5400", "fuel_plan_onboard": "6100",
           "time_leg": "120", "time_total": "900", "remarks": "x" * 400}
    plan = {"general": {"icao_airline": "DLH", "flight_number": "1234", "initial_altitude": "24000",
                        "route": "ANEKI1L ANEKI Y163 NATOR N850 ABESI ABESI2A"},
            "origin": {"icao_code": "EDDF", "plan_rwy": "25C"},
            "destination": {"icao_code": "LSZH", "plan_rwy": "14"},
            "navlog": {"fix": [dict(fix, ident=f"FIX{index:04d}") for index in range(fixes)]}}
    return json.dumps(plan).encode()


class PlanServer:
    """Answers every request with one status and body, on a port of its own."""

    def __init__(self, status, body):
        outer = self
        self.requests = 0

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                outer.requests += 1
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def import_run(renderer, status, body):
    """Longest gap between frames in the 500 ms after pressing "Load SimBrief Data"."""
    server = PlanServer(status, body)
    xdotool("mousemove", *AWAY)
    watched = Watched(HOST, renderer, extra_env={"SKYQUILL_SIMBRIEF_URL": server.url})
    try:
        watched.wait_for("painted_ms")
        time.sleep(1)
        click(SIMBRIEF_ID_FIELD)
        xdotool("type", "--delay", 5, "123456")
        time.sleep(0.6)
        pressed_ms = watched.now_ms()
        click(LOAD_SIMBRIEF)
        time.sleep(1.5)
        if server.requests != 1:
            raise RuntimeError(f"import: {server.requests} requests to the plan server")
        times = [t for t, _ in watched.frames_between(pressed_ms, pressed_ms + 500)]
        gaps = [later - earlier for earlier, later in zip(times, times[1:])]
        print(f"# import {renderer or 'OpenGL'} {status}: frames at {[round(t - pressed_ms) for t in times]}",
              file=sys.stderr, flush=True)
        return max(gaps) if gaps else None
    finally:
        watched.stop()
        server.close()


def print_table(results, labels):
    """Skyquill beside each reference: medians (min-max) and Skyquill / reference."""
    head = "| renderer | figure | " + " | ".join(
        f"{label} | Skyquill / {label}" if label != "Skyquill" else label for label in labels) + " |"
    print(head)
    print("|---" * (2 + 1 + 2 * (len(labels) - 1)) + "|")
    for (name, key), by_label in results.items():
        ours = by_label.get("Skyquill", [])
        cells = [cell(ours)]
        for label in labels[1:]:
            theirs = by_label.get(label, [])
            cells += [cell(theirs), ratio_of(ours, theirs)]
        print(f"| {name} | {key} | " + " | ".join(cells) + " |")


# The goal's ratio with OpenGL and with the software renderer (None: no goal there).
GOALS = [("warm start", "first drawn content (ms)", (0.8, 0.8)), ("warm start", "CPU to 3 s (ms)", (0.75, 0.8)),
         ("warm start", "instructions, exec to idle (M)", (0.75, 0.8)), ("warm start", "RSS at 4 s (MB)", (0.8, 0.9)),
         ("warm start", "PSS at 4 s (MB)", (None, None)), ("warm start", "anonymous at 4 s (MB)", (None, None)),
         ("first start", "first drawn content (ms)", (0.85, 0.85)), ("first start", "CPU to 3 s (ms)", (0.85, 0.85)),
         ("pointer", "5 s of pointer movement: CPU (ms)", (0.1, None)),
         ("pointer", "2 s resize drag (60 steps): CPU (ms)", (1.0, 1.0)),
         ("theme change", "one theme toggle: CPU in 1.5 s (ms)", (1.0, 1.0)),
         ("theme change", "one theme toggle: frames", (1.0, 1.0)),
         ("theme change", "one theme toggle: press to last frame (ms)", "ms")]


def print_goals(results, cold):
    print("\nGoals: Skyquill / R2 (medians), against the goal's ratio; press to last frame in ms, goal 250:\n")
    print("| figure | " + " | ".join(name for name, _ in RENDERERS) + " | goal (" +
          ", ".join(name for name, _ in RENDERERS) + ") |")
    print("|---|" + "---|" * len(RENDERERS) + "---|")
    for kind, key, goal in GOALS:
        cells = []
        for name, _ in RENDERERS:
            source = cold.get((name, key), {}) if kind == "first start" else results.get((name, key), {})
            ours, theirs = source.get("Skyquill", []), source.get("R2", [])
            if goal == "ms":
                cells.append(f"{statistics.median(ours):.0f} / {statistics.median(theirs):.0f} ms" if ours and theirs
                             else "-")
            else:
                cells.append(ratio_of(ours, theirs))
        if goal == "ms":
            goal_text = "<= 250 ms"
        else:
            goal_text = ", ".join("-" if goal[0 if name == "OpenGL" else 1] is None
                                  else f"<= {goal[0 if name == 'OpenGL' else 1]:.2g}" for name, _ in RENDERERS)
        print(f"| {kind}: {key} | " + " | ".join(cells) + f" | {goal_text} |")


def start_up():
    """The start-up, memory, idle, theme and instruction figures, and the first start of all."""
    results = {}
    cold = {}
    labels = [label for label, _, _ in PROGRAMS]

    def add(table, name, key, label, value):
        table.setdefault((name, key), {}).setdefault(label, []).append(value)

    for name, renderer in RENDERERS:
        for label, program, _ in PROGRAMS:
            with tempfile.TemporaryDirectory() as empty:
                painted, cpu = twice(start_only, program, renderer, empty)
            add(cold, name, "first drawn content (ms)", label, painted)
            add(cold, name, "CPU to 3 s (ms)", label, cpu)
            twice(start_only, program, renderer)  # fills the shared cache folder
        for run in range(RUNS):
            for label, program, has_field in PROGRAMS:
                figures = twice(one_run, program, renderer, has_field)
                for key, value in figures.items():
                    add(results, name, key, label, value)
                print(f"# {name} run {run + 1}/{RUNS} {label}: " +
                      ", ".join(f"{k} {v:.1f}" for k, v in figures.items()), file=sys.stderr, flush=True)
        if INSTRUCTIONS > 0:
            # The first start under valgrind counts 3.8 to 4.8 G instructions
            # with OpenGL, whichever program it is (a cache that only a start
            # under valgrind fills): one uncounted start of each beforehand.
            for label, program, _ in PROGRAMS:
                twice(instructions_run, program, renderer)
            for label, program, _ in PROGRAMS:
                count = twice(instructions_run, program, renderer)
                add(results, name, "instructions, exec to idle (M)", label, count)
                print(f"# {name} instructions {label}: {count:.1f} M", file=sys.stderr, flush=True)
        for run in range(TOGGLE_RUNS):
            for label, program, _ in PROGRAMS[:2]:
                figures = twice(toggle_run, program, renderer)
                for key, value in figures.items():
                    add(results, name, key, label, value)
                print(f"# {name} toggle {run + 1}/{TOGGLE_RUNS} {label}: " +
                      ", ".join(f"{k} {v:.1f}" for k, v in figures.items()), file=sys.stderr, flush=True)
        if TOGGLE_RUNS > 0:
            for label, program, _ in PROGRAMS[:2]:
                for key, value in twice(burst_run, program, renderer).items():
                    add(results, name, key, label, value)
        for run in range(POINTER_RUNS):
            for label, program, _ in PROGRAMS[:2]:
                figures = {**twice(pointer_run, program, renderer), **twice(resize_run, program, renderer)}
                for key, value in figures.items():
                    add(results, name, key, label, value)
                print(f"# {name} pointer {run + 1}/{POINTER_RUNS} {label}: " +
                      ", ".join(f"{k} {v:.1f}" for k, v in figures.items()), file=sys.stderr, flush=True)
            for key, value in twice(round_trip_run, renderer).items():
                add(results, name, key, "Skyquill", value)

    cores = os.cpu_count()
    print(f"Medians (min-max) of {RUNS} runs ({TOGGLE_RUNS} of the toggle; one burst, one count of instructions), "
          f"interleaved, Xvfb with Mesa llvmpipe, {cores} cores, Qt {qt_version()}.\n")
    print_table(results, labels)

    print("\nFirst start of all, with an empty cache folder (one run each):\n")
    print_table(cold, labels)
    print_goals(results, cold)


def main():
    for path in (HOST, EXPECTED_CLEARANCE_REFERENCE, REFERENCE, WATCH, *(MICRO_BENCHMARKS if MICRO > 0 else [])):
        if not os.access(path, os.X_OK):
            sys.exit(f"benchmark: {path} is missing; build first (scripts/benchmark does)")
    if RUNS > 0:
        start_up()

    if IMPORT_RUNS > 0:
        plan = flight_plan()
        print(f"\nImport of a {len(plan) / 1e6:.1f} MB plan: longest gap between frames in the 500 ms after "
              f"the press (ms), medians (min-max) of {IMPORT_RUNS} runs:\n")
        print("| renderer | 200 with the plan | 404, nothing to read |")
        print("|---|---|---|")
        for name, renderer in RENDERERS:
            # Once first, so that Mesa's shader cache holds what the message
            # bar draws: a new shader is compiled once on a machine.
            import_run(renderer, 200, plan)
            with_plan, without = [], []
            for _ in range(IMPORT_RUNS):
                with_plan.append(import_run(renderer, 200, plan))
                without.append(import_run(renderer, 404, b"{}"))
            with_plan = [gap for gap in with_plan if gap is not None]
            without = [gap for gap in without if gap is not None]
            print(f"| {name} | {cell(with_plan)} | {cell(without)} |")

    if ROUND_TRIPS > 0:
        print(f"\nLong session (RSS, MB, one run each):\n")
        print(f"| renderer | after {FIRST_READING} round trips | after {ROUND_TRIPS} | growth |")
        print("|---|---|---|---|")
        for name, renderer in RENDERERS:
            rss = long_session(renderer)
            first, last = rss[FIRST_READING], rss[ROUND_TRIPS]
            print(f"| {name} | {first:.1f} | {last:.1f} | {last - first:+.1f} |")
    sizes()
    if MICRO > 0:
        micro_benchmarks()


def micro_benchmarks():
    """Runs each micro-benchmark as it is and prints what it prints."""
    for program in MICRO_BENCHMARKS:
        print(f"\n{os.path.basename(program)}:\n", flush=True)
        subprocess.run([program], check=True)


def qt_version():
    try:
        return subprocess.run(["qmake6", "-query", "QT_VERSION"], capture_output=True, text=True).stdout.strip()
    except OSError:
        return "?"


def sizes():
    stage = STAGE
    total = 0
    rows = []
    for folder, _, files in os.walk(stage):
        for name in files:
            path = os.path.join(folder, name)
            size = os.path.getsize(path)
            total += size
            rows.append((os.path.relpath(path, stage), size))
    print(f"\nStaged folder: {total / 1024:.0f} kB")
    for path, size in sorted(rows, key=lambda row: -row[1])[:6]:
        print(f"  {path}: {size / 1024:.0f} kB")


if __name__ == "__main__":
    # Ended from outside: still take the X server down.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        main()
    finally:
        XVFB.terminate()
        XVFB.wait()
