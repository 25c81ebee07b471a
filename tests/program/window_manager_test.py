#!/usr/bin/env python3
"""The staged program under a real window manager (openbox on an Xvfb display
of the test's own), driven with xdotool: the keep-on-top toggle reaches the
window manager (_NET_WM_STATE_ABOVE) and is remembered across starts.

Usage: window_manager_test.py STAGE_DIR"""
import os
import subprocess
import sys
import tempfile
import time

STAGE = os.path.abspath(sys.argv[1])
HERE = os.path.dirname(os.path.abspath(__file__))
CLOSE_WINDOW = os.path.join(HERE, "..", "..", "packaging", "linux", "tests", "close_window.py")
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def wait_for(predicate, seconds=10.0):
    deadline = time.monotonic() + seconds
    while True:
        value = predicate()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.05)


class Display:
    """Xvfb with openbox on it; stopped when the test ends."""

    def __init__(self, work):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.name = ":" + pipe.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # openbox owns the screen once it has set its supporting window.
        wait_for(lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]))

    def run(self, command):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True)
        return result.stdout

    def stop(self):
        for process in (self.wm, self.xvfb):
            process.terminate()
            process.wait()


class Program:
    """One start of the staged program with the test's settings folder."""

    def __init__(self, display, config_home, cache_home):
        self.display = display
        env = dict(display.env, XDG_CONFIG_HOME=config_home, XDG_CACHE_HOME=cache_home,
                   QT_QUICK_BACKEND="software",
                   # Nothing listens there: no request leaves this machine.
                   SKYQUILL_SIMBRIEF_URL="http://127.0.0.1:9", SKYQUILL_USAGE_URL="http://127.0.0.1:9")
        self.process = subprocess.Popen([os.path.join(STAGE, "skyquill")], cwd=STAGE, env=env)
        found = wait_for(lambda: display.run(["xdotool", "search", "--onlyvisible", "--name", "^skyquill$"]).split())
        if not found:
            raise RuntimeError("the program's window never appeared")
        self.window = found[0]

    def state(self):
        return self.display.run(["xprop", "-id", self.window, "_NET_WM_STATE"])

    def size(self):
        geometry = self.display.run(["xdotool", "getwindowgeometry", "--shell", self.window])
        values = dict(line.split("=", 1) for line in geometry.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def click(self, x, y):
        self.display.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", "1"])

    def click_pin(self):
        # The top bar's right end: the theme button (48 wide), the pin left of it.
        width, _ = self.size()
        self.click(width - 48 - 24, 28)

    def close(self):
        subprocess.run([sys.executable, CLOSE_WINDOW, self.window], env=self.display.env, check=True)
        return self.process.wait(timeout=20)


def kept_above(program):
    return "_NET_WM_STATE_ABOVE" in program.state()


def main():
    with tempfile.TemporaryDirectory() as work:
        config, cache = os.path.join(work, "config"), os.path.join(work, "cache")
        settings = os.path.join(config, "skyquill", "settings.json")
        stored = lambda text: os.path.exists(settings) and text in open(settings).read()
        display = Display(work)
        try:
            program = Program(display, config, cache)
            check(not kept_above(program), "first start: not kept above")
            program.click_pin()
            check(wait_for(lambda: kept_above(program)), "the pin keeps the window above (_NET_WM_STATE_ABOVE)")
            check(wait_for(lambda: stored('"sq.pref.keepOnTop":true')), "the choice is stored")
            check(program.close() == 0, "closed, exit code 0")

            program = Program(display, config, cache)
            check(wait_for(lambda: kept_above(program)), "next start: kept above again")
            program.click_pin()
            check(wait_for(lambda: not kept_above(program)), "the pin lets the window go")
            check(wait_for(lambda: stored('"sq.pref.keepOnTop":false')), "the release is stored")
            check(program.close() == 0, "closed, exit code 0")

            program = Program(display, config, cache)
            check(not wait_for(lambda: kept_above(program), 1.0), "third start: not kept above")
            check(program.close() == 0, "closed, exit code 0")
        finally:
            display.stop()
    if failures:
        sys.exit("%d check(s) failed" % len(failures))


if __name__ == "__main__":
    main()
