#!/usr/bin/env python3
"""The benchmark: the program beside the floor (a bare freeglut + GLEW window
showing a 320 x 200 texture), under Xvfb 1280 x 800 x 24 without a window
manager.

    measure.py PROGRAM FLOOR PROBE WATCH TICKER

PROGRAM is the real binary, FLOOR the bare window of floor.cpp, PROBE the
stand-in program of the end-to-end tests, WATCH the screen watcher of
screen_watch.cpp, TICKER the bare 10-a-second sleeper of ticker.cpp. Figures:

1. start-up: from process start to its first frame on the X screen (the
   menu's known pixels, the floor's known blocks), median of several starts,
   and the median ratio of a program start to the floor's start after it;
2. a typed SPACE to the stage on screen (the dice row read back until it
   settles), over several games started with Esc and an adapter digit; the
   floor's SPACE inverts the same rows and redraws;
3. CPU share and wake-ups a second while waiting in the menu, in a key loop
   and in a notation key wait, each on the quiet machine and again while a
   load started here keeps every core busy, against the floor waiting for a
   key (and TICKER, for what ten wake-ups a second cost on this machine);
   resident memory;
4. a key from the type-ahead buffer to the poll (PROBE --latency).

It reports; a missed target is printed, not turned into a failure.
"""
import contextlib
import datetime
import glob
import math
import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402  (its Xserver, window and process helpers)

PROGRAM_TITLE = "Quorvelandine for Chess"
FLOOR_TITLE = "floor"

STARTS = 21         # counted start-ups of each, after one that warms the caches
SPACES = 30         # measured SPACEs; four per game
SETTLE_S = 2        # before a CPU measurement
WAIT_MEASURE_S = 30
LATENCY_KEYS = 500

TARGET_START_RATIO = 1.1
TARGET_SPACE_MS = 17.0  # one 60 Hz frame
TARGET_CPU_QUIET = 0.05   # % of a core
TARGET_CPU_LOADED = 0.3
TARGET_WAKES = 12         # a second
TARGET_RSS_RATIO = 1.2
TARGET_LATENCY_MS = 2.0

# Pixels of the first frame, in the 640 x 400 picture (the watcher also looks
# for them doubled, full screen): the top rule of the menu's title box in white
# on row 2 and the bottom rule of its selection box in grey on row 23, each a
# double line with black between; the floor's four blocks.
MENU_POINTS = ["220,21=ffffff", "220,22=000000", "220,23=ffffff",
               "220,357=aaaaaa", "220,358=000000", "220,359=aaaaaa"]
FLOOR_POINTS = ["160,100=aaaaff", "480,100=00aaff", "160,300=aa55ff", "480,300=0055ff"]
# The dice row full screen: page rows 0..15, columns 100..232, four times over.
DICE_ROW = "400,0,532,64"


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        kb = int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))
    return kb / 1024


def thread_totals(pid):
    """Summed over the threads of `pid`: nanoseconds on a CPU (schedstat counts
    them exactly, where the clock-tick times of /proc/<pid>/stat are samples)
    and voluntary context switches (each one a sleep, so a wake-up after it)."""
    nanoseconds = switches = 0
    for task in glob.glob("/proc/%d/task/*" % pid):
        try:
            with open(task + "/schedstat") as f:
                nanoseconds += int(f.read().split()[0])
            with open(task + "/status") as f:
                switches += int(re.search(r"^voluntary_ctxt_switches:\s+(\d+)", f.read(), re.M).group(1))
        except FileNotFoundError:  # a thread that ended meanwhile
            pass
    return nanoseconds, switches


@contextlib.contextmanager
def every_core_busy():
    """One shell loop per core, stopped at the end."""
    loops = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(os.cpu_count())]
    try:
        yield
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()


def waiting(pid):
    """% of a core and wake-ups a second of `pid` over WAIT_MEASURE_S s, on the
    quiet machine ("quiet") and with every core busy ("busy")."""
    figures = {}
    for state, load in [("quiet", contextlib.nullcontext()), ("busy", every_core_busy())]:
        with load:
            time.sleep(SETTLE_S)
            before, started = thread_totals(pid), time.monotonic()
            time.sleep(WAIT_MEASURE_S)
            after, elapsed = thread_totals(pid), time.monotonic() - started
        figures[state] = (100 * (after[0] - before[0]) / 1e9 / elapsed, (after[1] - before[1]) / elapsed)
    return figures


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * share))]


