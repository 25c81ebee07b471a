#!/usr/bin/env python3
"""The whole workflow flown by keyboard under Debian's Orca screen reader,
with what Orca speaks read from its debug log: the staged program on an Xvfb
display of the test's own with openbox, a private D-Bus session bus and the
AT-SPI bus, Orca with a speech server that plays nothing (tests/program/orca),
and both services on loopback peers of the test.

Usage: orca_walkthrough_test.py STAGE_DIR"""
import http.server
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

STAGE = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None
HERE = os.path.dirname(os.path.abspath(__file__))
RUN_ORCA = os.path.join(HERE, "orca", "run_orca.py")

from window_manager_test import check, failures, wait_for  # noqa: E402


class Processes:
    """What the test starts, each in a process group of its own so that
    stopping one also stops what it started (the buses' activated services)."""

    def __init__(self):
        self.started = []

    def start(self, command, env, **options):
        process = subprocess.Popen(command, env=env, start_new_session=True, **options)
        self.started.append(process)
        return process

    @staticmethod
    def group_gone(group):
        """No process of the group runs any more (zombies aside)."""
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[2]) == group and fields[0] != "Z":
                return False
        return True

    def stop_all(self):
        for process in reversed(self.started):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
            # What the process started, too (the registry daemon that the
            # AT-SPI bus starts outlives its parent).
            if not wait_for(lambda: self.group_gone(process.pid), 3):
                os.killpg(process.pid, signal.SIGKILL)
            if process.poll() is None:
                process.wait()
        self.started.clear()


class SimbriefPeer(http.server.BaseHTTPRequestHandler):
    """The flight-plan fetcher on loopback: pilot 1 has a plan, every other
    pilot gets an answer that holds none, which the import reports."""

    def do_GET(self):
        query = urllib.parse.parse_qs(urllib.parse.urlparse(self.path).query)
        if query.get("userid") == ["1"]:
            body = {"general": {"route": "KEPEK1A KEPEK Y163 NATOR"}, "destination": {"icao_code": "EDDF"}}
        else:
            body = {"fetch": {"status": "Error: Unknown UserID"}}
        data = json.dumps(body).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.rfile.read(length)
        data = b'{"id":"r1"}'
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


class Desktop:
    """An X display with openbox, a D-Bus session bus and the AT-SPI bus on
    it, and Orca listening; everything the test starts is stopped by stop()."""

    def __init__(self, work, processes):
        self.processes = processes
        self.work = work
        read_end, write_end = os.pipe()
        processes.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24",
                         "-nolisten", "tcp", "-nolisten", "unix"],
                        dict(os.environ), pass_fds=[write_end],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            display = ":" + pipe.readline().strip()
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(work, "config"),
                        XDG_CACHE_HOME=os.path.join(work, "cache"),
                        XDG_DATA_HOME=os.path.join(work, "data"),
                        GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="0")
        for name in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER"):
            self.env.pop(name, None)
        processes.start(["openbox", "--sm-disable"], self.env,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for(lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"])):
            raise RuntimeError("openbox never took the screen")

        read_end, write_end = os.pipe()
        processes.start(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write_end],
                        self.env, pass_fds=[write_end], stdout=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = pipe.readline().strip()
        processes.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1",
                         "--screen-reader=1"], self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        address = wait_for(self.accessibility_bus)
        if not address:
            raise RuntimeError("the AT-SPI bus never came up")

        self.log = os.path.join(work, "orca.log")
        prefs = os.path.join(work, "orca-prefs")
        os.makedirs(prefs)
        self.orca = processes.start(["/usr/bin/python3", RUN_ORCA, self.log, prefs], self.env,
                                    stdout=open(os.path.join(work, "orca.out"), "w"),
                                    stderr=subprocess.STDOUT)
        # Orca is listening once it has told the user it is on.
        if not wait_for(lambda: self.spoken_since(0), 30):
            raise RuntimeError("Orca never spoke:\n" + open(os.path.join(work, "orca.out")).read())

    def accessibility_bus(self):
        """The AT-SPI bus's address, once the launcher started above owns its
        name (asked without activating a second launcher)."""
        owned = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                "string:org.a11y.Bus"], env=self.env, capture_output=True, text=True)
        if "true" not in owned.stdout:
            return None
        result = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                                env=self.env, capture_output=True, text=True)
        return result.returncode == 0 and result.stdout.strip()

    def run(self, command):
        return subprocess.run(command, env=self.env, capture_output=True, text=True).stdout

    def log_lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, errors="replace") as log:
            return log.read().splitlines()

    def spoken_since(self, mark):
        """The utterances logged after the first `mark` utterances."""
        spoken = []
        for line in self.log_lines():
            found = re.search(r"SPEECH OUTPUT: '(.*)' ?(?:\{.*\})?(?: voice=\S+)?$", line)
            if found:
                spoken.append(found.group(1))
        return spoken[mark:]

    def mark(self):
        return len(self.spoken_since(0))

    def wait_spoken(self, mark, predicate, seconds=8):
        """Waits until something spoken after `mark` fulfils `predicate`."""
        return wait_for(lambda: [text for text in self.spoken_since(mark) if predicate(text)], seconds)


