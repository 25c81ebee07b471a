#!/usr/bin/env python3
"""How the staged program ends, under openbox on an Xvfb display of the test's
own, in a user, mount and network namespace of its own with only loopback,
where the one name server (127.0.0.1:53, a listener of the test's) takes every
query and never answers:

- closed while a name lookup hangs, it ends at once rather than when the
  lookup gives up;
- its window destroyed by another X client, it ends, its placement kept;
- SIGTERM, SIGINT and SIGHUP end it as the close button does: a theme toggled
  just before is stored, the placement kept, exit code 0;
- a second start brings the running window to the front and exits 0, also
  when both start at once.

Usage: ending_test.py STAGE_DIR"""
import ctypes
import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

if os.environ.get("SKYQUILL_ENDING_TEST_NAMESPACE") != "1":
    # The namespaces first: the name server and its resolv.conf are the
    # test's own, and nothing can leave the machine.
    os.environ["SKYQUILL_ENDING_TEST_NAMESPACE"] = "1"
    os.execvp("unshare", ["unshare", "--user", "--map-root-user", "--mount", "--net", "--",
                          sys.executable] + sys.argv)

import window_manager_test as wm  # noqa: E402  (Display, Program, STAGE from argv)
from window_manager_test import check, wait_for  # noqa: E402

LOOKUP_LIMIT = 30  # the resolver's wait for an answer that never comes, seconds


class SilentNameServer:
    """Takes every query on 127.0.0.1:53 and answers none; counts them."""

    def __init__(self):
        self.queries = 0
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 53))
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            self.socket.recvfrom(4096)
            self.queries += 1


def isolate_names(work):
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    resolv = os.path.join(work, "resolv.conf")
    with open(resolv, "w") as out:
        out.write("nameserver 127.0.0.1\noptions timeout:%d attempts:1\n" % LOOKUP_LIMIT)
    subprocess.run(["mount", "--bind", resolv, "/etc/resolv.conf"], check=True)
    return SilentNameServer()


