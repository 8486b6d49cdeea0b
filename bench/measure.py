#!/usr/bin/env python3
"""Measures the program waiting in a key loop against the floor, under Xvfb.

    measure.py PROGRAM FLOOR PROBE

For PROGRAM (the real binary, which waits in a key loop after start-up) and
FLOOR (a bare freeglut + GLEW window) in turn: a fresh Xvfb, the window up and
full screen, a few seconds to settle, then the CPU time used over a quiet
stretch and the resident memory. PROBE --latency times keys from the buffer to
the poll. Prints the figures beside their targets.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import e2e  # noqa: E402  (its Xserver, window and process helpers)

SETTLE_S = 3
MEASURE_S = 10
LATENCY_KEYS = 500
TARGET_CPU_PERCENT = 1.0
TARGET_RSS_RATIO = 1.2
TARGET_LATENCY_MS = 2.0


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        kb = int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))
    return kb / 1024


def idle_figures(binary, title):
    """CPU share in % of one core and resident memory in MB while the window waits."""
    x = e2e.Xserver()
    try:
        proc = subprocess.Popen([binary], env=x.env, stdout=subprocess.DEVNULL)
        e2e.started.append(proc)
        window = e2e.find_window(x, title)
        e2e.wait_for_size(x, window, e2e.SCREEN)
        time.sleep(SETTLE_S)
        before = e2e.cpu_seconds(proc.pid)
        time.sleep(MEASURE_S)
        used = e2e.cpu_seconds(proc.pid) - before
        return 100 * used / MEASURE_S, resident_mb(proc.pid)
    finally:
        e2e.stop_all()


def latency(probe):
    x = e2e.Xserver()
    try:
        done = subprocess.run([probe, "--latency", str(LATENCY_KEYS)], env=x.env, capture_output=True, text=True,
                              timeout=120)
        line = next(l for l in done.stdout.splitlines() if l.startswith("latency"))
        values = dict(zip(line.split()[1::2], line.split()[2::2]))
        return {k: float(v) / 1000 for k, v in values.items() if k.endswith("_us")}
    finally:
        e2e.stop_all()


def main():
    program, floor, probe = sys.argv[1:4]
    program_cpu, program_rss = idle_figures(program, "Quorvelandine for Chess")
    floor_cpu, floor_rss = idle_figures(floor, "floor")
    keys = latency(probe)
    ratio = program_rss / floor_rss
    print("waiting in a key loop, full screen 1280x800 under Xvfb, %d s measured after %d s" % (MEASURE_S, SETTLE_S))
    print("  %-10s cpu %5.2f %% of one core   resident %6.1f MB" % ("program", program_cpu, program_rss))
    print("  %-10s cpu %5.2f %% of one core   resident %6.1f MB" % ("floor", floor_cpu, floor_rss))
    print("  memory: %.2f x the floor" % ratio)
    print("key from buffer to poll (%d keys): median %.3f ms, p99 %.3f ms, max %.3f ms"
          % (LATENCY_KEYS, keys["median_us"], keys["p99_us"], keys["max_us"]))
    checks = [("cpu <= %g %%" % TARGET_CPU_PERCENT, program_cpu <= TARGET_CPU_PERCENT),
              ("memory <= %g x floor" % TARGET_RSS_RATIO, ratio <= TARGET_RSS_RATIO),
              ("key latency (p99) <= %g ms" % TARGET_LATENCY_MS, keys["p99_us"] <= TARGET_LATENCY_MS)]
    for what, met in checks:
        print("  target %-28s %s" % (what, "met" if met else "MISSED"))
    return 0 if all(met for _, met in checks) else 1


if __name__ == "__main__":
    sys.exit(main())
