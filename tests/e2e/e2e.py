#!/usr/bin/env python3
"""End-to-end tests of the desktop host, in the real window under Xvfb: the
window, its presentation, keys, the clipboard, shell commands, the close and
the run-time error dialog. Most cases drive the stand-in program of probe.cpp
on the real desktop host; a few start the game itself.

    e2e.py PROGRAM PROBE XWIN CASE

(harness.py tells the rest of the command line.)
"""
import os
import random
import re
import socket
import subprocess
import sys
import tempfile
import time

import harness
from harness import (PATIENCE, PICTURE, PROBE_TITLE, SCREEN, TITLE, Program, Xserver, check, close, find_window,
                     geometry, probe, read_ppm, scaled, shows_picture, type_keys, wait_for_size, wait_until,
                     window_closes_cleanly, windows_gone)

STOPPED_BY_ERROR = 1


# --- the cases ----------------------------------------------------------------

def test_real_program_title_and_full_screen():
    """The real binary: its title, full screen at start-up, and a clean close."""
    x = Xserver()
    program = Program([harness.program_path], x.env)
    window = find_window(x, TITLE)
    wait_for_size(x, window, SCREEN)
    named = x.run("xprop", "-id", window, "WM_CLASS", "_NET_WM_PID")
    check(named.splitlines() == ['WM_CLASS(STRING) = "quorvelandine", "Quorvelandine"',
                                 "_NET_WM_PID(CARDINAL) = %d" % program.proc.pid], "the window's names: %s" % named)
    window_closes_cleanly(program, x, window)


def full_screen_probe_with_picture(x, tmp):
    """A full-screen probe in its key loop, and the page picture it wrote out."""
    picture_file = os.path.join(tmp, "page.ppm")
    program = probe(x, "--full-screen", "--picture", picture_file)
    with open(harness.probe_path, "rb") as f:  # the word size as the probe's ELF class byte states it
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
    wait_for_size(x, window, SCREEN)  # in full screen, so that the Alt+Enter below shows when it is taken
    letters = "abcdefghijklmnopqrst"
    type_keys(x, window, *letters, delay=0)
    type_keys(x, window, *FLOOD, delay=0)
    # Every key is in the buffer before the poll starts: the window takes the
    # server's events in order, so once it has carried out an Alt+Enter typed
    # after the flood it has taken every key before it. Alt+Enter queues no key.
    for size in [PICTURE, SCREEN]:
        type_keys(x, window, "alt+Return")
        wait_for_size(x, window, size)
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


def start_shell_probe(x, tmp):
    """A full-screen probe whose shell command, the stand-in, has started and waits to be released."""
    program, window = harness.shell_probe(x, tmp, "--full-screen", command='standin "two words" $((40 + 2))')
    wait_for_size(x, window, SCREEN)
    program.release()
    harness.command_started(tmp)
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
        harness.release_command(tmp)
        program.expect("shell returned")
        wait_for_size(x, window, SCREEN)
        window_closes_cleanly(program, x, window)


def test_close_during_shell_command_ends_after_it():
    with tempfile.TemporaryDirectory() as tmp:
        x = Xserver()
        program, window = start_shell_probe(x, tmp)
        close(x, window)
        harness.window_hidden(x, window, "the closed window to go: the close is taken while the command runs")
        program.quiet(0.5, "the shell command still runs")
        check(program.proc.poll() is None, "the program ended while its shell command still ran")
        harness.release_command(tmp)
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


def unused_display():
    """A display number where nothing listens: no socket file, no abstract
    socket, no TCP port on the loopback."""
    with open("/proc/net/unix") as f:
        local = f.read()
    for n in range(900, 1000):
        if os.path.exists("/tmp/.X11-unix/X%d" % n) or "@/tmp/.X11-unix/X%d\n" % n in local:
            continue
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", 6000 + n)) != 0:
                return n
    raise harness.Failure("no unused display number in 900 to 999")


def has_ipv6_loopback():
    try:
        with socket.socket(socket.AF_INET6) as s:
            s.bind(("::1", 0))
        return True
    except OSError:
        return False


def guarded_server(tmp, *options):
    """An Xvfb that takes only clients with its cookie, which no XAUTHORITY names."""
    cookie = os.path.join(tmp, "cookie")
    subprocess.run(["xauth", "-f", cookie, "add", ":0", ".", "%032x" % random.getrandbits(128)], check=True,
                   capture_output=True)
    return Xserver(options=["-auth", cookie, *options])