def start_ups(watch, program, floor):
    """Start-up times in ms of both, started in turn on one X server."""
    x = harness.Xserver()
    try:
        times = {program: [], floor: []}
        for run in range(STARTS + 1):
            for binary, points in [(program, MENU_POINTS), (floor, FLOOR_POINTS)]:
                out = x.run(watch, "first-frame", *points, "--", binary, timeout=60)
                if run:
                    times[binary].append(float(out.split()[1]))
        return times[program], times[floor]
    finally:
        harness.stop_all()


def type_keys(x, watch, window, keys):
    """Types `keys` through the watcher; the milliseconds of those marked "+"."""
    out = x.run(watch, "keys", window, DICE_ROW, *keys, timeout=300)
    measured = [line.split() for line in out.splitlines() if line.startswith("key ")]
    return [float(m[3]) for m in measured if m[2] == "ms"], sum(m[2] == "unchanged" for m in measured)


def game_keys():
    """Games of four SPACEs, each begun with an adapter digit, the next one after Esc."""
    keys = []
    for game in range(math.ceil(SPACES / 4)):
        if game:
            keys.append("Escape")
        keys.append(str(game % 7 + 1))
        keys += ["+space"] * min(4, SPACES - 4 * game)
    return keys


def start_full_screen(x, binary, title):
    proc = subprocess.Popen([binary], env=x.env, stdout=subprocess.DEVNULL)
    harness.started.append(proc)
    window = harness.find_window(x, title)
    harness.wait_for_size(x, window, harness.SCREEN)
    return proc, window


def program_session(watch, program):
    """CPU in the menu, the SPACEs, CPU in a key loop and in a notation key wait, memory."""
    x = harness.Xserver()
    try:
        proc, window = start_full_screen(x, program, PROGRAM_TITLE)
        figures = {"wait menu": waiting(proc.pid)}
        figures["spaces"], figures["unchanged"] = type_keys(x, watch, window, game_keys())
        figures["wait key loop"] = waiting(proc.pid)
        type_keys(x, watch, window, ["Return"])
        figures["wait notation"] = waiting(proc.pid)
        figures["rss"] = resident_mb(proc.pid)
        return figures
    finally:
        harness.stop_all()


def floor_session(watch, floor):
    x = harness.Xserver()
    try:
        proc, window = start_full_screen(x, floor, FLOOR_TITLE)
        figures = {"wait": waiting(proc.pid)}
        figures["spaces"], figures["unchanged"] = type_keys(x, watch, window, ["+space"] * SPACES)
        figures["rss"] = resident_mb(proc.pid)
        return figures
    finally:
        harness.stop_all()


def ticker_session(ticker):
    proc = subprocess.Popen([ticker])
    try:
        return waiting(proc.pid)
    finally:
        proc.kill()
        proc.wait()


def key_latency(probe):
    """Milliseconds from the type-ahead buffer to the poll: median, p99, max."""
    x = harness.Xserver()
    try:
        done = subprocess.run([probe, "--latency", str(LATENCY_KEYS)], env=x.env, capture_output=True, text=True,
                              timeout=120)
        line = next(l for l in done.stdout.splitlines() if l.startswith("latency"))
        values = dict(zip(line.split()[1::2], line.split()[2::2]))
        return {k[:-3]: float(v) / 1000 for k, v in values.items() if k.endswith("_us")}
    finally:
        harness.stop_all()


def machine():
    with open("/proc/cpuinfo") as f:
        model = re.search(r"model name\s*:\s*(.*)", f.read())
    return "%d cores%s" % (os.cpu_count(), " (%s)" % model.group(1).strip() if model else "")


