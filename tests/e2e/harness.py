#!/usr/bin/env python3
"""The end-to-end harness that every suite in this directory imports: X
servers, the program under test and its output, its window, screen pictures,
stand-in commands on the program's PATH, a session of the real program with a
recording opener, and the command line each suite answers:

    SUITE.py PROGRAM PROBE XWIN CASE   runs one case and prints PASS or FAIL
    SUITE.py --list                    prints the names of the suite's cases

A case gets its own Xvfb (1280 x 800 x 24, no window manager) unless it starts
another server. PROGRAM is the real binary, PROBE the stand-in program of
probe.cpp, XWIN the small X tool of xwin.cpp. Every wait has a time limit that
only a fault reaches; every process started here is killed at the end.
"""
import os
import queue
import re
import subprocess
import sys
import threading
import time

SCREEN = (1280, 800)
PICTURE = (640, 400)
TITLE = "Quorvelandine for Chess"
PROBE_TITLE = "Quorvelandine probe"
# Under the ThreadSanitizer run (tests/e2e/tsan.sh sets QV_UNDER_TSAN) the
# suites skip what the sanitizer distorts.
UNDER_TSAN = bool(os.environ.get("QV_UNDER_TSAN"))
# Seconds that a wait for something the program must do may take: far more
# than a busy 2-core machine or a sanitizer build needs, so only a program
# that hangs reaches it. A ThreadSanitizer build starts about four times
# slower (its software GL most of all), and with every core busy a start was
# once seen to take over 30 s: it gets three times as long.
PATIENCE = 90 if UNDER_TSAN else 30
# A bound for the probe's full-screen changes (--full-screen-limit, s) far
# beyond PATIENCE, so that a change or a shell wait that runs into it fails the
# case; the probe's own bound, without the option, is FULL_SCREEN_DEFAULT.
FULL_SCREEN_LIMIT = 20 * PATIENCE
FULL_SCREEN_DEFAULT = 2.0

program_path = probe_path = xwin_path = ""
started = []  # every process, killed when the case ends


class Failure(Exception):
    pass


def stop_all():
    """Kills what is still running, the programs before their X servers."""
    for proc in reversed(started):
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    started.clear()


def check(condition, what):
    if not condition:
        raise Failure(what)


def wait_until(poll, timeout, what, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = poll()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


class Xserver:
    """An Xvfb on a display number it picks itself, so cases can run side by side.
    `server` replaces the Xvfb and its screen (say, a nested Xephyr, which then
    runs under the X server `inside`); `options` are added to its command line.
    Keys do not repeat unless `autorepeat`: on a busy machine the typing tool
    may be held up between a key's press and its release for longer than the
    repeat delay, and the key would then arrive twice."""

    def __init__(self, server=None, options=(), inside=None, autorepeat=False):
        read_end, write_end = os.pipe()
        server = server or ["Xvfb", "-screen", "0", "%dx%dx24" % SCREEN]
        repeat = [] if autorepeat else ["-r"]
        self.proc = subprocess.Popen(
            [*server, "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset", *repeat, *options],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=inside.env if inside else None)
        started.append(self.proc)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            check(time.monotonic() < deadline and self.proc.poll() is None, "%s did not start" % server[0])
            number += os.read(read_end, 16)
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)

    def run(self, *argv, timeout=PATIENCE, check_status=True):
        """Runs an X client to its end and returns its stdout."""
        done = subprocess.run(list(argv), env=self.env, capture_output=True, text=True, timeout=timeout)
        if check_status and done.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(argv), done.stderr.strip()))
        return done.stdout

    def kill(self):
        self.proc.kill()
        self.proc.wait()