class Program:
    """One start of the staged program, its services on the test's peer."""

    def __init__(self, desktop, processes, peer_url):
        self.desktop = desktop
        env = dict(desktop.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QUICK_BACKEND="software",
                   SKYQUILL_SIMBRIEF_URL=peer_url, SKYQUILL_USAGE_URL=peer_url)
        self.process = processes.start([os.path.join(STAGE, "skyquill")], env, cwd=STAGE)
        found = wait_for(lambda: desktop.run(["xdotool", "search", "--onlyvisible", "--name", "^skyquill$"]).split())
        if not found:
            raise RuntimeError("the program's window never appeared")
        self.window = found[0]

    def keys(self, *keys):
        for key in keys:
            self.desktop.run(["xdotool", "key", "--clearmodifiers", key])
            time.sleep(0.15)

    def type(self, text):
        self.desktop.run(["xdotool", "type", "--delay", "120", text])

    def tab_to(self, name, backwards=False, most=24, unless=None):
        """Tabs on until Orca speaks `name` (and not `unless`); returns what it
        spoke for that stop (empty when the name was never reached)."""
        for _ in range(most):
            mark = self.desktop.mark()
            self.keys("shift+Tab" if backwards else "Tab")
            spoken = self.desktop.wait_spoken(mark, lambda text: True, 3)
            wait_for(lambda: False, 0.3)  # what the stop speaks after its name
            stop = " ".join(self.desktop.spoken_since(mark))
            print("     Tab: %r" % stop, flush=True)
            if name in stop and not (unless and unless in stop):
                return stop
            if not spoken:
                break
        return ""


def speech_after(program, action, expected, seconds=8):
    """Runs `action` and returns everything spoken until `expected` (a text,
    or a list of texts all of which must be spoken) or the time is up."""
    wanted = [expected] if isinstance(expected, str) else expected
    desktop = program.desktop
    mark = desktop.mark()
    action()
    print("     then: %r" % " ".join(desktop.spoken_since(mark)), flush=True)
    wait_for(lambda: all(text in " ".join(desktop.spoken_since(mark)) for text in wanted), seconds)
    return " ".join(desktop.spoken_since(mark))


def spoke(what, spoken, expected):
    wanted = [expected] if isinstance(expected, str) else expected
    check(all(text in spoken for text in wanted), "%s: %r spoken (%r)" % (what, wanted, spoken))


def word_queries_answer(desktop, field_name):
    """Asks the field named `field_name` for the word, sentence and line at
    and around the end of its text, as a screen reader moving by words does;
    true when every query is answered."""
    probe = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "orca", "text_queries.py"), "skyquill", field_name],
                           env=desktop.env, capture_output=True, text=True, timeout=60)
    print(probe.stdout + probe.stderr, end="", flush=True)
    return probe.returncode == 0