def print_report(starts, program, floor, ticker, keys):
    rows = []

    def row(figure, mine, theirs, ratio, target, met=None):
        rows.append((figure, mine, theirs, ratio, target, "" if met is None else "met" if met else "MISSED"))

    # Each start of the program is paired with the floor's start right after
    # it: the ratio is the median of those pairs' ratios, which the machine's
    # slower and quicker minutes move far less than a ratio of two medians.
    start_mine, start_floor = statistics.median(starts[0]), statistics.median(starts[1])
    start_ratio = statistics.median(mine / theirs for mine, theirs in zip(*starts))
    row("start-up to first frame, ms (median of %d; ratio: of pairs)" % STARTS, "%.1f" % start_mine,
        "%.1f" % start_floor, "%.2f" % start_ratio, "<= %g x floor" % TARGET_START_RATIO,
        start_ratio <= TARGET_START_RATIO)
    space_mine, space_floor = statistics.median(program["spaces"]), statistics.median(floor["spaces"])
    row("SPACE to stage on screen, ms (median of %d)" % len(program["spaces"]), "%.1f" % space_mine,
        "%.1f" % space_floor, "%.2f" % (space_mine / space_floor), "<= %g ms" % TARGET_SPACE_MS,
        space_mine <= TARGET_SPACE_MS)
    row("  the same, 90th percentile / max, ms",
        "%.1f / %.1f" % (percentile(program["spaces"], 0.9), max(program["spaces"])),
        "%.1f / %.1f" % (percentile(floor["spaces"], 0.9), max(floor["spaces"])), "", "")
    quiet_floor, busy_floor = floor["wait"]["quiet"], floor["wait"]["busy"]
    for state, name in [("wait menu", "in the menu"), ("wait key loop", "in a key loop"),
                        ("wait notation", "in a notation key wait")]:
        quiet, busy = program[state]["quiet"], program[state]["busy"]
        row("CPU waiting %s, %% of a core (%d s)" % (name, WAIT_MEASURE_S), "%.3f" % quiet[0],
            "%.3f" % quiet_floor[0], "", "<= %g %%" % TARGET_CPU_QUIET, quiet[0] <= TARGET_CPU_QUIET)
        row("  the same, every core busy", "%.3f" % busy[0], "%.3f" % busy_floor[0], "",
            "<= %g %%" % TARGET_CPU_LOADED, busy[0] <= TARGET_CPU_LOADED)
        row("  wake-ups a second, quiet / every core busy", "%.1f / %.1f" % (quiet[1], busy[1]),
            "%.1f / %.1f" % (quiet_floor[1], busy_floor[1]), "", "<= %g" % TARGET_WAKES,
            max(quiet[1], busy[1]) <= TARGET_WAKES)
    row("a bare thread sleeping 100 ms at a time: % of a core, quiet / busy",
        "%.3f / %.3f" % (ticker["quiet"][0], ticker["busy"][0]), "", "", "(reference)")
    rss_ratio = program["rss"] / floor["rss"]
    row("resident memory, MB", "%.1f" % program["rss"], "%.1f" % floor["rss"], "%.2f" % rss_ratio,
        "<= %g x floor" % TARGET_RSS_RATIO, rss_ratio <= TARGET_RSS_RATIO)
    row("key from buffer to poll, ms (p99 of %d)" % LATENCY_KEYS, "%.3f" % keys["p99"], "-", "",
        "<= %g ms" % TARGET_LATENCY_MS, keys["p99"] <= TARGET_LATENCY_MS)
    row("  the same, median / max, ms", "%.3f / %.3f" % (keys["median"], keys["max"]), "-", "", "")

    print("Benchmark: the program beside the floor (a bare freeglut + GLEW window with a 320x200 texture)")
    print("date     %s" % datetime.datetime.now().strftime("%Y-%m-%d %H:%M"))
    print("machine  %s; Xvfb 1280x800x24, no window manager, Mesa software GL" % machine())
    print("command  %s" % os.environ.get("BENCH_COMMAND", " ".join(sys.argv)))
    print()
    header = ("figure", "program", "floor", "ratio", "target", "met?")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    for r in [header] + rows:
        print("  ".join(cell.ljust(w) if i == 0 or i >= 4 else cell.rjust(w)
                        for i, (cell, w) in enumerate(zip(r, widths))).rstrip())
    print()
    print("start-up: process start to the menu's (the floor's) known pixels on the screen, in turn on one X server")
    print("SPACE:    XTest key to the dice row's final picture on the screen; four a game, Esc and adapters 1..7")
    print("          between games; the floor's SPACE inverts its top 16 rows and redraws")
    print("CPU:      run time of all threads from /proc/<pid>/task/*/schedstat over %d s, %d s after the state"
          % (WAIT_MEASURE_S, SETTLE_S))
    print("          was reached (and after the load started: one shell loop per core); the floor waits for a key")
    print("wake-ups: voluntary context switches of all threads (/proc/<pid>/task/*/status) over the same time")
    print("Memory:   VmRSS at the end (program: in the notation key wait)")
    unchanged = program["unchanged"] + floor["unchanged"]
    if unchanged:
        print("(%d SPACEs left the dice row as it was and are not counted)" % unchanged)


def main():
    program, floor, probe, watch, ticker = sys.argv[1:6]
    starts = start_ups(watch, program, floor)
    program_figures = program_session(watch, program)
    floor_figures = floor_session(watch, floor)
    ticker_figures = ticker_session(ticker)
    keys = key_latency(probe)
    print_report(starts, program_figures, floor_figures, ticker_figures, keys)
    return 0


if __name__ == "__main__":
    sys.exit(main())
