#!/usr/bin/env python3
"""The desktop host under what a real desktop does to it, in four groups: full
screen that follows the window (without a window manager, under openbox, and
on a screen of two heads in a nested Xephyr), the window's end (destroyed by
another client, closed while an opener runs), a clipboard that recovers from a
failed connection or thread and answers every paste it is asked, and a start
with standard input, output and error closed.

    desktop_faults.py PROGRAM PROBE XWIN CASE

Every wait has a time limit that only a fault reaches; every process started
here is killed at the end.
"""
import os
import re
import resource
import subprocess
import sys
import tempfile
import time

import harness
from harness import FULL_SCREEN_LIMIT, PATIENCE, PICTURE, PROBE_TITLE, SCREEN, Xserver, check, shell_probe, wait_until

HEADS = (960, 600)  # each of the two heads of the nested screen
CLIPBOARD_LINE = "quorvelandine: could not take the clipboard"


# --- helpers --------------------------------------------------------------------

class WindowManager:
    """A window manager on `x`: openbox, up once it has announced itself on the
    root window, or twm (which offers no full-screen state), up once it
    redirects what other clients do to the root window's children."""

    def __init__(self, x, name="openbox"):
        command = {"openbox": ["openbox", "--sm-disable"], "twm": ["twm"]}[name]
        self.x = x
        self.proc = subprocess.Popen(command, env=x.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        harness.started.append(self.proc)
        if name == "openbox":
            self.check_window = wait_until(lambda: self.announced(), PATIENCE, "openbox to start")
        else:
            wait_until(lambda: "SubstructureRedirect" in x.run("xwininfo", "-root", "-events"), PATIENCE,
                       "twm to start")

    def announced(self):
        out = self.x.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check_status=False)
        return out.split()[-1] if "window id" in out else None

    def leave(self):
        """Ends openbox, and waits until the server has carried out all it
        asked before it went: its check window goes only after that."""
        self.proc.terminate()
        self.proc.wait(PATIENCE)
        wait_until(lambda: self.x.run("xwininfo", "-id", self.check_window, check_status=False) == "", PATIENCE,
                   "openbox's check window to go")


class StandInManager(harness.Program):
    """`xwin manager KIND` on `x`: a window manager that reports each request
    it is asked (see xwin.cpp), up once it says so."""

    def __init__(self, x, kind):
        super().__init__([harness.xwin_path, "manager", kind], x.env)
        self.expect("managing")

    def next_request(self, what):
        """The next move, resize or full-screen request the manager was asked, without its window."""
        while True:
            words = self.next_line(PATIENCE, what).split()
            if words[0] == "configure":
                return tuple(int(word) for word in words[2:])
            if words[0] == "state":
                return " ".join(words[1:])

    def let_one_go(self):
        """Carries out the oldest request it holds."""
        self.release()


def two_heads():
    """A nested Xephyr whose one screen has two heads side by side, under openbox."""
    host = Xserver(server=["Xvfb", "-screen", "0", "%dx%dx24" % (2 * HEADS[0], HEADS[1])])
    x = Xserver(server=["Xephyr", "+xinerama", "-screen", "%dx%d" % HEADS, "-screen", "%dx%d" % HEADS],
                inside=host)
    heads = x.run("xdpyinfo", "-ext", "XINERAMA")
    check(heads.count("head #") == 2, "the nested screen has not two heads: " + heads[-200:])
    return x


def size_during_command(tmp):
    with open(os.path.join(tmp, "geometry")) as f:
        values = dict(line.split("=", 1) for line in f.read().split())
    return int(values["WIDTH"]), int(values["HEIGHT"])


def run_command(program, tmp):
    """Lets the probe run its stand-in command, then ends it; the probe must
    start it, and go on after it, within PATIENCE."""
    program.release()
    harness.command_started(tmp)
    harness.release_command(tmp)
    program.expect("shell returned")


