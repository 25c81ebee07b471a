"""What both benchmarks measure with: a private X server, a program under
frame_watch, a process's CPU and memory from /proc, one retry of a failed
start, and the table cells."""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

TICKS = os.sysconf("SC_CLK_TCK")


def start_xvfb(screen, who):
    """A private Xvfb of that screen size; (process, display name)."""
    # Abstract socket only: another namespace's server cannot take its socket file.
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", screen,
                             "-nolisten", "tcp", "-nolisten", "unix"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    number = xvfb.stdout.readline().decode().strip()
    if not number:
        sys.exit(f"{who}: Xvfb did not start")
    return xvfb, ":" + number


class FrameWatch:
    """A program started under frame_watch (COMMAND begins with it), its lines read as
    they come: the key=value pairs it reports in `values` and, with KEEPS_FRAMES, each
    frame's (ms since exec, changed pixels) in `frames`."""

    KEEPS_FRAMES = True
    WAIT_SECONDS = 60  # for one reported value
    STOP_SECONDS = 20  # for the program to end after SIGTERM

    def __init__(self, command, **popen):
        self.values = {}
        self.frames = []
        self.lock = threading.Condition()
        self.errors = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=self.errors, text=True, **popen)
        threading.Thread(target=self._read, daemon=True).start()
        self.wait_for("pid")
        self.pid = int(self.values["pid"])
        self.exec_ns = int(self.values["exec_monotonic_ns"])

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                if line.startswith("frame "):
                    if self.KEEPS_FRAMES:
                        pairs = dict(kv.split("=") for kv in line.split()[1:])
                        self.frames.append((float(pairs["t_ms"]), int(pairs["pixels"])))
                else:
                    self.values.update(kv.split("=", 1) for kv in line.split() if "=" in kv)
                self.lock.notify_all()

    def errors_tail(self):
        """The end of what frame_watch and the program wrote to stderr so far."""
        self.errors.seek(0)
        return self.errors.read()[-500:]

    def wait_for(self, key, timeout=None):
        with self.lock:
            if not self.lock.wait_for(lambda: key in self.values or self.process.poll() is not None,
                                      self.WAIT_SECONDS if timeout is None else timeout):
                raise RuntimeError(f"no {key} from frame_watch")
            if key not in self.values:
                raise RuntimeError(f"no {key}: frame_watch ended: {self.errors_tail()}")
        return self.values[key]

    def now_ms(self):
        return (time.monotonic_ns() - self.exec_ns) / 1e6

    def sleep_until(self, ms):
        time.sleep(max(0.0, (ms - self.now_ms()) / 1000.0))

    def stop(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.process.wait(timeout=self.STOP_SECONDS)
        self.errors.close()


def cpu_ms(pid):
    """User and system time of the process so far, in ms (10 ms ticks)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except FileNotFoundError:
        raise RuntimeError(f"the program (pid {pid}) has ended") from None
    return (int(fields[11]) + int(fields[12])) * 1000.0 / TICKS


def memory_mb(pid):
    """RSS, PSS and anonymous memory of the process, in MB."""
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            parts = line.split()
            if len(parts) >= 2 and parts[0].endswith(":"):
                values[parts[0][:-1]] = int(parts[1]) / 1024.0
    return values["Rss"], values["Pss"], values["Anonymous"]


def twice(measure, *args, **kwargs):
    """One measurement, tried again once when a start failed (a shared machine)."""
    try:
        return measure(*args, **kwargs)
    except RuntimeError as error:
        print(f"# {measure.__name__} failed, once more: {error}", file=sys.stderr, flush=True)
        return measure(*args, **kwargs)


def spread(values):
    values = sorted(values)
    return statistics.median(values), values[0], values[-1]


def cell(values):
    if not values:
        return "-"
    median, low, high = spread(values)
    return f"{median:.1f} ({low:.1f}-{high:.1f})"


def ratio_of(ours, theirs):
    if not ours or not theirs or statistics.median(theirs) <= 0:
        return "-"
    return f"{statistics.median(ours) / statistics.median(theirs):.2f}"