def walkthrough(desktop, processes, peer_url):
    # The expected-clearance screen: named, the focus in its first field.
    mark = desktop.mark()
    program = Program(desktop, processes, peer_url)
    desktop.wait_spoken(mark, lambda text: "Clearance Limit" in text, 10)
    spoken = " ".join(desktop.spoken_since(mark))
    spoke("the program starts", spoken, ["Expected clearance screen", "Clearance Limit"])
    program.type("EDDF")

    # The import: its error and its success spoken.
    stop = program.tab_to("SimBrief Pilot ID", backwards=True)
    check(bool(stop), "the pilot ID field is reached by Tab (%r)" % stop)
    program.type("2")
    stop = program.tab_to("Load SimBrief Data")
    check(bool(stop), "the import button is reached by Tab (%r)" % stop)
    spoken = speech_after(program, lambda: program.keys("space"), "Fehler beim Laden der SimBrief Daten")
    spoke("a failed import", spoken, "Fehler beim Laden der SimBrief Daten")
    stop = program.tab_to("Save SimBrief ID", backwards=True)
    spoke("the tick box", stop, ["Save SimBrief ID", "not checked"])
    stop = program.tab_to("SimBrief Pilot ID", backwards=True)
    program.keys("BackSpace")
    program.type("1")
    program.tab_to("Load SimBrief Data")
    spoken = speech_after(program, lambda: program.keys("space"), "SimBrief Daten erfolgreich geladen")
    spoke("a successful import", spoken, "SimBrief Daten erfolgreich geladen")

    # Filled fields: label and value.
    stop = program.tab_to("Clearance Limit")
    spoke("Tab into the imported Clearance Limit", stop, ["Clearance Limit", "EDDF"])
    stop = program.tab_to("Route/Sid")
    spoke("Tab into the imported Route/Sid", stop, ["Route/Sid", "KEPEK1A"])
    program.tab_to("Altitude")
    program.type("5000")
    program.tab_to("Departure Frequency")
    program.type("11850")
    stop = program.tab_to("Altitude", backwards=True)
    spoke("Tab back into Altitude", stop, ["Altitude", "5000"])

    # The two toggles of the top bar, their state and its change spoken.
    stop = program.tab_to("Keep on top")
    spoke("Keep on top", stop, ["Keep on top", "not checked"])
    spoken = speech_after(program, lambda: program.keys("space"), "checked")
    spoke("Keep on top pressed", spoken, "checked")
    stop = program.tab_to("Dark theme")
    spoke("the theme toggle", stop, ["Dark theme", "not checked"])
    spoken = speech_after(program, lambda: program.keys("space"), "checked")
    spoke("the theme toggled", spoken, "checked")

    # The listening screen: named, the focus in its first field.
    program.tab_to("Next")
    spoken = speech_after(program, lambda: program.keys("space"), ["Listening screen", "Clearance Limit"])
    spoke("Next", spoken, ["Listening screen", "Clearance Limit"])
    for name, value in (("Expected Frequency", "118.50"), ("Expected Altitude", "5000"),
                        ("Expected Route", "KEPEK1A"), ("Expected Clearance Limit", "EDDF")):
        stop = program.tab_to(name, backwards=True)
        spoke("the expected value " + name, stop, [name, value])
    stop = program.tab_to("Use expected KEPEK1A for Route")
    spoke("the Route copy button", stop, "Use expected KEPEK1A for Route")
    spoken = speech_after(program, lambda: program.keys("space"), "Route set to KEPEK1A")
    spoke("the Route copied", spoken, "Route set to KEPEK1A")
    program.type("5000")
    stop = program.tab_to("Route", backwards=True)
    spoke("keys on the copy button typed nothing into Route", stop, "KEPEK1A")
    check("5000" not in stop, "Route holds no 5000 (%r)" % stop)
    check(word_queries_answer(desktop, "Route"), "word queries at the end of a field's text are answered")

    stop = program.tab_to("Transponder")
    spoken = speech_after(program, lambda: program.type("1289"), "9 not accepted")
    spoke("squawk 1289 typed", spoken, ["8 not accepted", "9 not accepted"])
    stop = program.tab_to("Altitude text", backwards=True, unless="push button")
    program.type("5000")
    spoken = speech_after(program, lambda: program.keys("Tab"), "Altitude completed to 5000 ft")
    spoke("the altitude left", spoken, "Altitude completed to 5000 ft")

    # The summary: named, every item reached by Tab with label and value.
    program.tab_to("Proceed to Readback page")
    spoken = speech_after(program, lambda: program.keys("space"), ["Summary screen", "Clearance Limit EDDF"])
    spoke("Proceed", spoken, ["Summary screen", "Clearance Limit EDDF"])
    for item in ("Route KEPEK1A", "Altitude 5000 ft", "Frequency 118.50", "Transponder (Squawk) 12"):
        stop = program.tab_to(item)
        spoke("the summary item " + item, stop, item)

    # Home: a fresh expected-clearance screen, named, the focus in its first field.
    program.tab_to("Home")
    spoken = speech_after(program, lambda: program.keys("space"), ["Expected clearance screen", "Clearance Limit"])
    spoke("Home", spoken, ["Expected clearance screen", "Clearance Limit"])
    check(program.process.poll() is None, "the program still runs")


def main():
    if not STAGE:
        sys.exit(__doc__)
    processes = Processes()
    peer = http.server.ThreadingHTTPServer(("127.0.0.1", 0), SimbriefPeer)
    threading.Thread(target=peer.serve_forever, daemon=True).start()
    peer_url = "http://127.0.0.1:%d" % peer.server_port
    with tempfile.TemporaryDirectory() as work:
        try:
            desktop = Desktop(work, processes)
            walkthrough(desktop, processes, peer_url)
        finally:
            processes.stop_all()
            peer.shutdown()
    if failures:
        sys.exit("%d check(s) failed" % len(failures))


if __name__ == "__main__":
    main()