def full_screen_probe(x, limit=FULL_SCREEN_LIMIT, held_by=None):
    """A probe in full screen, polling keys. `limit` is its bound on each
    full-screen change, s: by default far beyond PATIENCE, so a slow window
    manager's answer is always waited for. Under `held_by`, a stand-in manager
    that holds its answers, the request for full screen is let go here."""
    program = harness.probe(x, "--full-screen", "--full-screen-limit", str(limit))
    window = harness.find_window(x, PROBE_TITLE)
    if held_by:
        check(held_by.next_request("the request for full screen") == (0, 0) + SCREEN, "full screen asked otherwise")
        held_by.let_one_go()
    harness.wait_for_size(x, window, SCREEN)
    program.expect("polling")
    return program, window


def alt_enter(x, window, presses=1, delay=20):
    harness.type_keys(x, window, *["alt+Return"] * presses, delay=delay)


def keys_still_come(program, x, window):
    """A key typed now is the next one the probe polls: nothing else was queued."""
    harness.type_keys(x, window, "z")
    got = program.keys(1)
    check(got == ["7a"], "the next key polled was %s, not z" % got)


def x_errors(program):
    return [line for line in program.stderr() if "X error" in line]


# --- full screen ------------------------------------------------------------------

def test_full_screen_held_alt_enter_switches_once():
    """Alt+Enter held while the key repeats switches once, and queues no key."""
    x = Xserver(autorepeat=True)
    program, window = full_screen_probe(x)
    for held, size in [(1.5, PICTURE), (1.5, SCREEN), (3.0, PICTURE)]:
        x.run("xdotool", "windowfocus", window)
        x.run("xdotool", "keydown", "alt", "keydown", "Return")
        time.sleep(held)  # the server repeats the key meanwhile
        x.run("xdotool", "keyup", "Return", "keyup", "alt")
        keys_still_come(program, x, window)
        harness.wait_for_size(x, window, size)
    alt_enter(x, window)
    harness.wait_for_size(x, window, SCREEN)
    harness.window_closes_cleanly(program, x, window)


def test_full_screen_quick_presses_end_as_their_count_says():
    """Alt+Enter typed 1 to 12 ms apart, without a window manager and under
    twm (whose answers come while the next presses are typed): an odd count
    switches, an even one does not."""
    for manager in [None, "twm"]:
        x = Xserver()
        if manager:
            WindowManager(x, manager)
        program, window = full_screen_probe(x)
        full = True
        for presses, delay in [(3, 1), (2, 3), (1, 5), (4, 5), (5, 8), (7, 3), (2, 5), (3, 12), (1, 1), (2, 8),
                               (3, 5), (6, 3), (5, 5), (1, 12)]:
            alt_enter(x, window, presses, delay)
            full ^= presses % 2 == 1
            keys_still_come(program, x, window)
            harness.wait_for_size(x, window, SCREEN if full else PICTURE)
        alt_enter(x, window)  # and a single press still switches
        harness.wait_for_size(x, window, PICTURE if full else SCREEN)
        harness.window_closes_cleanly(program, x, window)
        harness.stop_all()


# How the window manager leaves the window, and the size that gives.
MANAGER_CHANGES = [("off", "--full-screen", PICTURE), ("on", None, SCREEN)]


def test_full_screen_follows_what_the_window_manager_does():
    """openbox changes the state itself; a shell command still runs out of full
    screen and returns to what openbox left, and Alt+Enter then switches from there."""
    for state, start, left in MANAGER_CHANGES:
        with tempfile.TemporaryDirectory() as tmp:
            x = Xserver()
            WindowManager(x)
            program, window = shell_probe(x, tmp, *([start] if start else []))
            harness.wait_for_size(x, window, PICTURE if left == SCREEN else SCREEN)
            x.run(harness.xwin_path, "full-screen", window, state)
            harness.wait_for_size(x, window, left)
            run_command(program, tmp)
            check(size_during_command(tmp) == PICTURE,
                  "after openbox turned full screen %s the command ran with the window at %s"
                  % (state, size_during_command(tmp),))
            harness.wait_for_size(x, window, left)
            program.expect("polling")
            alt_enter(x, window)
            harness.wait_for_size(x, window, SCREEN if left == PICTURE else PICTURE)
            alt_enter(x, window)
            harness.wait_for_size(x, window, left)
            harness.window_closes_cleanly(program, x, window)
            x.kill()


