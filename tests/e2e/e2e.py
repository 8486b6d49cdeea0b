#!/usr/bin/env python3
"""End-to-end tests of the desktop host: the real window under Xvfb.

    e2e.py PROGRAM PROBE XWIN CASE

runs one case (a test_* function below) against its own Xvfb (1280 x 800 x 24,
no window manager) and prints PASS or FAIL. PROGRAM is the real binary, PROBE
the stand-in program of probe.cpp, XWIN the small X tool of xwin.cpp. Every
wait has a time limit; every process started here is killed at the end.
"""
import os
import queue
import random
import re
import subprocess
import sys
import tempfile
import threading
import time

SCREEN = (1280, 800)
PICTURE = (640, 400)
PROBE_TITLE = "Quorvelandine probe"
# Seconds that a wait for something the program must do may take: far more
# than a busy 2-core machine or a sanitizer build needs, so only a program
# that hangs reaches it.
PATIENCE = 30
STOPPED_BY_ERROR = 1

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
        threading.Thread(target=self._read, args=(self.proc.stderr, self.errors.append), daemon=True).start()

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
        """Checks that no line comes for `seconds`."""
        try:
            line = self.lines.get(timeout=seconds)
        except queue.Empty:
            return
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
        time.sleep(0.05)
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


# --- the cases ----------------------------------------------------------------

def test_real_program_title_and_full_screen():
    """The real binary: its title, full screen at start-up, and a clean close."""
    x = Xserver()
    program = Program([program_path], x.env)
    window = find_window(x, "Quorvelandine for Chess")
    wait_for_size(x, window, SCREEN)
    window_closes_cleanly(program, x, window)


def full_screen_probe_with_picture(x, tmp):
    """A full-screen probe in its key loop, and the page picture it wrote out."""
    picture_file = os.path.join(tmp, "page.ppm")
    program = probe(x, "--full-screen", "--picture", picture_file)
    with open(probe_path, "rb") as f:  # the word size as the probe's ELF class byte states it
        elf_class = f.read(5)[4]
    program.expect({1: "tag [LINUX][32BIT]", 2: "tag [LINUX][64BIT]"}[elf_class])
    program.expect("polling")
    window = find_window(x, PROBE_TITLE)
    wait_for_size(x, window, SCREEN)
    width, _, picture = read_ppm(picture_file)
    return program, window, width, picture


