"""What both benchmarks measure with: a private X server, a process's CPU
and memory from /proc, one retry of a failed start, and the table cells."""
import os
import statistics
import subprocess
import sys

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
