#!/usr/bin/env python3
"""The Windows program's start beside R2 built for Windows, under Wine.

scripts/benchmark-windows builds and stages both with the same Windows Qt SDK:
  Skyquill  build-windows-app/stage/skyquill.exe, the shipped folder (Win32 host,
            engine, data/app.so)
  R2        build-windows-app/bench/stage/expected_clearance_reference.exe: the
            expected-clearance screen in stock Material controls
            (bench/expected_clearance_reference), the same fonts

Both run with Qt Quick's software renderer (set in the prefix, as the Windows
tests do: the only one that draws inside the host's child window under Wine), on a
private Xvfb, each under frame_watch, which finds the program's top-level X window
by its title (the prefix's own processes map windows too). Figures:

  first drawn content   exec of wine to the first look at the window that shows
                        drawn content, not one colour all over
  CPU to 3 s            user + system time from exec to 3 s: the program's process
                        (all threads), and that plus what the prefix's other
                        processes (wineserver, explorer's desktop, services...)
                        spent in the same 3 s, which under Wine is the program's
                        share of them: nothing else runs in the prefix then. At
                        rest they spend none (checked before every pair of runs)
  RSS / PSS / anonymous memory of the program's process at 4 s

Warm start: one prefix, created and its desktop started before anything is measured
and kept up (one Wine server) for the whole run; each program started once before
the measured runs, which alternate A B A B. First start: each program once in a new
prefix of its own (its desktop already up), the first start after an installation.

Environment: RUNS (9), FIRST_STARTS (3; 0 skips them), SKYQUILL_WINDOWS_STAGE,
R2_WINDOWS_STAGE, WORK (build-windows-app/wine-benchmark).
"""
import os
import signal
import subprocess
import sys
import time

from measuring import FrameWatch, cell, cpu_ms, memory_mb, ratio_of, start_xvfb, twice

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STAGE = os.path.abspath(os.environ.get("SKYQUILL_WINDOWS_STAGE", os.path.join(ROOT, "build-windows-app/stage")))
R2_STAGE = os.path.abspath(os.environ.get("R2_WINDOWS_STAGE", os.path.join(ROOT, "build-windows-app/bench/stage")))
WORK = os.path.abspath(os.environ.get("WORK", os.path.join(ROOT, "build-windows-app/wine-benchmark")))
WATCH = os.path.join(ROOT, "build/bench/frame_watch")
RUNS = int(os.environ.get("RUNS", "9"))
FIRST_STARTS = int(os.environ.get("FIRST_STARTS", "3"))
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"

# Label, staged folder, program, its window's title.
PROGRAMS = [("Skyquill", STAGE, "skyquill.exe", "skyquill"),
            ("R2", R2_STAGE, "expected_clearance_reference.exe", "expected-clearance reference")]


def command_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return ""


class Prefix:
    """A Wine prefix of its own, its server kept up and its desktop started."""

    def __init__(self, path, display):
        self.path = path
        self.env = dict(os.environ, DISPLAY=display, WINEPREFIX=path, WINEARCH="win64", WINEDEBUG="-all",
                        # Mono and Gecko are never wanted: their installers would ask for downloads.
                        WINEDLLOVERRIDES="mscoree,mshtml=",
                        # Nothing leaves the machine: both services point at a closed local port.
                        SKYQUILL_USAGE_URL="http://127.0.0.1:9", SKYQUILL_SIMBRIEF_URL="http://127.0.0.1:9")
        for name in ("QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)
        subprocess.run(["rm", "-rf", path], check=True)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.run(WINE, "wineboot", "-i")
        # Wine hands no QT_* variable on from Linux: the user's environment inside the prefix.
        self.run(WINE, "reg", "add", r"HKCU\Environment", "/v", "QT_QUICK_BACKEND", "/d", "software", "/f")
        self.run(WINESERVER, "-w")
        # One server for the whole run, its desktop process up before anything is timed.
        self.run(WINESERVER, "-p")
        self.run(WINE, "cmd", "/c", "exit")
        time.sleep(2)

    def run(self, *command):
        subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)

    def processes(self, leave_out=()):
        """The processes running in this prefix (wineserver, explorer, services...)."""
        wanted = b"WINEPREFIX=" + self.path.encode()
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) in leave_out:
                continue
            try:
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    if wanted in environ.read().split(b"\0"):
                        pids.append(int(entry))
            except OSError:
                pass
        return pids

    def cpu_of(self, pids):
        total = {}
        for pid in pids:
            try:
                total[pid] = cpu_ms(pid)
            except OSError:
                pass
        return total

    def close(self):
        self.run(WINESERVER, "-k")


class Watched(FrameWatch):
    """One program started under frame_watch in its staged folder, followed by its window's
    title (the prefix maps windows of its own); its frames are not kept."""

    KEEPS_FRAMES = False
    WAIT_SECONDS = 90
    STOP_SECONDS = 30

    def __init__(self, prefix, stage, program, title):
        super().__init__([WATCH, "--until-painted", "--name", title, "--", WINE, "./" + program],
                         cwd=stage, env=prefix.env, stdin=subprocess.DEVNULL)