class Program:
    """A program under test, with its stdout lines coming in on a queue."""

    def __init__(self, argv, env):
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        started.append(self.proc)
        self.lines = queue.Queue()
        self.seen = []
        self.errors = []
        threading.Thread(target=self._read, args=(self.proc.stdout, self.lines.put), daemon=True).start()
        self.stderr_reader = threading.Thread(target=self._read, args=(self.proc.stderr, self.errors.append),
                                              daemon=True)
        self.stderr_reader.start()

    @staticmethod
    def _read(stream, put):
        for line in stream:
            put(line.rstrip("\n"))
        put(None)

    def next_line(self, timeout, what):
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise Failure("no %s within %g s; lines so far: %s" % (what, timeout, self.seen))
        if line is None:
            self.lines.put(None)
            raise Failure("program ended before %s; stderr: %s" % (what, self.stderr()))
        self.seen.append(line)
        return line

    def expect(self, wanted, timeout=PATIENCE):
        """Reads lines until one is `wanted`."""
        deadline = time.monotonic() + timeout
        while self.next_line(max(0.0, deadline - time.monotonic()), repr(wanted)) != wanted:
            pass

    def keys(self, count, timeout=PATIENCE):
        """The next `count` keys the program polled, as hex texts such as "00 48"."""
        keys = []
        while len(keys) < count:
            line = self.next_line(timeout, "key %d of %d (got %s)" % (len(keys) + 1, count, keys))
            if line.startswith("key "):
                keys.append(line[4:])
        return keys

    def quiet(self, seconds, what):
        """Checks that no line comes for `seconds`, and that the program does not end meanwhile."""
        try:
            line = self.lines.get(timeout=seconds)
        except queue.Empty:
            return
        if line is None:
            self.lines.put(None)
            raise Failure("%s, yet the program ended; stderr: %s" % (what, self.stderr()))
        raise Failure("%s, yet the program printed %r" % (what, line))

    def release(self):
        """Lets the program past a --gate."""
        self.proc.stdin.write("\n")
        self.proc.stdin.flush()

    def status(self, timeout, what):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("program still running %g s after %s" % (timeout, what))

    def stderr(self):
        """The lines the program wrote to stderr. Once the process has ended,
        every one of them: the reader is first waited for until it reaches the
        end of the stream (at most PATIENCE, in case a child the program left
        behind still holds it open). While the program runs, the lines read so
        far: a case that needs a line still to come waits until it is there."""
        if self.proc.poll() is not None:
            self.stderr_reader.join(PATIENCE)
        return [line for line in self.errors if line is not None]


def probe(x, *options):
    return Program([probe_path, *options], x.env)


# --- the window ---------------------------------------------------------------

def find_window(x, title, timeout=PATIENCE):
    pattern = "^%s$" % re.escape(title)

    def search():
        out = x.run("xdotool", "search", "--name", pattern, check_status=False)
        return out.split()[0] if out.split() else None
    return wait_until(search, timeout, "a window named %r" % title)


def windows_gone(x, *titles):
    """Waits until no window has any of `titles` (one run's windows are gone before the next)."""
    pattern = "^(%s)$" % "|".join(map(re.escape, titles))
    wait_until(lambda: not x.run("xdotool", "search", "--name", pattern, check_status=False).split(), PATIENCE,
               "the windows of the last run to go")


