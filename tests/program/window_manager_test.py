#!/usr/bin/env python3
"""The staged program under a real window manager (openbox on an Xvfb display
of the test's own), driven with xdotool: the keep-on-top toggle reaches the
window manager (_NET_WM_STATE_ABOVE) and is remembered across starts; the
window opens where, as large and as maximized as it was closed, on the screen
with its title bar within reach and at a size that fits when its record would
put it elsewhere, and at the default size, placed by the window manager,
without a usable record; the system-wide shortcut brings it forward from
behind another window and sends it back, and one held by another client is
said in the window while the program goes on.

Usage: window_manager_test.py STAGE_DIR"""
import ctypes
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


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def maximize(display_name, window):
    """Asks the window manager to maximize the window, as its title bar's button does."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    event = Event()
    event.client.type = 33  # ClientMessage
    event.client.window = int(window)
    event.client.message_type = x11.XInternAtom(display, b"_NET_WM_STATE", 0)
    event.client.format = 32
    event.client.data[0] = 1  # add
    event.client.data[1] = x11.XInternAtom(display, b"_NET_WM_STATE_MAXIMIZED_VERT", 0)
    event.client.data[2] = x11.XInternAtom(display, b"_NET_WM_STATE_MAXIMIZED_HORZ", 0)
    event.client.data[3] = 1  # from an application
    mask = (1 << 19) | (1 << 20)  # SubstructureNotify, SubstructureRedirect
    x11.XSendEvent(display, x11.XDefaultRootWindow(display), 0, mask, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


class Display:
    """Xvfb with openbox on it; stopped when the test ends."""

    def __init__(self):
        self.xvfb = self.wm = None

    def start(self):
        """Starts both; what was started is stopped by stop() even when this fails."""
        read_end, write_end = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24",
                 "-nolisten", "tcp", "-nolisten", "unix"],
                pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # openbox owns the screen once it has set its supporting window.
        if not wait_for(lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"])):
            raise RuntimeError("openbox did not take the screen")

    def run(self, command):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True)
        return result.stdout

    def stop(self):
        for process in (self.wm, self.xvfb):
            if process is not None:
                process.terminate()
                process.wait()


class Program:
    """One start of the staged program with the test's settings folder."""

    def __init__(self, display, config_home, cache_home, backend="software", **environment):
        self.display = display
        env = dict(display.env, XDG_CONFIG_HOME=config_home, XDG_CACHE_HOME=cache_home,
                   QT_QUICK_BACKEND=backend,
                   # No session bus, and none started for the display:
                   # nothing outlives the test.
                   DBUS_SESSION_BUS_ADDRESS="disabled:",
                   # Nothing listens there: no request leaves this machine.
                   SKYQUILL_SIMBRIEF_URL="http://127.0.0.1:9", SKYQUILL_USAGE_URL="http://127.0.0.1:9")
        env.update(environment)
        if "ASAN_OPTIONS" in env:
            # llvmpipe's shader compiler allocates so often that a full unwind
            # at every allocation keeps an OpenGL start from showing for about
            # a minute. The hosts end with _Exit: their leaks are not checked,
            # and an error's report still names where it happened.
            env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace("fast_unwind_on_malloc=0", "fast_unwind_on_malloc=1")
        self.env = env
        self.process = subprocess.Popen([os.path.join(STAGE, "skyquill")], cwd=STAGE, env=env)
        # A start under the sanitizers beside other suites can take many seconds.
        found = wait_for(lambda: display.run(["xdotool", "search", "--onlyvisible", "--name", "^skyquill$"]).split(),
                         60.0)
        if not found:
            self.process.kill()
            self.process.wait()
            raise RuntimeError("the program's window never appeared")
        self.window = found[0]

    def state(self):
        return self.display.run(["xprop", "-id", self.window, "_NET_WM_STATE"])

    def box(self):
        """The client area: left, top, width, height."""
        geometry = self.display.run(["xdotool", "getwindowgeometry", "--shell", self.window])
        values = dict(line.split("=", 1) for line in geometry.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def size(self):
        return self.box()[2:]

    def frame(self):
        """The window manager's frame around the client: left, top, width, height."""
        info = self.display.run(["xwininfo", "-id", self.window])
        values = dict(line.strip().split(": ", 1) for line in info.splitlines() if ": " in line)
        left, top = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
        width, height = int(values["Width"]), int(values["Height"])
        extents = self.display.run(["xprop", "-id", self.window, "_NET_FRAME_EXTENTS"]).split("=")[-1]
        side_left, side_right, title, bottom = (int(value) for value in extents.split(","))
        return left - side_left, top - title, width + side_left + side_right, height + title + bottom

    def titled(self):
        """The client area with the title bar above it: what the placement
        keeps on the screen (the frame's thin sides and bottom may stick out)."""
        left, top, width, height = self.frame()
        extents = self.display.run(["xprop", "-id", self.window, "_NET_FRAME_EXTENTS"]).split("=")[-1]
        side_left, side_right, _, bottom = (int(value) for value in extents.split(","))
        return left + side_left, top, width - side_left - side_right, height - bottom

    def pixel(self, x, y):
        """The colour drawn at (x, y) of the client area, as ImageMagick names it."""
        return self.display.run(["import", "-window", self.window, "-crop", "1x1+%d+%d" % (x, y),
                                 "-format", "%[pixel:p{0,0}]", "info:-"]).strip()

    def maximized(self):
        return "_NET_WM_STATE_MAXIMIZED_HORZ" in self.state()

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


def keep_on_top(display, config, cache, stored):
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


def on_screen(box, size=(1280, 800)):
    left, top, width, height = box
    return left >= 0 and top >= 0 and left + width <= size[0] and top + height <= size[1]


def first_start(display, config, cache):
    """Without a record the window manager places the window: its title bar
    is on the screen, and so it is at the next start."""
    record = os.path.join(config, "skyquill", "window.json")
    for backend in ["software", ""]:
        if os.path.exists(record):
            os.remove(record)
        program = Program(display, config, cache, backend)
        # 1280 wide on a 1280 wide screen: the frame's sides may stick out.
        frame = program.frame()
        check(frame[0] >= 0 and frame[1] >= 0, "%s: the first window's frame, title bar included, is on the screen (%s)"
              % (backend or "OpenGL", frame))
        check(program.close() == 0, "closed, exit code 0")
        program = Program(display, config, cache, backend)
        check(wait_for(lambda: program.frame() == frame),
              "next start: the same frame %s (%s)" % (frame, program.frame()))
        check(program.close() == 0, "closed, exit code 0")


def harmful_records(display, config, cache):
    """Records that would open a window out of reach or of a size that hurts
    open it on the screen, title bar and all, no smaller than the smallest."""
    record = os.path.join(config, "skyquill", "window.json")
    boxes = [("the largest record", 0, 0, 32767, 32767), ("8192 x 8192", 0, 0, 8192, 8192),
             ("wider than the screen", 0, 0, 12000, 700), ("1 x 1", 100, 100, 1, 1),
             ("20 px at the right edge", 1260, 100, 900, 500), ("5 px at the left edge", -895, 100, 900, 500),
             ("only the bottom 20 px", 300, -480, 900, 500)]
    for name, left, top, width, height in boxes:
        with open(record, "w") as out:
            out.write('{"left":%d,"top":%d,"width":%d,"height":%d,"dpi":96,"maximized":false}'
                      % (left, top, width, height))
        started = time.monotonic()
        program = Program(display, config, cache)
        frame = program.titled()
        width, height = program.size()
        check(on_screen(frame) and width >= 420 and height >= 480,
              "%s: opens on the screen, no smaller than 420 x 480 (title bar and client %s, %d x %d, %.1f s)"
              % (name, frame, width, height, time.monotonic() - started))
        check(program.close() == 0, "closed, exit code 0")

    with open(record, "w") as out:
        out.write('{ "left": 300, "top": 200, "width": 700, "height": 500,\n  "dpi": 96, "maximized": false }\n')
    program = Program(display, config, cache)
    frame = program.frame()
    check(frame == (299, 180, 702, 525),
          "a record with blanks in its JSON is read: the client at 300,200 700 x 500 (frame %s)" % (frame,))
    check(program.close() == 0, "closed, exit code 0")


def placement(display, config, cache):
    record = os.path.join(config, "skyquill", "window.json")
    if os.path.exists(record):
        os.remove(record)
    program = Program(display, config, cache)
    check(program.size() == (1280, 720), "first start: 1280 x 720 (%d x %d)" % program.size())
    display.run(["xdotool", "windowsize", program.window, "900", "650"])
    display.run(["xdotool", "windowmove", program.window, "200", "90"])
    check(wait_for(lambda: program.size() == (900, 650)), "resized to 900 x 650")
    check(wait_for(lambda: program.box()[0] > 150), "moved")
    left_as = program.box()
    check(program.close() == 0, "closed, exit code 0")
    check(os.path.exists(record) and not os.path.exists(record + ".new"), "the placement is kept, whole")

    program = Program(display, config, cache)
    check(wait_for(lambda: program.box() == left_as), "next start: the same box %s (%s)" % (left_as, program.box()))
    maximize(display.name, program.window)
    check(wait_for(program.maximized), "maximized by the window manager")
    check(program.close() == 0, "closed, exit code 0")

    program = Program(display, config, cache)
    check(wait_for(program.maximized), "next start: maximized again")
    check(program.close() == 0, "closed, exit code 0")

    with open(record, "w") as out:
        out.write('{"left":5000,"top":100,"width":900,"height":650,"dpi":96,"maximized":false}')
    program = Program(display, config, cache)
    left, top, width, height = program.titled()
    height -= 20
    check((width, height) == (900, 650) and left >= 0 and top >= 0 and left + width <= 1280 and top + height <= 800,
          "a box at x = 5000 opens fully on the screen, at its size (%d,%d %dx%d)" % (left, top, width, height))
    check(program.close() == 0, "closed, exit code 0")

    program = Program(display, config, cache)
    display.run(["xdotool", "windowsize", program.window, "300", "300"])
    check(wait_for(lambda: program.size() == (420, 480)), "no smaller than 420 x 480 (%d x %d)" % program.size())
    program.close()

    for broken in ["", "{\"left\":10,\"to", "not a record at all"]:
        with open(record, "w") as out:
            out.write(broken)
        program = Program(display, config, cache)
        check(program.size() == (1280, 720), "record %r: the default size (%d x %d)" % ((broken,) + program.size()))
        program.close()


def icon_and_closing_keys(display, config, cache):
    """The window carries the program's icon for the window list, and Ctrl+W
    and Ctrl+Q close it as the close button does: the placement and a theme
    toggle still pending (written 400 ms after it) are written."""
    settings = os.path.join(config, "skyquill", "settings.json")
    stored = lambda text: os.path.exists(settings) and text in open(settings).read()
    record = os.path.join(config, "skyquill", "window.json")
    for key, dark in [("ctrl+w", "true"), ("ctrl+q", "false")]:
        if os.path.exists(record):
            os.remove(record)
        program = Program(display, config, cache)
        icons = display.run(["xprop", "-id", program.window, "_NET_WM_ICON"])
        check("Icon (48 x 48)" in icons and "Icon (128 x 128)" in icons,
              "the window's icon (_NET_WM_ICON) in 48 and 128 px: %r" % icons[:60])
        # The theme button, at the top bar's right end.
        width, _ = program.size()
        program.click(width - 24, 28)
        display.run(["xdotool", "key", "--window", program.window, key])
        check(program.process.wait(timeout=20) == 0, "%s: closed, exit code 0" % key)
        check(os.path.exists(record), "%s: the placement is kept" % key)
        check(stored('"sq.pref.isDarkMode":%s' % dark), "%s: the toggle just before is written" % key)


def active_window(display):
    value = display.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]).split("#")[-1].strip()
    return int(value, 16) if value.startswith("0x") else 0