def test_full_screen_after_the_window_manager_exits():
    """openbox exits with the window in full screen: Alt+Enter goes on switching."""
    x = Xserver()
    manager = WindowManager(x)
    program, window = full_screen_probe(x)
    manager.leave()
    shown = harness.geometry(x, window)
    for _ in range(2):
        alt_enter(x, window)
        keys_still_come(program, x, window)
        shown = PICTURE if shown == SCREEN else SCREEN
        harness.wait_for_size(x, window, shown)
    harness.window_closes_cleanly(program, x, window)


def test_full_screen_changes_wait_no_longer_than_they_take():
    """Full screen on one head of two (Xephyr, openbox), and a window over the
    whole screen that is not in full screen (openbox): a shell command waits
    for the window only while it changes, never the whole limit."""
    cases = [("one head of two", two_heads, ["--full-screen"], HEADS),
             ("a window over the whole screen", Xserver, [], (SCREEN[0] + 120, SCREEN[1] + 200))]
    for name, server, options, size in cases:
        with tempfile.TemporaryDirectory() as tmp:
            x = server()
            WindowManager(x)
            program, window = shell_probe(x, tmp, "--full-screen-limit", str(FULL_SCREEN_LIMIT), *options)
            if not options:
                harness.wait_for_size(x, window, PICTURE)
                x.run("xdotool", "windowsize", window, *map(str, size))
                x.run("xdotool", "windowmove", window, "-60", "-100")  # the frame's title bar off the screen too
            harness.wait_for_size(x, window, size)
            run_command(program, tmp)
            check(size_during_command(tmp) == (PICTURE if options else size),
                  "%s: the command ran with the window at %s" % (name, size_during_command(tmp),))
            harness.wait_for_size(x, window, size)
            harness.window_closes_cleanly(program, x, window)
            harness.stop_all()


def place(x, window):
    """The window's top left corner on the screen."""
    out = x.run("xwininfo", "-id", window)
    return tuple(int(re.search(r"Absolute upper-left %s: +(-?\d+)" % axis, out).group(1)) for axis in "XY")


def alternates(program, x, window, sizes):
    """Alt+Enter, once for each of `sizes`: the window takes each in turn, and keys still come."""
    for size in sizes:
        alt_enter(x, window)
        keys_still_come(program, x, window)
        harness.wait_for_size(x, window, size)


def test_full_screen_under_a_manager_without_the_state():
    """twm frames windows under a title bar and knows no full-screen state: full
    screen is the window over the whole screen, its title bar off it; a shell
    command runs in the window and waits only while the change takes; Alt+Enter
    goes on alternating, the window each time back at its place under its
    title bar."""
    with tempfile.TemporaryDirectory() as tmp:
        x = Xserver()
        WindowManager(x, "twm")
        program, window = shell_probe(x, tmp, "--full-screen", "--full-screen-limit", str(FULL_SCREEN_LIMIT))
        harness.wait_for_size(x, window, SCREEN)
        wait_until(lambda: place(x, window) == (0, 0), PATIENCE, "the full-screen window at the screen's corner")
        run_command(program, tmp)
        check(size_during_command(tmp) == PICTURE, "under twm the command ran with the window at %s"
              % (size_during_command(tmp),))
        harness.wait_for_size(x, window, SCREEN)
        program.expect("polling")
        alternates(program, x, window, [PICTURE])
        windowed = place(x, window)
        check(windowed[1] > 0, "out of full screen the window is at %s, its title bar off the screen" % (windowed,))
        alternates(program, x, window, [SCREEN, PICTURE])
        check(place(x, window) == windowed, "the window came back at %s, not %s" % (place(x, window), windowed))
        harness.window_closes_cleanly(program, x, window)