def destroy_window(display_name, window):
    """Destroys the window from another X client, as a broken panel or a
    script might."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    x11.XDestroyWindow(display, int(window))
    x11.XCloseDisplay(display)


def window_gone(display, window):
    return window not in display.run(["xdotool", "search", "--name", "^skyquill$"]).split()


def ended_within(process, seconds):
    try:
        process.wait(timeout=seconds)
        return True
    except subprocess.TimeoutExpired:
        return False


def hanging_lookup(display, config, cache, names):
    # "Skip to end" opens the summary screen, whose usage report looks its
    # server's name up: that lookup hangs.
    program = wm.Program(display, config, cache, SKYQUILL_USAGE_URL="http://usage.skyquill.test:9")
    program.click(640, 627)
    check(wait_for(lambda: names.queries > 0), "the usage report's name lookup is under way (%d queries)"
          % names.queries)
    subprocess.run([sys.executable, wm.CLOSE_WINDOW, program.window], env=display.env, check=True)
    wait_for(lambda: window_gone(display, program.window))
    gone = time.monotonic()
    ended = ended_within(program.process, LOOKUP_LIMIT - 10)
    check(ended and program.process.returncode == 0,
          "closed while the lookup hangs: ends %.2f s after its window went, exit %s (the lookup waits %d s)"
          % (time.monotonic() - gone, program.process.returncode, LOOKUP_LIMIT))
    if not ended:
        program.process.kill()
        program.process.wait()


def destroyed_by_another_client(display, config, cache, record):
    if os.path.exists(record):
        os.remove(record)
    program = wm.Program(display, config, cache)
    display.run(["xdotool", "windowmove", program.window, "200", "90"])
    check(wait_for(lambda: program.box()[0] > 150), "moved")
    destroy_window(display.name, program.window)
    gone = time.monotonic()
    ended = ended_within(program.process, 10)
    check(ended and program.process.returncode == 0,
          "its window destroyed by another client: ends after %.2f s, exit %s"
          % (time.monotonic() - gone, program.process.returncode))
    if not ended:
        program.process.kill()
        program.process.wait()
    check(os.path.exists(record) and '"left":200' in open(record).read(),
          "the placement is kept (%s)" % (open(record).read() if os.path.exists(record) else "no record"))


def signals(display, config, cache, settings, record):
    dark = False
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        name = signal.Signals(number).name
        if os.path.exists(record):
            os.remove(record)
        program = wm.Program(display, config, cache)
        width, _ = program.size()
        # The theme button, at the top bar's right end; the flag is written
        # 400 ms after the last toggle.
        # The page beside the cards changes colour once the click is taken;
        # a signal sent before that would find no toggle to write.
        page = program.pixel(4, 80)
        program.click(width - 24, 28)
        dark = not dark
        check(wait_for(lambda: program.pixel(4, 80) != page), "%s: the theme changes on screen" % name)
        program.process.send_signal(number)
        ended = ended_within(program.process, 10)
        check(ended and program.process.returncode == 0, "%s: ends, exit %s" % (name, program.process.returncode))
        if not ended:
            program.process.kill()
            program.process.wait()
        stored = open(settings).read() if os.path.exists(settings) else ""
        check('"sq.pref.isDarkMode":%s' % ("true" if dark else "false") in stored,
              "%s: the theme toggled just before is stored (%s)" % (name, stored))
        check(os.path.exists(record), "%s: the placement is kept" % name)


def active_window(display):
    value = display.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]).split()[-1]
    return int(value, 16) if value.startswith("0x") else 0


def second_start(display, config, cache):
    program = wm.Program(display, config, cache)
    display.run(["xdotool", "windowminimize", program.window])
    check(wait_for(lambda: "_NET_WM_STATE_HIDDEN" in program.state()), "the first window minimised")
    second = subprocess.Popen([os.path.join(wm.STAGE, "skyquill")], cwd=wm.STAGE, env=program.env)
    ended = ended_within(second, 10)
    check(ended and second.returncode == 0, "a second start exits, exit %s" % second.returncode)
    if not ended:
        second.kill()
        second.wait()
    check(wait_for(lambda: "_NET_WM_STATE_HIDDEN" not in program.state()
                   and active_window(display) == int(program.window)),
          "the first window is back in front, active (%s)" % program.state().strip())
    check(program.process.poll() is None, "the first goes on")
    check(program.close() == 0, "closed, exit code 0")

    both = [subprocess.Popen([os.path.join(wm.STAGE, "skyquill")], cwd=wm.STAGE, env=program.env)
            for _ in range(2)]
    check(wait_for(lambda: any(process.poll() is not None for process in both)),
          "two started at once: one of them exits")
    check([process.returncode for process in both if process.poll() is not None] == [0],
          "with exit code 0, the other runs on")
    windows = wait_for(lambda: display.run(["xdotool", "search", "--onlyvisible", "--name", "^skyquill$"]).split())
    check(len(windows) == 1, "one window (%s)" % windows)
    for window in windows:
        subprocess.run([sys.executable, wm.CLOSE_WINDOW, window], env=display.env, check=True)
    for process in both:
        check(ended_within(process, 20) and process.returncode == 0, "each ended with exit code 0")


def main():
    with tempfile.TemporaryDirectory() as work:
        names = isolate_names(work)
        config, cache = os.path.join(work, "config"), os.path.join(work, "cache")
        settings = os.path.join(config, "skyquill", "settings.json")
        record = os.path.join(config, "skyquill", "window.json")
        display = wm.Display()
        try:
            display.start()
            hanging_lookup(display, config, cache, names)
            destroyed_by_another_client(display, config, cache, record)
            signals(display, config, cache, settings, record)
            second_start(display, config, cache)
        finally:
            display.stop()
    if wm.failures:
        sys.exit("%d check(s) failed" % len(wm.failures))


if __name__ == "__main__":
    main()