def test_full_screen_shows_page_scaled():
    """Full screen fills the screen and shows every page pixel as an exact block."""
    with tempfile.TemporaryDirectory() as tmp:
        x = Xserver()
        program, window, width, picture = full_screen_probe_with_picture(x, tmp)
        shows_picture(x, tmp, scaled(picture, width, SCREEN[0] // PICTURE[0]), SCREEN)
        window_closes_cleanly(program, x, window)


def test_page_drawn_before_a_wait_that_polls_no_key_shows():
    """The window's first frame waits for the program's first key wait; a page
    drawn before another kind of wait (a gate on stdin) still shows, with the
    title and full screen asked for before it."""
    with tempfile.TemporaryDirectory() as tmp:
        x = Xserver()
        picture_file = os.path.join(tmp, "page.ppm")
        program = probe(x, "--full-screen", "--picture", picture_file, "--gate", "poll")
        program.expect("gate poll")
        window = find_window(x, PROBE_TITLE)
        wait_for_size(x, window, SCREEN)
        width, _, picture = read_ppm(picture_file)
        shows_picture(x, tmp, scaled(picture, width, SCREEN[0] // PICTURE[0]), SCREEN)
        program.release()
        program.expect("polling")
        window_closes_cleanly(program, x, window)


def test_alt_enter_toggles_full_screen_and_queues_nothing():
    with tempfile.TemporaryDirectory() as tmp:
        x = Xserver()
        program, window, _, picture = full_screen_probe_with_picture(x, tmp)
        type_keys(x, window, "alt+Return")
        wait_for_size(x, window, PICTURE)
        shows_picture(x, tmp, picture, PICTURE)  # the window at its first size: one to one
        type_keys(x, window, "alt+Return")
        wait_for_size(x, window, SCREEN)
        type_keys(x, window, "z")
        check(program.keys(1) == ["7a"], "Alt+Enter queued a key")
        window_closes_cleanly(program, x, window)


# Keys as the probe's poll reports them: characters as themselves, keys without
# a character as NUL and the PC scan code. Modifiers alone give nothing.
KEYS = [
    ("a", "61"), ("shift+z", "5a"), ("1", "31"), ("7", "37"), ("space", "20"), ("Return", "0d"),
    ("Escape", "1b"), ("BackSpace", "08"), ("Tab", "09"),
    ("Shift_L", None), ("Control_L", None), ("Alt_L", None), ("Shift_R", None), ("Control_R", None),
    ("Alt_R", None), ("Super_L", None),
    ("F1", "00 3b"), ("F2", "00 3c"), ("F3", "00 3d"), ("F4", "00 3e"), ("F5", "00 3f"), ("F6", "00 40"),
    ("F7", "00 41"), ("F8", "00 42"), ("F9", "00 43"), ("F10", "00 44"), ("F11", "00 85"), ("F12", "00 86"),
    ("Up", "00 48"), ("Down", "00 50"), ("Left", "00 4b"), ("Right", "00 4d"), ("Home", "00 47"),
    ("End", "00 4f"), ("Prior", "00 49"), ("Next", "00 51"), ("Insert", "00 52"), ("Delete", "00 53"),
]


def test_keys_arrive_in_order():
    x = Xserver()
    program = probe(x, "--full-screen")
    program.expect("polling")
    window = find_window(x, PROBE_TITLE)
    type_keys(x, window, *(key for key, _ in KEYS))
    expected = [code for _, code in KEYS if code]
    got = program.keys(len(expected))
    check(got == expected, "keys polled %s, wanted %s" % (got, expected))
    program.quiet(0.3, "every key was polled")
    window_closes_cleanly(program, x, window)


# Everything the keyboard can give, for the flood below.
FLOOD = [key for key, _ in KEYS] + [
    "KP_0", "KP_5", "KP_Enter", "KP_Add", "KP_Decimal", "Num_Lock", "KP_7", "Num_Lock", "Caps_Lock", "a",
    "Caps_Lock", "Menu", "Pause", "Print", "Scroll_Lock", "Scroll_Lock", "ctrl+a", "ctrl+c", "ctrl+2",
    "alt+x", "ctrl+alt+Delete", "shift+Tab", "super+a", "shift+F1", "ctrl+Up", "alt+F4", "grave",
    "backslash", "quotedbl", "asciitilde", "Linefeed", "Clear", "F13", "Help",
]


def test_full_buffer_drops_keys_and_survives_a_flood():
    """15 keys wait, later ones are dropped; a flood of every kind of key breaks nothing."""
    x = Xserver()
    program = probe(x, "--full-screen", "--gate", "poll")
    program.expect("gate poll")
    window = find_window(x, PROBE_TITLE)
    letters = "abcdefghijklmnopqrst"
    type_keys(x, window, *letters, delay=0)
    type_keys(x, window, *FLOOD, delay=0)
    time.sleep(1)  # let the window take every key from the server before the poll starts
    program.release()
    got = program.keys(15)
    check(got == ["%02x" % ord(c) for c in letters[:15]], "the first 15 keys should wait, got %s" % got)
    program.quiet(0.3, "only 15 keys fit in the buffer")
    for _ in range(3):  # now while it polls
        type_keys(x, window, *FLOOD, delay=0)
    type_keys(x, window, "shift+q")  # a key the flood lacks: everything before it was polled
    program.expect("key 51")
    window_closes_cleanly(program, x, window)


def test_clipboard_is_served_until_another_program_takes_it():
    text = "8/2k5/8/8/3Q4/8/5K2/8 w"
    x = Xserver()
    program = probe(x, "--clipboard", text)
    program.expect("clipboard set")
    paste = ["xclip", "-o", "-selection", "clipboard"]
    check(x.run(*paste) == text, "xclip read %r" % x.run(*paste))
    for target in ["UTF8_STRING", "STRING", "TEXT"]:
        got = x.run(*paste, "-t", target)
        check(got == text, "target %s gave %r" % (target, got))
    targets = x.run(*paste, "-t", "TARGETS").split()
    check(set(targets) == {"TARGETS", "TIMESTAMP", "MULTIPLE", "UTF8_STRING", "STRING", "TEXT"},
          "targets offered: %s" % targets)
    refused = subprocess.run(paste + ["-t", "image/png"], env=x.env, capture_output=True, timeout=PATIENCE)
    check(refused.returncode != 0 and refused.stdout == b"", "an unknown target was answered")
    # Another program takes the clipboard; the probe hears of it and stays up.
    subprocess.run(["xclip", "-i", "-selection", "clipboard", "-l", "1"], input=b"theirs", env=x.env,
                   timeout=PATIENCE, check=True)
    check(x.run(*paste) == "theirs", "the other program's text is not on the clipboard")
    window_closes_cleanly(program, x, find_window(x, PROBE_TITLE))


STAND_IN = """#!/bin/sh
# Records its arguments and the window's size, then waits to be released.
dir=$(dirname "$0")
printf '%s\\n' "$@" > "$dir/arguments"
window=$(xdotool search --name '^Quorvelandine probe$' | head -n 1)
xdotool getwindowgeometry --shell "$window" > "$dir/geometry"
touch "$dir/started"
while [ ! -e "$dir/release" ]; do sleep 0.02; done
"""


def start_shell_probe(x, tmp):
    """A full-screen probe about to run the stand-in through the shell."""
    stand_in = os.path.join(tmp, "standin")
    with open(stand_in, "w") as f:
        f.write(STAND_IN)
    os.chmod(stand_in, 0o755)
    env = dict(x.env, PATH=tmp + os.pathsep + os.environ["PATH"])
    program = Program([probe_path, "--full-screen", "--gate", "shell", "--shell",
                       'standin "two words" $((40 + 2))'], env)
    program.expect("gate shell")
    window = find_window(x, PROBE_TITLE)
    wait_for_size(x, window, SCREEN)
    program.release()
    wait_until(lambda: os.path.exists(os.path.join(tmp, "started")), PATIENCE, "the shell command to start")
    program.quiet(0.3, "the shell command is still running")
    return program, window


def test_shell_command_runs_out_of_full_screen():
    with tempfile.TemporaryDirectory() as tmp:
        x = Xserver()
        program, window = start_shell_probe(x, tmp)
        with open(os.path.join(tmp, "arguments")) as f:
            arguments = f.read()
        check(arguments == "two words\n42\n", "the command's arguments: %r" % arguments)
        with open(os.path.join(tmp, "geometry")) as f:
            size = f.read()
        check("WIDTH=%d\n" % PICTURE[0] in size and "HEIGHT=%d\n" % PICTURE[1] in size,
              "the window was not out of full screen while the command ran: %s" % size.split())
        open(os.path.join(tmp, "release"), "w").close()
        program.expect("shell returned")
        wait_for_size(x, window, SCREEN)
        window_closes_cleanly(program, x, window)


def test_close_during_shell_command_ends_after_it():
    with tempfile.TemporaryDirectory() as tmp:
        x = Xserver()
        program, window = start_shell_probe(x, tmp)
        close(x, window)
        time.sleep(0.5)
        check(program.proc.poll() is None, "the program ended while its shell command still ran")
        open(os.path.join(tmp, "release"), "w").close()
        status = program.status(PATIENCE, "the shell command returned")
        check(status == 0, "close during a shell command gave status %s" % status)
        check("shell returned" not in program.seen, "the program went on after the window was closed")


def test_close_ends_with_status_0_every_time():
    """Closed at random moments from start-up on, and while a key loop waits."""
    x = Xserver()
    chance = random.Random(7)
    for run in range(6):
        program = probe(x, "--full-screen")
        window = find_window(x, PROBE_TITLE)
        if run % 2:
            program.expect("polling")
        time.sleep(chance.uniform(0, 0.3))
        window_closes_cleanly(program, x, window)
        windows_gone(x, PROBE_TITLE)


def test_no_display_gives_status_1_and_one_line():
    unused = next(n for n in range(900, 1000) if not os.path.exists("/tmp/.X11-unix/X%d" % n))
    plain = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    for binary in [program_path, probe_path]:
        for env, named in [(plain, "DISPLAY is not set"), (dict(plain, DISPLAY=":%d" % unused), ":%d" % unused)]:
            done = subprocess.run([binary], env=env, capture_output=True, text=True, timeout=PATIENCE)
            lines = done.stderr.splitlines()
            check(done.returncode == 1, "%s without a display: status %s" % (binary, done.returncode))
            check(len(lines) == 1 and named in lines[0], "%s without a display said %s" % (binary, lines))


def test_lost_x_server_ends_the_program():
    x = Xserver()
    program = probe(x, "--full-screen")
    program.expect("polling")
    x.kill()
    status = program.status(PATIENCE, "the X server went away")
    check(status == 1, "a lost X server gave status %s" % status)


def thread_counts(pid):
    """Per thread of `pid`: the clock ticks of CPU it has used and its voluntary
    context switches (each one a sleep, so a wake-up after it)."""
    counts = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, task)) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                switches = int(re.search(r"^voluntary_ctxt_switches:\s+(\d+)", f.read(), re.M).group(1))
        except FileNotFoundError:  # a thread that ended meanwhile
            continue
        counts[task] = (int(fields[11]) + int(fields[12]), switches)
    return counts


# A waiting key loop uses next to no CPU, and only its program thread wakes,
# about ten times a second. A spinning loop burns close to a whole core, an
# empty poll that sleeps 10 ms wakes a hundred times a second, and a window
# that looks for changes wakes on its own: the limits lie far from both.
SPIN_SHARE = 4       # a quarter of a core
WAKE_LIMIT = 40      # wake-ups a second, all threads together
IDLE_SECONDS = 4
# Threads that wake more than once a second: the program thread, and under
# ThreadSanitizer the sanitizer's own background thread.
WAKING_THREADS = 2 if os.environ.get("QV_UNDER_TSAN") else 1


def idle_figures(pid, tick_rate):
    """Over IDLE_SECONDS: the process's CPU in clock ticks, its wake-ups, the
    wake-up counts of the threads that woke more than once a second, and the
    clock ticks the time took."""
    before = thread_counts(pid)
    started = time.monotonic()
    time.sleep(IDLE_SECONDS)
    elapsed = time.monotonic() - started
    after = thread_counts(pid)
    spent = [(after[t][0] - before[t][0], after[t][1] - before[t][1]) for t in after if t in before]
    waking = sorted(w for _, w in spent if w > elapsed)
    return sum(u for u, _ in spent), sum(w for _, w in spent), waking, int(elapsed * tick_rate)


def test_waiting_key_loop_neither_spins_nor_wakes_often():
    """A key loop waits on an unchanged page: no thread may spin or redraw, one alone wakes, and rarely.
    The window may still be settling at first on a busy machine, so it is watched in turn
    over several stretches, and one of them must keep every limit; a fault breaks them all."""
    x = Xserver()
    program = probe(x, "--full-screen")
    program.expect("polling")
    wait_for_size(x, find_window(x, PROBE_TITLE), SCREEN)
    pid, tick_rate = program.proc.pid, os.sysconf("SC_CLK_TCK")
    for _ in range(PATIENCE // IDLE_SECONDS):
        used, woke, waking, ticks = idle_figures(pid, tick_rate)
        if SPIN_SHARE * used <= ticks and woke * tick_rate <= WAKE_LIMIT * ticks and len(waking) <= WAKING_THREADS:
            break
    check(SPIN_SHARE * used <= ticks, "waiting %d clock ticks took %d clock ticks of CPU" % (ticks, used))
    check(woke * tick_rate <= WAKE_LIMIT * ticks, "waiting %d clock ticks woke the program %d times" % (ticks, woke))
    check(len(waking) <= WAKING_THREADS, "%d threads woke more than once a second: %s" % (len(waking), waking))
    window_closes_cleanly(program, x, find_window(x, PROBE_TITLE))


# The dialog's answers: how to give each, and what the probe then does.
DIALOG_ANSWERS = [
    ("key Return", "goes on"), ("key y", "goes on"), ("click Yes", "goes on"),
    ("key n", STOPPED_BY_ERROR), ("key Escape", STOPPED_BY_ERROR), ("click No", STOPPED_BY_ERROR),
    ("close the main window", 0),
]
# Where the buttons are: centred side by side along the bottom (error_dialog.cpp).
BUTTON_FROM_CENTRE, BUTTON_FROM_BOTTOM = 48, 29


def test_error_dialog_answers():
    x = Xserver()
    for answer, outcome in DIALOG_ANSWERS:
        program = probe(x, "--error", "--gate", "error")
        program.expect("gate error")
        window = find_window(x, PROBE_TITLE)
        program.release()
        dialog = find_window(x, "Run-time error")
        transient = x.run("xprop", "-id", dialog, "WM_TRANSIENT_FOR")
        check(int(transient.split()[-1], 16) == int(window), "dialog not transient for the window: " + transient)
        how, what = answer.split(" ", 1)
        if how == "key":  # the dialog takes the keyboard by itself
            wait_until(lambda: x.run("xdotool", "getwindowfocus").strip() == dialog, PATIENCE, "the dialog's focus")
            x.run("xdotool", "key", what)
        elif how == "click":
            width, height = geometry(x, dialog)
            offset = BUTTON_FROM_CENTRE if what == "No" else -BUTTON_FROM_CENTRE
            x.run("xdotool", "mousemove", "--window", dialog, str(width // 2 + offset),
                  str(height - BUTTON_FROM_BOTTOM), "click", "1")
        else:
            close(x, window)
        if outcome == "goes on":
            program.expect("went on")
            program.expect("polling")
            window_closes_cleanly(program, x, window)
        else:
            status = program.status(PATIENCE, "the dialog was answered by " + answer)
            check(status == outcome, "%s gave status %s, wanted %s; stderr: %s"
                  % (answer, status, outcome, program.stderr()))
        windows_gone(x, "Run-time error", PROBE_TITLE)


def main(cases=None):
    """Runs the case named on the command line; other suites pass their own globals()."""
    global program_path, probe_path, xwin_path
    program_path, probe_path, xwin_path, case = sys.argv[1:5]
    try:
        (cases or globals())["test_" + case]()
        print("PASS", case)
        return 0
    except Failure as failure:
        print("FAIL %s: %s" % (case, failure))
        return 1
    finally:
        stop_all()


if __name__ == "__main__":
    sys.exit(main())