def test_full_screen_under_a_manager_that_answers_late():
    """A manager that frames nothing holds each move or resize until the test
    lets it go: three Alt+Enter presses from full screen, the second and third
    each while the change before is unanswered, are each sent once, in turn,
    and end out of full screen."""
    x = Xserver()
    manager = StandInManager(x, "held")
    program, window = full_screen_probe(x, held_by=manager)
    asked = []
    for press, size in enumerate([PICTURE, SCREEN, PICTURE]):
        alt_enter(x, window)
        keys_still_come(program, x, window)  # the press has been taken
        if press:  # the first press's request comes at once, the others as each change before ends
            manager.let_one_go()
        asked.append(manager.next_request("the request for %dx%d" % size)[2:])
    check(asked == [PICTURE, SCREEN, PICTURE], "the manager was asked for %s" % asked)
    manager.let_one_go()
    harness.wait_for_size(x, window, PICTURE)
    keys_still_come(program, x, window)
    manager.quiet(1.0, "no further request after the last change")
    harness.window_closes_cleanly(program, x, window)


def test_full_screen_under_a_manager_that_answers_after_the_bound():
    """The same manager carries a change out only after the program has given
    it up at its bound: a press made meanwhile, which the window seemed to
    show already, is sent then."""
    limit = PATIENCE // 3
    x = Xserver()
    manager = StandInManager(x, "held")
    program, window = full_screen_probe(x, limit, held_by=manager)
    alt_enter(x, window)
    check(manager.next_request("the request to leave full screen")[2:] == PICTURE, "leaving asked otherwise")
    sent = time.monotonic()
    alt_enter(x, window)  # back to full screen, which the window still shows
    keys_still_come(program, x, window)
    if time.monotonic() - sent > limit:
        print("the second press came after the bound: nothing to judge")
        return
    time.sleep(max(0.0, sent + limit + 0.2 - time.monotonic()))  # the first change is given up now
    manager.let_one_go()
    harness.wait_for_size(x, window, PICTURE)
    check(manager.next_request("the second press's request") == (0, 0) + SCREEN, "the second press asked otherwise")
    manager.let_one_go()
    harness.wait_for_size(x, window, SCREEN)
    harness.window_closes_cleanly(program, x, window)


def test_full_screen_under_a_manager_that_ignores_a_request():
    """A manager with the full-screen state ignores the first request for it:
    once that change's bound has passed, Alt+Enter goes on switching."""
    x = Xserver()
    manager = StandInManager(x, "state")
    program = harness.probe(x)
    program.expect("polling")
    window = harness.find_window(x, PROBE_TITLE)
    alt_enter(x, window)
    check(manager.next_request("the first request") == "add ignored", "the first request was not ignored")
    # The program gives the change up at its bound; a press after it is a new change.
    time.sleep(harness.FULL_SCREEN_DEFAULT + 0.2)
    for request, size in [("add", SCREEN), ("remove", PICTURE)]:
        alt_enter(x, window)
        got = manager.next_request("a request to %s the state after the ignored one" % request)
        check(got == request, "the manager was asked to %s, not to %s" % (got, request))
        harness.wait_for_size(x, window, size)
        keys_still_come(program, x, window)
    harness.window_closes_cleanly(program, x, window)


def test_full_screen_press_meanwhile_is_sent_at_the_bound():
    """Two more presses while the ignored request is still under way: nothing
    else happens, and at the change's bound the program sends what they asked."""
    limit = PATIENCE // 6
    x = Xserver()
    manager = StandInManager(x, "state")
    program = harness.probe(x, "--full-screen-limit", str(limit))
    program.expect("polling")
    window = harness.find_window(x, PROBE_TITLE)
    alt_enter(x, window)
    check(manager.next_request("the first request") == "add ignored", "the first request was not ignored")
    sent = time.monotonic()
    alt_enter(x, window, 2)  # off, and on again
    keys_still_come(program, x, window)
    if time.monotonic() - sent > limit:
        print("the presses came after the bound: nothing to judge")
        return
    check(manager.next_request("the presses' request at the bound") == "add", "the presses asked otherwise")
    harness.wait_for_size(x, window, SCREEN)
    harness.window_closes_cleanly(program, x, window)


def test_full_screen_on_a_screen_the_size_of_the_window():
    """No window manager, a screen of 640 x 400: full screen and the window are
    the same, and a shell command waits for no change that cannot show."""
    with tempfile.TemporaryDirectory() as tmp:
        x = Xserver(server=["Xvfb", "-screen", "0", "%dx%dx24" % PICTURE])
        program, window = shell_probe(x, tmp, "--full-screen", "--full-screen-limit", str(FULL_SCREEN_LIMIT))
        run_command(program, tmp)
        check(size_during_command(tmp) == PICTURE, "the command ran with the window at %s" % (size_during_command(tmp),))
        program.expect("polling")
        alternates(program, x, window, [PICTURE, PICTURE])
        harness.window_closes_cleanly(program, x, window)