def one_start(prefix, stage, program, title, memory=True):
    """First drawn content, CPU to 3 s (the process, and with the prefix's others), memory at 4 s."""
    others = prefix.processes()
    before = prefix.cpu_of(others)
    watched = Watched(prefix, stage, program, title)
    try:
        result = {"first drawn content (ms)": float(watched.wait_for("painted_ms"))}
        watched.sleep_until(3000)
        own = cpu_ms(watched.pid)
        # Processes that started since (none, once the desktop is up) count from zero.
        now = prefix.cpu_of(prefix.processes(leave_out=(watched.pid, watched.process.pid)))
        spent = {pid: cpu - before.get(pid, 0.0) for pid, cpu in now.items()}
        result["CPU to 3 s, the program's process (ms)"] = own
        result["CPU to 3 s, with the prefix's Wine processes (ms)"] = own + sum(spent.values())
        result["CPU to 3 s, of them wineserver (ms)"] = sum(cpu for pid, cpu in spent.items()
                                                            if command_name(pid).startswith("wineserver"))
        print("# the prefix's processes to 3 s: " + ", ".join(
            f"{command_name(pid) or pid} {cpu:.0f}" for pid, cpu in sorted(spent.items(), key=lambda item: -item[1])
            if cpu > 0), file=sys.stderr, flush=True)
        if memory:
            watched.sleep_until(4000)
            rss, pss, anonymous = memory_mb(watched.pid)
            result.update({"RSS at 4 s (MB)": rss, "PSS at 4 s (MB)": pss, "anonymous at 4 s (MB)": anonymous})
        return result
    finally:
        watched.stop()
        # Wine's server tidies up after the process: not in the next start's figures.
        time.sleep(1)


def at_rest(prefix, seconds=3.0):
    """CPU the prefix's processes spend with no program running: the floor of the shared figure."""
    pids = prefix.processes()
    before = prefix.cpu_of(pids)
    time.sleep(seconds)
    after = prefix.cpu_of(pids)
    return sum(cpu - before.get(pid, 0.0) for pid, cpu in after.items())


def print_table(results):
    print("| figure | Skyquill | R2 | Skyquill / R2 |")
    print("|---|---|---|---|")
    for key, by_label in results.items():
        ours, theirs = by_label.get("Skyquill", []), by_label.get("R2", [])
        print(f"| {key} | {cell(ours)} | {cell(theirs)} | {ratio_of(ours, theirs)} |")


def wine_version():
    return subprocess.run([WINE, "--version"], capture_output=True, text=True).stdout.strip()


def main():
    for label, stage, program, _ in PROGRAMS:
        if not os.path.isfile(os.path.join(stage, program)):
            sys.exit(f"benchmark-windows: {os.path.join(stage, program)} is missing; stage first")
    if not os.access(WATCH, os.X_OK):
        sys.exit(f"benchmark-windows: {WATCH} is missing; build first")
    xvfb, display = start_xvfb("1600x1000x24", "benchmark-windows")
    try:
        def add(table, key, label, value):
            table.setdefault(key, {}).setdefault(label, []).append(value)

        first = {}
        for attempt in range(FIRST_STARTS):
            for label, stage, program, title in PROGRAMS:
                prefix = Prefix(os.path.join(WORK, "first-start-prefix"), display)
                try:
                    figures = twice(one_start, prefix, stage, program, title, memory=False)
                finally:
                    prefix.close()
                for key, value in figures.items():
                    add(first, key, label, value)
                print(f"# first start {label}: " + ", ".join(f"{k} {v:.1f}" for k, v in figures.items()),
                      file=sys.stderr, flush=True)

        prefix = Prefix(os.path.join(WORK, "prefix"), display)
        try:
            server = prefix.processes()
            for label, stage, program, title in PROGRAMS:
                twice(one_start, prefix, stage, program, title, memory=False)
            warm, rest = {}, []
            for run in range(RUNS):
                rest.append(at_rest(prefix))
                for label, stage, program, title in PROGRAMS:
                    figures = twice(one_start, prefix, stage, program, title)
                    for key, value in figures.items():
                        add(warm, key, label, value)
                    print(f"# run {run + 1}/{RUNS} {label}: " + ", ".join(f"{k} {v:.1f}" for k, v in figures.items()),
                          file=sys.stderr, flush=True)
            gone = [pid for pid in server if not os.path.exists(f"/proc/{pid}")]
            if gone:
                print(f"# the prefix's processes {gone} ended during the run: its server was started anew",
                      file=sys.stderr, flush=True)
        finally:
            prefix.close()

        load = os.getloadavg()
        print(f"Windows program under {wine_version()}, Qt Quick software renderer, Xvfb; medians (min-max) of "
              f"{RUNS} warm starts, interleaved; {os.cpu_count()} cores, load {load[0]:.1f} {load[1]:.1f} "
              f"{load[2]:.1f} at the end.\n")
        print_table(warm)
        print(f"\nThe prefix's processes at rest, 3 s before each pair of runs: {cell(rest)} ms of CPU.")
        if first:
            print(f"\nFirst start, each program in a new prefix ({FIRST_STARTS} run{'s' if FIRST_STARTS != 1 else ''} each):\n")
            print_table(first)
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    # Ended from outside: still take the X server and the prefix's server down.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    main()