def geometry(x, window):
    out = x.run("xdotool", "getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["WIDTH"]), int(values["HEIGHT"])


def wait_for_size(x, window, size, timeout=PATIENCE):
    wait_until(lambda: geometry(x, window) == size, timeout, "the window to be %dx%d" % size)


def type_keys(x, window, *keys, delay=20):
    x.run("xdotool", "windowfocus", window)
    x.run("xdotool", "key", "--delay", str(delay), *keys)


def close(x, window):
    x.run(xwin_path, "close", window)


def window_hidden(x, window, what):
    """Waits until `window` no longer shows (unmapped or gone)."""
    wait_until(lambda: "IsViewable" not in x.run("xwininfo", "-id", window, check_status=False), PATIENCE, what)


def window_closes_cleanly(program, x, window):
    close(x, window)
    status = program.status(PATIENCE, "the window was closed")
    check(status == 0, "window close gave status %s; stderr: %s" % (status, program.stderr()))
    check(program.stderr() == [], "window close wrote to stderr: %s" % program.stderr())


# --- pictures -----------------------------------------------------------------

def read_ppm(path):
    with open(path, "rb") as f:
        magic, size, _, pixels = f.read().split(b"\n", 3)
    width, height = map(int, size.split())
    check(magic == b"P6" and len(pixels) == width * height * 3, "%s is no PPM" % path)
    return width, height, pixels


def scaled(pixels, width, factor):
    """The picture with every pixel repeated factor x factor times."""
    out = bytearray()
    for y in range(len(pixels) // (width * 3)):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        wide = bytearray(len(row) * factor)
        for copy in range(factor):
            for channel in range(3):
                wide[copy * 3 + channel::3 * factor] = row[channel::3]
        out += bytes(wide) * factor
    return bytes(out)


def screen_region(x, tmp, width, height):
    """The top left width x height pixels of the screen."""
    x.run(xwin_path, "grab", os.path.join(tmp, "screen.ppm"))
    screen_width, _, pixels = read_ppm(os.path.join(tmp, "screen.ppm"))
    row = 3 * width
    return b"".join(pixels[y * screen_width * 3:y * screen_width * 3 + row] for y in range(height))


def shows_picture(x, tmp, expected, size, timeout=PATIENCE):
    """Waits until the screen's top left `size` pixels are exactly `expected`."""
    deadline = time.monotonic() + timeout
    while True:
        shown = screen_region(x, tmp, *size)
        if shown == expected:
            return
        if time.monotonic() > deadline:
            wrong = sum(shown[i:i + 3] != expected[i:i + 3] for i in range(0, len(expected), 3))
            raise Failure("%d of %d pixels differ from the page's picture" % (wrong, len(expected) // 3))
        time.sleep(0.1)


# --- stand-in commands ------------------------------------------------------------

def with_stand_in(env, directory, name, script):
    """Writes `script` as the executable `name` in `directory`, and returns
    `env` with `directory` first on PATH: the program's shell finds the
    stand-in before anything of that name on the system."""
    path = os.path.join(directory, name)
    with open(path, "w") as f:
        f.write(script)
    os.chmod(path, 0o755)
    return dict(env, PATH=directory + os.pathsep + os.environ["PATH"])


# The shell command of shell_probe(): records its arguments and the window's
# size, then waits to be released.
SHELL_STAND_IN = """#!/bin/sh
# Records its arguments and the window's size, then waits to be released.
dir=$(dirname "$0")
printf '%s\\n' "$@" > "$dir/arguments"
window=$(xdotool search --name '^Quorvelandine probe$' | head -n 1)
xdotool getwindowgeometry --shell "$window" > "$dir/geometry"
touch "$dir/started"
while [ ! -e "$dir/release" ]; do sleep 0.02; done
"""


def shell_probe(x, tmp, *options, command="standin"):
    """A probe with `options` that runs `command` through the shell once let
    past its shell gate; "standin" in `tmp` is SHELL_STAND_IN. Returns the
    probe, waiting at the gate, and its window."""
    env = with_stand_in(x.env, tmp, "standin", SHELL_STAND_IN)
    program = Program([probe_path, *options, "--gate", "shell", "--shell", command], env)
    program.expect("gate shell")
    return program, find_window(x, PROBE_TITLE)


def command_started(tmp):
    """Waits until the shell stand-in in `tmp` has recorded what it saw."""
    wait_until(lambda: os.path.exists(os.path.join(tmp, "started")), PATIENCE, "the shell command to start")


def release_command(tmp):
    """Lets the shell stand-in in `tmp` end."""
    open(os.path.join(tmp, "release"), "w").close()


# The viewer command of a Session: records the address, waits as many seconds
# as the file "sleep" said when it started, notes that it ended and leaves with
# the status the file "status" says (0 without it).
OPENER_STAND_IN = """#!/bin/sh
dir=$(dirname "$0")
pause=$(cat "$dir/sleep" 2>/dev/null || echo 0)
echo $$ >> "$dir/pids"
printf '%s\\n' "$1" >> "$dir/started"
sleep "$pause"
printf '%s\\n' "$1" >> "$dir/ended"
exit "$(cat "$dir/status" 2>/dev/null || echo 0)"
"""


# --- the real program -----------------------------------------------------------

# What xdotool types for the keys the game knows.
GAME = {"space": "space", "enter": "Return", "esc": "Escape"}


def pieces(placement):
    """The number of pieces in a placement text; fails on anything malformed."""
    ranks = placement.split("/")
    check(len(ranks) == 8 and all(re.fullmatch(r"[1-8KQBNRPkqbnrp]+", r) for r in ranks)
          and all(sum(int(c) if c.isdigit() else 1 for c in r) == 8 for r in ranks),
          "malformed placement text %r" % placement)
    return sum(c.isalpha() for c in placement)


class Session:
    """The real program on its own Xvfb (or on `x`), up in full screen, with
    OPENER_STAND_IN as xdg-open first on PATH, or with opener=False a PATH on
    which no xdg-open can be found. `launch(argv, env)` starts the program and
    returns it: a Program, unless a case needs it started otherwise."""

    def __init__(self, tmp, x=None, opener=True, launch=Program):
        self.tmp = tmp
        self.x = x or Xserver()
        if opener:
            env = with_stand_in(self.x.env, tmp, "xdg-open", OPENER_STAND_IN)
        else:
            empty = os.path.join(tmp, "empty")
            os.makedirs(empty, exist_ok=True)
            env = dict(self.x.env, PATH=empty)
        self.program = launch([program_path], env)
        self.window = find_window(self.x, TITLE)
        wait_for_size(self.x, self.window, SCREEN)

    def type(self, *keys, delay=5):
        type_keys(self.x, self.window, *keys, delay=delay)

    def game_keys(self, *names):
        return [GAME.get(name, name) for name in names]

    def opener_sleeps(self, seconds):
        with open(os.path.join(self.tmp, "sleep"), "w") as f:
            f.write(str(seconds))

    def lines(self, name):
        try:
            with open(os.path.join(self.tmp, name)) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def requests(self, name="started"):
        """The placement texts of the viewer addresses the opener was given."""
        return [line.split("/?fen=", 1)[1] for line in self.lines(name)]

    def wait_requests(self, count, timeout=PATIENCE, name="started"):
        wait_until(lambda: len(self.requests(name)) >= count, timeout,
                   "%d opener run(s) (%s so far)" % (count, len(self.requests(name))))
        return self.requests(name)

    def settled_requests(self, quiet=8.0, timeout=2 * PATIENCE):
        """The requests once no new one has begun or ended for `quiet` seconds:
        longer than the gap between two requests can be, which holds the
        program's bounded waits (2 s each) for the window to leave and to
        re-enter full screen."""
        deadline = time.monotonic() + timeout
        seen, since = None, time.monotonic()
        while True:
            now = (len(self.lines("started")), len(self.lines("ended")))
            if now != seen:
                seen, since = now, time.monotonic()
            elif now[0] == now[1] and time.monotonic() - since >= quiet:
                return self.requests()
            check(time.monotonic() < deadline, "the opener runs never settled: %s" % (now,))
            time.sleep(0.05)

    def clipboard(self, target=None, owned=True):
        """The clipboard's text; with owned=False "" while nobody holds it."""
        return self.x.run("xclip", "-o", "-selection", "clipboard", *(["-t", target] if target else []),
                          check_status=owned)

    def rss_kb(self):
        with open("/proc/%d/status" % self.program.proc.pid) as f:
            return int(re.search(r"VmRSS:\s+(\d+) kB", f.read()).group(1))

    def screen(self):
        path = os.path.join(self.tmp, "screen.ppm")
        self.x.run(xwin_path, "grab", path)
        return read_ppm(path)[2]

    def steady_screen(self, quiet=1.0):
        """The screen once it has not changed for `quiet` seconds (a program
        held up by a busy machine may pause for a moment in the middle of a picture)."""
        last, since = self.screen(), time.monotonic()
        while time.monotonic() - since < quiet:
            time.sleep(0.1)
            now = self.screen()
            if now != last:
                last, since = now, time.monotonic()
        return last

    def alive_without_error_dialog(self, when):
        check(self.program.proc.poll() is None,
              "the program ended %s: status %s, stderr %s" % (when, self.program.proc.poll(), self.program.stderr()))
        dialogs = self.x.run("xdotool", "search", "--name", "^Run-time error$", check_status=False).split()
        check(not dialogs, "a run-time error dialog is up %s" % when)

    def closes_cleanly(self):
        window_closes_cleanly(self.program, self.x, self.window)


# --- the command line -------------------------------------------------------------

def main(namespace, more=None):
    """A suite's command line. Its cases are the test_* functions of its
    `namespace` (its globals()), named without "test_", then those of `more`,
    a dict of name: function for cases made from a table. --list prints their
    names, one a line, which CMake makes a test of each; otherwise the case
    named runs."""
    global program_path, probe_path, xwin_path
    cases = {name[len("test_"):]: case for name, case in namespace.items()
             if name.startswith("test_") and callable(case)}
    for name, case in (more or {}).items():
        check(name not in cases, "two cases are named %s" % name)
        cases[name] = case
    if sys.argv[1:] == ["--list"]:
        print("\n".join(cases))
        return 0
    if len(sys.argv) != 5 or sys.argv[4] not in cases:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        print("cases: " + " ".join(cases), file=sys.stderr)
        return 2
    program_path, probe_path, xwin_path, case = sys.argv[1:5]
    try:
        cases[case]()
        print("PASS", case)
        return 0
    except Failure as failure:
        print("FAIL %s: %s" % (case, failure))
        return 1
    finally:
        stop_all()