def test_full_screen_after_the_screen_is_resized():
    """openbox keeps the window in full screen over a screen made smaller: the
    program reads the screen's size anew, so Alt+Enter and a shell command
    still leave and re-enter full screen."""
    smaller = (1024, 640)
    with tempfile.TemporaryDirectory() as tmp:
        x = Xserver()
        WindowManager(x)
        program, window = shell_probe(x, tmp, "--full-screen", "--full-screen-limit", str(FULL_SCREEN_LIMIT))
        harness.wait_for_size(x, window, SCREEN)
        x.run("xrandr", "--fb", "%dx%d" % smaller, check_status=False)  # Xvfb's output keeps its mode: an error
        check("%dx%d pixels" % smaller in x.run("xdpyinfo"), "the screen was not resized")
        harness.wait_for_size(x, window, smaller)
        run_command(program, tmp)
        check(size_during_command(tmp) == PICTURE, "on the resized screen the command ran with the window at %s"
              % (size_during_command(tmp),))
        harness.wait_for_size(x, window, smaller)
        program.expect("polling")
        alternates(program, x, window, [PICTURE, smaller])
        harness.window_closes_cleanly(program, x, window)


# --- the window's end -------------------------------------------------------------

def test_window_manager_sees_the_class_when_it_takes_the_window():
    """The class is on the window before freeglut maps it: the manager reads it
    when it takes the window, as it matches its rules by class then."""
    x = Xserver()
    manager = StandInManager(x, "frames")
    program = harness.Program([harness.program_path], x.env)
    window = harness.find_window(x, harness.TITLE)
    words = manager.next_line(PATIENCE, "the program's window to be taken").split()
    check(words == ["map", str(int(window)), "quorvelandine", "Quorvelandine"],
          "the manager took the window as %s" % words)
    harness.window_closes_cleanly(program, x, window)


def test_window_end_destroyed_by_another_client():
    """Another client destroys the window outright, or ends the window's
    connection (a force-close, as xkill does), without and under openbox: the
    program ends with status 0, as after the close button."""
    ends = {"destroyed": lambda x, window: x.run(harness.xwin_path, "destroy", window),
            "force-closed": lambda x, window: x.run("xkill", "-id", window)}
    for how, managed in [("destroyed", False), ("destroyed", True), ("force-closed", False), ("force-closed", True)]:
        x = Xserver()
        if managed:
            WindowManager(x)
        program = harness.probe(x, "--full-screen", "--clipboard", "held")
        program.expect("polling")
        ends[how](x, harness.find_window(x, PROBE_TITLE))
        status = program.status(PATIENCE, "the window was " + how)
        check(status == 0, "a %s window gave status %s; stderr: %s" % (how, status, program.stderr()))
        check(program.stderr() == [], "a %s window wrote to stderr: %s" % (how, program.stderr()))
        harness.stop_all()


def test_window_end_close_during_a_running_command_hides_the_window():
    """Closed while the opener runs: the window goes at once, the process ends
    with status 0 once the command has returned."""
    for managed in [False, True]:
        with tempfile.TemporaryDirectory() as tmp:
            x = Xserver()
            if managed:
                WindowManager(x)
            program, window = shell_probe(x, tmp, "--full-screen")
            program.release()
            harness.command_started(tmp)
            harness.close(x, window)
            harness.window_hidden(x, window, "the closed window to go while the command runs")
            check(program.proc.poll() is None, "the program ended while its shell command still ran")
            harness.release_command(tmp)
            status = program.status(PATIENCE, "the shell command returned")
            check(status == 0, "close during a shell command gave status %s; stderr: %s"
                  % (status, program.stderr()))
            check("shell returned" not in program.seen, "the program went on after the window was closed")
            harness.stop_all()


# --- the clipboard ----------------------------------------------------------------