def test_no_display_gives_status_1_and_one_line():
    unused = unused_display()
    plain = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    for binary in [harness.program_path, harness.probe_path]:
        for env, named in [(plain, "DISPLAY is not set"), (dict(plain, DISPLAY=":%d" % unused), ":%d" % unused)]:
            done = subprocess.run([binary], env=env, capture_output=True, text=True, timeout=PATIENCE)
            lines = done.stderr.splitlines()
            check(done.returncode == 1, "%s without a display: status %s" % (binary, done.returncode))
            check(len(lines) == 1 and named in lines[0], "%s without a display said %s" % (binary, lines))


def test_display_that_refuses_gives_status_1_and_one_line():
    """A display that is there and refuses the connection says so, in the same
    line whichever of the program's connections it refused: no authorisation
    (a wrong XAUTHORITY), or no room for one more client (the first connection
    or freeglut's). Xlib writes the server's reason on lines of its own."""
    with tempfile.TemporaryDirectory() as tmp:
        guarded = guarded_server(tmp)
        crowded = Xserver(options=["-maxclients", "64"])
        cases = [("no authorisation", guarded, dict(guarded.env, XAUTHORITY=os.path.join(tmp, "none")), None)]
        cases += [("room for %d client" % spare, crowded, crowded.env, spare) for spare in (0, 1)]
        for what, x, env, spare in cases:
            if spare is not None:
                crowd = subprocess.Popen([harness.xwin_path, "crowd", "a", str(spare)], env=x.env, stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, text=True)
                harness.started.append(crowd)
                check(crowd.stdout.readline().startswith("holding"), "the crowd did not fill the server")
            for binary, name in [(harness.program_path, "quorvelandine"), (harness.probe_path, "probe")]:
                done = subprocess.run([binary], env=env, capture_output=True, text=True, timeout=PATIENCE)
                ours = [line for line in done.stderr.splitlines() if line.startswith(name + ":")]
                check(done.returncode == 1, "%s, %s: status %s" % (what, name, done.returncode))
                check(ours == ['%s: cannot open a window: X display "%s" refused the connection' % (name, x.display)],
                      "%s, %s said %s" % (what, name, done.stderr.splitlines()))
            if spare is not None:
                crowd.stdin.write("\n")
                crowd.stdin.flush()
                crowd.wait(PATIENCE)


def test_display_names_each_give_status_1_and_the_line_of_their_cause():
    """Every form of display name reaches the server libxcb reaches: through the
    local socket, over TCP by name, by an IPv6 address in brackets. A server
    that refuses the program (a wrong XAUTHORITY) is told as refusing whatever
    screen the name asks for, after the X library's one line with the server's
    reason; a server that takes it but has no screen 3 says so, with no line
    of the X library; where nothing listens the display cannot be reached.
    Both servers listen on TCP as well as locally."""
    ipv6 = has_ipv6_loopback()
    if not ipv6:
        print("no IPv6 loopback here: the [::1] rows are left out")
    with tempfile.TemporaryDirectory() as tmp:
        refusing = guarded_server(tmp, "-listen", "tcp")
        accepting = Xserver(options=["-listen", "tcp"])
        nothing = unused_display()
        rows = [(refusing, form, "refused the connection") for form in
                [":%d", ":%d.0", ":%d.3", "unix:%d", "localhost:%d", "[::1]:%d"]]
        rows += [(accepting, ":%d.3", "has no screen 3")]
        rows += [(None, form, "cannot be reached") for form in [":%d", "localhost:%d", "[::1]:%d"]]
        faults = []
        for server, form, cause in rows:
            if form.startswith("[::1]") and not ipv6:
                continue
            name = form % (int(server.display[1:]) if server else nothing)
            env = dict(os.environ, DISPLAY=name, XAUTHORITY=os.path.join(tmp, "none"))
            done = subprocess.run([harness.program_path], env=env, capture_output=True, text=True, timeout=PATIENCE)
            lines = [line for line in done.stderr.splitlines() if line.strip()]
            ours = [line for line in lines if line.startswith("quorvelandine:")]
            library = len(lines) - len(ours)
            wanted = 'quorvelandine: cannot open a window: X display "%s" %s' % (name, cause)
            if done.returncode != 1 or ours != [wanted] or library != (1 if server is refusing else 0):
                faults.append("%s: status %s, stderr %s" % (name, done.returncode, done.stderr.splitlines()))
        check(not faults, "display names told wrong:\n  " + "\n  ".join(faults))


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
WAKING_THREADS = 2 if harness.UNDER_TSAN else 1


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


if __name__ == "__main__":
    sys.exit(harness.main(globals()))