class OtherWindow:
    """A window of another client, to be the one in front."""

    def __init__(self, display):
        self.process = subprocess.Popen(["xmessage", "-geometry", "300x100+700+500", "another program"],
                                        env=display.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        found = wait_for(lambda: display.run(["xdotool", "search", "--onlyvisible", "--class", "xmessage"]).split())
        if not found:
            raise RuntimeError("the other window never appeared")
        self.window = int(found[0])

    def close(self):
        self.process.terminate()
        self.process.wait()


class KeyHolder:
    """Another client holding Ctrl+Shift+C on the root window (with the lock
    masks): the grab the program asks for is refused."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_int]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.name.encode())
        keycode = self.x11.XKeysymToKeycode(self.display, ord("c"))
        for locks in (0, 2, 16, 18):
            self.x11.XGrabKey(self.display, keycode, 4 | 1 | locks, self.x11.XDefaultRootWindow(self.display), 0, 1, 1)
        self.x11.XSync(self.display, 0)

    def close(self):
        self.x11.XCloseDisplay(self.display)


def message_shown(display, program):
    """Whether the message bar (its dark grey) shows at the window's bottom."""
    width, height = program.size()
    shot = subprocess.run(["import", "-window", program.window, "-crop", "1x1+%d+%d" % (width // 2, height - 26),
                           "-depth", "8", "rgb:-"], env=display.env, capture_output=True).stdout
    return shot == bytes([0x32, 0x32, 0x32])


def global_shortcut(display, config, cache):
    record = os.path.join(config, "skyquill", "window.json")
    if os.path.exists(record):
        os.remove(record)
    program = Program(display, config, cache)
    own = int(program.window)
    other = OtherWindow(display)
    try:
        display.run(["xdotool", "windowactivate", "--sync", str(other.window)])
        check(wait_for(lambda: active_window(display) == other.window), "another window is in front")
        display.run(["xdotool", "key", "--clearmodifiers", "ctrl+shift+c"])
        check(wait_for(lambda: active_window(display) == own), "Ctrl+Shift+C brings the program to the front")
        display.run(["xdotool", "key", "--clearmodifiers", "ctrl+shift+c"])
        check(wait_for(lambda: active_window(display) == other.window),
              "pressed again, it goes back behind and the other window has the keyboard again")
        display.run(["xdotool", "key", "--clearmodifiers", "ctrl+shift+c"])
        check(wait_for(lambda: active_window(display) == own), "and comes forward once more")
        # Held down, the keyboard repeats the key: the window comes forward
        # once and stays.
        display.run(["xdotool", "windowactivate", "--sync", str(other.window)])
        display.run(["xdotool", "keydown", "--clearmodifiers", "ctrl+shift+c"])
        seen = set()
        for _ in range(15):
            time.sleep(0.1)
            seen.add(active_window(display))
        check(seen == {own}, "held down, it comes forward once and stays in front (%s)" % sorted(seen))
        display.run(["xdotool", "keyup", "ctrl+shift+c"])
        check(not message_shown(display, program), "no message while the shortcut is the program's")
        check(program.close() == 0, "closed, exit code 0")
        stored = os.path.join(config, "skyquill", "settings.json")

        holder = KeyHolder(display)
        try:
            program = Program(display, config, cache)
            own = int(program.window)
            check(wait_for(lambda: message_shown(display, program)),
                  "held by another client: the program says so in its window")
            display.run(["xdotool", "windowactivate", "--sync", str(other.window)])
            display.run(["xdotool", "key", "--clearmodifiers", "ctrl+shift+c"])
            check(not wait_for(lambda: active_window(display) == own, 1.0), "and the shortcut stays the other's")
            display.run(["xdotool", "windowactivate", "--sync", program.window])
            check(wait_for(lambda: active_window(display) == own), "the program still comes to the front on a click")
            check(program.close() == 0, "closed, exit code 0")
        finally:
            holder.close()

        with open(stored, "w") as out:
            out.write('{"sq.pref.globalShortcut":""}')
        program = Program(display, config, cache)
        own = int(program.window)
        display.run(["xdotool", "windowactivate", "--sync", str(other.window)])
        display.run(["xdotool", "key", "--clearmodifiers", "ctrl+shift+c"])
        check(not wait_for(lambda: active_window(display) == own, 1.0), "switched off in the settings: no shortcut")
        check(not message_shown(display, program), "and no message")
        check(program.close() == 0, "closed, exit code 0")
        os.remove(stored)
    finally:
        other.close()


def main():
    with tempfile.TemporaryDirectory() as work:
        config, cache = os.path.join(work, "config"), os.path.join(work, "cache")
        settings = os.path.join(config, "skyquill", "settings.json")
        stored = lambda text: os.path.exists(settings) and text in open(settings).read()
        display = Display()
        try:
            display.start()
            keep_on_top(display, config, cache, stored)
            global_shortcut(display, config, cache)
            placement(display, config, cache)
            first_start(display, config, cache)
            harmful_records(display, config, cache)
            # Folders of its own: its theme toggles leave the others' alone.
            icon_and_closing_keys(display, os.path.join(work, "keys-config"), os.path.join(work, "keys-cache"))
        finally:
            display.stop()
    if failures:
        sys.exit("%d check(s) failed" % len(failures))


if __name__ == "__main__":
    main()