def notation_request(s, *before):
    """ENTER and the two keys of the notation screen, after `before`."""
    s.type(*s.game_keys(*before, "enter", "a", "a"))


def test_clipboard_recovers_when_the_server_had_no_room():
    """The first request finds the X server at its client limit; once there is
    room, the next request takes the clipboard."""
    with tempfile.TemporaryDirectory() as tmp:
        x = Xserver(options=["-maxclients", "64"])
        s = harness.Session(tmp, x)
        s.type(*s.game_keys("1", "enter", "a"))  # the second key of the notation screen comes with the crowd
        x.run("xdotool", "windowfocus", s.window)
        crowd = subprocess.Popen([harness.xwin_path, "crowd", "a"], env=x.env, stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, text=True)
        harness.started.append(crowd)
        check(crowd.stdout.readline().startswith("holding"), "the crowd did not fill the server")
        wait_until(lambda: s.requests() or s.program.proc.poll() is not None, PATIENCE, "the opener to run")
        wait_until(lambda: CLIPBOARD_LINE in s.program.stderr(), PATIENCE,
                   "a line about the clipboard that could not be taken")
        crowd.stdin.write("\n")
        crowd.stdin.flush()
        crowd.wait(PATIENCE)
        s.alive_without_error_dialog("after a request with the server full")
        notation_request(s, "space")
        placement = s.wait_requests(2)[1]
        wait_until(lambda: s.clipboard(owned=False) == placement, PATIENCE, "the second request's text on the clipboard")
        harness.close(x, s.window)
        check(s.program.status(PATIENCE, "the window was closed") == 0, "close after the recovery: status not 0")
        # The whole of stderr, now that the program has ended: the second request said nothing.
        ours = [line for line in s.program.stderr() if line == CLIPBOARD_LINE]  # Xlib adds the server's refusal
        check(len(ours) == 1, "stderr: %s" % s.program.stderr())


def test_clipboard_thread_that_cannot_be_made():
    """With no address space left for the clipboard's thread, a request goes on
    without the clipboard (one line on stderr) and the game goes on; with room
    again, the next request takes it."""
    if harness.UNDER_TSAN:  # the sanitizer maps memory of its own as it goes: the limit would stop it first
        print("skipped under ThreadSanitizer")
        return
    with tempfile.TemporaryDirectory() as tmp:
        s = harness.Session(tmp)
        pid = s.program.proc.pid
        with open("/proc/%d/status" % pid) as f:
            size_kb = int(next(line for line in f if line.startswith("VmSize")).split()[1])
        # Room for small allocations, not for a thread's stack of 8 MB.
        resource.prlimit(pid, resource.RLIMIT_AS, ((size_kb + 4096) * 1024, resource.RLIM_INFINITY))
        notation_request(s, "1")
        wait_until(lambda: s.requests() or s.program.proc.poll() is not None, PATIENCE, "the opener to run")
        s.alive_without_error_dialog("after a request without room for a thread")
        for request in [1, 2]:  # each request tries, and says so once
            wait_until(lambda: len(s.program.stderr()) >= request, PATIENCE, "a line about the clipboard")
            check(s.program.stderr() == [CLIPBOARD_LINE] * request, "stderr: %s" % s.program.stderr())
            if request == 1:
                s.type("space")
                notation_request(s)
                check(harness.pieces(s.wait_requests(2)[1]) == 2, "SPACE after the request dealt no stage")
        s.alive_without_error_dialog("after two requests without the clipboard's thread")
        resource.prlimit(pid, resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
        notation_request(s)
        placement = s.wait_requests(3)[2]
        wait_until(lambda: s.clipboard(owned=False) == placement, PATIENCE, "the text on the clipboard")
        harness.close(s.x, s.window)
        check(s.program.status(PATIENCE, "the window was closed") == 0, "close after the recovery: status not 0")
        check(s.program.stderr() == [CLIPBOARD_LINE] * 2, "stderr after the recovery: %s" % s.program.stderr())


def test_clipboard_requestors_that_go_away_are_no_error():
    """Paste requestors that are gone before the answer leave stderr empty; a
    failed answer of another kind is still reported."""
    text = "8/8/3k4/8/8/4K3/8/8"
    x = Xserver()
    program = harness.probe(x, "--clipboard", text)
    program.expect("clipboard set")
    for target in ["UTF8_STRING", "TARGETS", "STRING", "TIMESTAMP"] * 3:
        x.run(harness.xwin_path, "vanish", target)
    check(x.run("xclip", "-o", "-selection", "clipboard") == text, "the clipboard no longer answers")
    check(program.stderr() == [], "requestors that went away gave: %s" % program.stderr())
    x.run(harness.xwin_path, "bad-request")
    x.run("xclip", "-o", "-selection", "clipboard")
    wait_until(lambda: x_errors(program), PATIENCE, "the failed answer to be reported")
    harness.close(x, harness.find_window(x, PROBE_TITLE))
    check(program.status(PATIENCE, "the window was closed") == 0, "close after the failed answer: status not 0")
    # The whole of stderr, now that the probe has ended: nothing came late for the requestors that went away.
    errors = program.stderr()
    check(len(errors) == 1 and len(x_errors(program)) == 1 and "BadAtom" in errors[0], "stderr: %s" % errors)


def test_clipboard_answers_timestamp_and_multiple():
    text = "8/8/3k4/8/8/4K3/8/8"
    x = Xserver()
    program = harness.probe(x, "--clipboard", text)
    program.expect("clipboard set")
    targets = x.run(harness.xwin_path, "paste", "TARGETS").split()
    check(targets[0] == "ATOM" and set(targets[1:]) == {"TARGETS", "TIMESTAMP", "MULTIPLE", "UTF8_STRING", "STRING",
                                                        "TEXT"}, "targets offered: %s" % targets)
    kind, stamp = x.run(harness.xwin_path, "paste", "TIMESTAMP").split()
    check(kind == "INTEGER" and int(stamp) > 0, "TIMESTAMP gave %s %s" % (kind, stamp))
    answers = x.run(harness.xwin_path, "paste", "UTF8_STRING", "image/png", "STRING", "TIMESTAMP").splitlines()
    check(answers == ["UTF8_STRING UTF8_STRING " + text, "image/png refused", "STRING STRING " + text,
                      "TIMESTAMP INTEGER " + stamp], "MULTIPLE gave %s" % answers)
    check(x.run("xclip", "-o", "-selection", "clipboard") == text, "a plain paste after MULTIPLE failed")
    harness.window_closes_cleanly(program, x, harness.find_window(x, PROBE_TITLE))


# --- start-up descriptors ---------------------------------------------------------

def test_start_up_with_standard_descriptors_closed():
    """Started with descriptors 0 to 2 closed, the program puts /dev/null there
    before it opens anything, and an X error it reports later breaks nothing."""
    with tempfile.TemporaryDirectory() as tmp:
        def descriptors_closed(argv, env):
            program = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, preexec_fn=lambda: [os.close(fd) for fd in (0, 1, 2)])
            harness.started.append(program)
            return program
        x = Xserver()
        s = harness.Session(tmp, x, launch=descriptors_closed)
        program, window = s.program, s.window

        def target(fd):
            try:
                return os.readlink("/proc/%d/fd/%d" % (program.pid, fd))
            except FileNotFoundError:
                return "closed"
        targets = [target(fd) for fd in (0, 1, 2)]
        check(targets == ["/dev/null"] * 3, "descriptors 0 to 2 lead to %s" % targets)
        notation_request(s, "1")
        placement = s.wait_requests(1)[0]
        wait_until(lambda: s.clipboard(owned=False) == placement, PATIENCE, "the text on the clipboard")
        x.run(harness.xwin_path, "vanish", "UTF8_STRING")
        x.run(harness.xwin_path, "bad-request")  # an error line for the closed stderr
        notation_request(s, "space")
        check(harness.pieces(s.wait_requests(2)[1]) == 2, "the program froze after an X error")
        harness.close(x, window)
        try:
            status = program.wait(PATIENCE)
        except subprocess.TimeoutExpired:
            raise harness.Failure("the close button did nothing")
        check(status == 0, "close gave status %s" % status)


if __name__ == "__main__":
    sys.exit(harness.main(globals()))
