#!/usr/bin/env python3
"""Reliability of the real program under faults, in its real window under Xvfb:
a hundred games with flat memory, key floods in every kind of loop, the window
closed at random moments, a window manager that hangs, the X server killed,
openers that are missing, fail or dawdle, and many clipboard readers at once.

    reliability.py PROGRAM PROBE XWIN CASE

The viewer command goes to a stand-in xdg-open early on PATH that records each
address it is given (harness.Session); every wait has a time limit. Under the
ThreadSanitizer run the resident-size check is skipped: the sanitizer's own
bookkeeping grows with the run.
"""
import ctypes
import os
import random
import select
import subprocess
import sys
import tempfile
import time

import harness
from harness import FULL_SCREEN_LIMIT, Session, Xserver, check, pieces, wait_until

FLOOD_SIZE = 5000  # keys in each flood


# --- a hundred games ------------------------------------------------------------

def test_hundred_games_keep_memory_flat():
    """Each game: an adapter, four stages, one request in a changing loop, Esc."""
    games = 100
    with tempfile.TemporaryDirectory() as tmp:
        s = Session(tmp)
        started = time.monotonic()
        rss = {}
        for game in range(1, games + 1):
            loop = game % 5  # the request comes in the opening loop or after stage 1..4
            keys = [str(1 + game % 7)] + ["space"] * loop + ["enter", "a", "a"] + ["space"] * (4 - loop) + ["esc"]
            s.type(*s.game_keys(*keys), delay=2)
            placement = s.wait_requests(game)[-1]
            check(pieces(placement) == 2 * loop, "game %d: %r after stage %d" % (game, placement, loop))
            if game in (10, games):
                # Past the request's last steps: its opener has returned and
                # the window is back in full screen.
                s.wait_requests(game, name="ended")
                harness.wait_for_size(s.x, s.window, harness.SCREEN)
                rss[game] = s.rss_kb()
        s.alive_without_error_dialog("after %d games" % games)
        print("%d games in %.1f s; resident %d kB at game 10, %d kB at game %d"
              % (games, time.monotonic() - started, rss[10], rss[games], games))
        if not harness.UNDER_TSAN:  # the sanitizer's own bookkeeping grows
            check(abs(rss[games] - rss[10]) <= 0.10 * rss[10],
                  "resident size went from %d kB at game 10 to %d kB at game %d" % (rss[10], rss[games], games))
        s.type("Escape")  # at the menu: the program ends
        status = s.program.status(harness.PATIENCE, "Esc in the menu")
        check(status == 0 and s.program.stderr() == [], "Esc gave status %s; stderr %s" % (status, s.program.stderr()))


# --- key floods -----------------------------------------------------------------

LETTERS = [chr(c) for c in range(ord("a"), ord("z") + 1)]
PUNCTUATION = ["minus", "equal", "bracketleft", "bracketright", "semicolon", "apostrophe", "comma", "period",
               "slash", "backslash", "grave", "Tab", "BackSpace", "Delete", "shift+1", "shift+5", "shift+9",
               "shift+minus", "shift+bracketleft", "shift+grave"]
# Keys without a character, alone and in chords, and modifiers alone.
SPECIAL = ["F%d" % n for n in range(1, 13)] + [
    "Up", "Down", "Left", "Right", "Home", "End", "Prior", "Next", "Insert", "KP_Up", "KP_Home", "KP_Next",
    "shift+F1", "ctrl+Up", "alt+Left", "ctrl+alt+F3", "shift+Tab", "super+a", "Menu", "Pause", "Print",
    "Shift_L", "Shift_R", "Control_L", "Control_R", "Alt_L", "Alt_R", "Super_L"]
# Chords that give a character: none gives a digit, carriage return or Esc
# (ctrl+m is a carriage return, ctrl+[ and ctrl+3 are Esc).
CHORDS = ["shift+" + c for c in LETTERS[:8]] + ["ctrl+" + c for c in "abcdefghijkl"] + ["alt+x", "alt+q"]
IGNORED_EVERYWHERE = LETTERS + PUNCTUATION + SPECIAL + CHORDS + ["8", "9", "0"]


def flood(s, pool, count, seed):
    """`count` keys drawn from `pool`, typed at full speed in batches."""
    chance = random.Random(seed)
    keys = [chance.choice(pool) for _ in range(count)]
    started = time.monotonic()
    for at in range(0, count, 500):
        s.type(*keys[at:at + 500], delay=0)
        s.alive_without_error_dialog("during the flood (seed %d)" % seed)
    print("%d keys typed in %.1f s" % (count, time.monotonic() - started))
    # A moment for what the last keys set off to show before the check. No
    # event marks the flood's end: the floods of a board loop switch full
    # screen themselves and those of the notation waits make requests, so an
    # Alt+Enter cannot serve. No later check fails for want of this moment.
    time.sleep(0.5)
    s.alive_without_error_dialog("after the flood (seed %d)" % seed)


def next_game_deals_afresh(s, digit):
    """Esc, a new game, and a request after its stage 1 lists only the two new kings."""
    before = len(s.requests())
    s.type(*s.game_keys("esc", digit, "space", "enter", "a", "a"))
    check(pieces(s.wait_requests(before + 1)[-1]) == 2, "the next game did not start afresh")


def test_key_flood_in_the_menu_key_loop():
    """Everything but digits 1..7 and Esc: the menu stays and then takes a digit."""
    with tempfile.TemporaryDirectory() as tmp:
        s = Session(tmp)
        menu = s.steady_screen()
        flood(s, IGNORED_EVERYWHERE + ["space", "Return", "KP_Enter", "ctrl+m"], FLOOD_SIZE, seed=11)
        check(s.screen() == menu, "the menu changed under the flood")
        s.type(*s.game_keys("3", "space", "enter", "a", "a"))
        check(pieces(s.wait_requests(1)[0]) == 2, "the game after the flood did not deal stage 1")
        s.closes_cleanly()


def test_key_flood_in_a_board_key_loop():
    """After stage 4 SPACE is ignored too; Alt+Enter flips full screen an even number of times."""
    with tempfile.TemporaryDirectory() as tmp:
        s = Session(tmp)
        s.type(*s.game_keys("2", "space", "space", "space", "space"))
        board = s.steady_screen()
        pool = IGNORED_EVERYWHERE + ["1", "4", "7", "space"] * 3
        chance = random.Random(12)
        for _ in range(4):
            flood(s, pool, FLOOD_SIZE // 4, seed=chance.randrange(1000))
            s.type("alt+Return")
        harness.wait_for_size(s.x, s.window, harness.SCREEN)
        # Back in full screen the window draws the board anew: wait for it.
        wait_until(lambda: s.screen() == board, harness.PATIENCE,
                   "the board as it was before the flood (it changed under the flood)")
        s.type(*s.game_keys("enter", "a", "a"))
        placement = s.wait_requests(1)[0]
        check(pieces(placement) == 8, "the request after the flood listed %r" % placement)
        check(s.clipboard() == placement, "the clipboard does not hold %r" % placement)
        next_game_deals_afresh(s, "5")
        s.closes_cleanly()


def test_key_flood_in_the_notation_key_waits():
    """After stage 4, with every fourth key an ENTER: the program lives in the notation waits."""
    with tempfile.TemporaryDirectory() as tmp:
        s = Session(tmp)
        s.type(*s.game_keys("6", "space", "space", "space", "space"))
        pool = IGNORED_EVERYWHERE + ["1", "7", "space"]
        pool += ["Return"] * (len(pool) // 3)
        flood(s, pool, FLOOD_SIZE, seed=13)
        during = s.settled_requests()
        print("%d requests during the flood" % len(during))
        check(len(during) >= 10, "only %d requests were made during the flood" % len(during))
        check(len(set(during)) == 1 and pieces(during[0]) == 8, "the flood's requests: %s" % set(during))
        # Wherever the flood left it (a key wait or the key loop), two keys bring it back to the key loop.
        s.type("a", "a")
        count = len(s.settled_requests())
        s.type(*s.game_keys("enter", "a", "a"))
        check(s.wait_requests(count + 1)[-1] == during[0], "the request after the flood differs")
        next_game_deals_afresh(s, "4")
        s.alive_without_error_dialog("at the end")
        s.closes_cleanly()


# --- the window closed at random moments -----------------------------------------

def close_runs(runs, seed, walk):
    """Starts the program `runs` times on one X server; `walk` takes run n to
    some moment and returns what that was and a check for afterwards (or None).
    Then the window is closed: status 0 every time."""
    chance = random.Random(seed)
    x = Xserver()
    for run in range(runs):
        with tempfile.TemporaryDirectory() as tmp:
            s = Session(tmp, x)
            what, after = walk(s, chance, run)
            s.closes_cleanly()
            if after:
                after()
            harness.windows_gone(x, harness.TITLE)
            print("run %d: closed %s" % (run, what))


def some_stages(chance):
    return [str(chance.randint(1, 7))] + ["space"] * chance.randint(0, 4)


def test_close_at_random_moments_in_the_menu_and_key_loops():
    """Closed at once, in the menu, in a key loop, or while a game is being typed."""
    def walk(s, chance, run):
        kind = ["at once", "in the menu", "in a key loop", "while typing"][run % 4]
        keys = s.game_keys(*some_stages(chance))
        if kind == "in the menu":
            time.sleep(chance.uniform(0.05, 0.3))
        elif kind == "in a key loop":
            s.type(*keys)
            time.sleep(chance.uniform(0.05, 0.2))
        elif kind == "while typing":  # the close lands among the keys: in a loop or while a stage draws
            s.x.run("xdotool", "windowfocus", s.window)
            typist = subprocess.Popen(["xdotool", "key", "--delay", "20", *keys, "Escape", *keys], env=s.x.env)
            harness.started.append(typist)
            time.sleep(chance.uniform(0, 0.25))
        return kind + (" after %s" % keys if kind.endswith("loop") or kind.endswith("typing") else ""), None
    close_runs(10, 41, walk)


def test_close_at_random_moments_in_the_notation_waits():
    """Closed in the first or the second key wait: no opener runs afterwards."""
    def walk(s, chance, run):
        wait = 1 + run % 2
        keys = some_stages(chance)
        s.type(*s.game_keys(*keys, "enter", *["a"] * (wait - 1)))
        time.sleep(chance.uniform(0.05, 0.25))
        return ("in key wait %d after %s" % (wait, keys),
                lambda: check(s.requests() == [], "the opener ran after the close"))
    close_runs(10, 42, walk)


def test_close_while_the_opener_runs():
    """The stand-in sleeps a second; the program waits for it, then ends with status 0."""
    def walk(s, chance, _):
        s.opener_sleeps(1)
        keys = some_stages(chance)
        s.type(*s.game_keys(*keys, "enter", "a", "a"))
        s.wait_requests(1)
        time.sleep(chance.uniform(0, 0.8))
        return ("while the opener ran after %s" % keys,
                lambda: check(len(s.requests("ended")) == 1 and len(s.requests()) == 1,
                              "the program ended before its opener, or went on after the close"))
    close_runs(10, 43, walk)


class ConfigureRequest(ctypes.Structure):
    """Xlib's XConfigureRequestEvent."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("above", ctypes.c_ulong), ("detail", ctypes.c_int),
                ("value_mask", ctypes.c_ulong)]


class XEvent(ctypes.Union):
    """Xlib's XEvent: the type, the one kind read here, and the union's full size."""
    _fields_ = [("type", ctypes.c_int), ("configure_request", ConfigureRequest), ("pad", ctypes.c_long * 24)]


class StalledWindowManager:
    """Takes every move and resize of the screen's top-level windows and never
    carries one out, as a window manager that has hung would: the window can
    neither leave nor re-enter full screen. It reads the requests only to
    tell when one has come."""

    SUBSTRUCTURE_REDIRECT = 1 << 20
    CONFIGURE_REQUEST = 23

    def __init__(self, x):
        xlib = ctypes.CDLL("libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xlib.XPending.argtypes = [ctypes.c_void_p]
        xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.xlib = xlib
        self.display = xlib.XOpenDisplay(x.display.encode())
        check(self.display, "no connection for the stalled window manager")
        xlib.XSelectInput(self.display, xlib.XDefaultRootWindow(self.display), self.SUBSTRUCTURE_REDIRECT)
        xlib.XSync(self.display, 0)

    def asked_to_resize(self, window, size, what):
        """Waits until the request to give `window` the size `size` has come
        here, where it is never carried out: the program then waits for it."""
        event = XEvent()
        deadline = time.monotonic() + harness.PATIENCE
        while True:
            while self.xlib.XPending(self.display):
                self.xlib.XNextEvent(self.display, ctypes.byref(event))
                asked = event.configure_request
                if (event.type == self.CONFIGURE_REQUEST and asked.window == int(window)
                        and (asked.width, asked.height) == size):
                    return
            left = deadline - time.monotonic()
            check(left > 0, "timed out waiting for " + what)
            select.select([self.xlib.XConnectionNumber(self.display)], [], [], left)

    def leave(self):
        self.xlib.XCloseDisplay(self.display)


def test_stalled_window_manager_and_a_close_while_leaving_full_screen():
    """A request waits a bounded time for full screen to go and come back, then
    goes on; closed during that wait (the probe's, with a long bound), the
    program ends without starting the shell command."""
    with tempfile.TemporaryDirectory() as tmp:
        s = Session(tmp)
        manager = StalledWindowManager(s.x)  # once the window is up: it could not even be mapped
        asked = time.monotonic()
        s.type(*s.game_keys("1", "space", "enter", "a", "a"))
        s.wait_requests(1)
        print("the opener started %.1f s after the request" % (time.monotonic() - asked))
        # The stalled manager never took the window out of full screen, yet the
        # opener ran: the program's wait for that change has a bound. A wait
        # without one would have kept wait_requests() waiting into its limit.
        check(harness.geometry(s.x, s.window) == harness.SCREEN, "the window left full screen under a stalled manager")
        s.type(*s.game_keys("space", "enter", "a", "a"))
        check(pieces(s.wait_requests(2)[1]) == 4, "SPACE after the stalled request dealt no stage")
        s.closes_cleanly()
        manager.leave()
        harness.windows_gone(s.x, harness.TITLE)
    # The close comes while the probe waits for the window to leave full
    # screen, with a bound on that wait far beyond PATIENCE: however slow the
    # close, the wait has not ended on its own when it comes.
    with tempfile.TemporaryDirectory() as tmp:
        x = s.x
        program, window = harness.shell_probe(x, tmp, "--full-screen", "--full-screen-limit", str(FULL_SCREEN_LIMIT))
        harness.wait_for_size(x, window, harness.SCREEN)
        manager = StalledWindowManager(x)  # once the window is in full screen, as above
        program.release()
        manager.asked_to_resize(window, harness.PICTURE, "the request to take the window out of full screen")
        harness.window_closes_cleanly(program, x, window)
        check(not os.path.exists(os.path.join(tmp, "started")), "the shell command started after the window was closed")
        check("shell returned" not in program.seen, "the probe went on after the window was closed")
        manager.leave()


# --- the X server killed ------------------------------------------------------------

def stop_openers(s):
    """Stops the stand-in openers that outlived the program, each with the
    program's shell that started it and its sleep, from the top down: a shell
    that sees its command killed says so on the program's stderr."""
    for pid in s.lines("pids"):
        try:
            with open("/proc/%s/stat" % pid) as f:
                parent = f.read().rsplit(")", 1)[1].split()[1]
            with open("/proc/%s/cmdline" % parent, "rb") as f:
                shell = [parent] if f.read().startswith(b"sh\0-c\0xdg-open ") else []
            with open("/proc/%s/task/%s/children" % (pid, pid)) as f:
                children = f.read().split()
        except FileNotFoundError:
            continue
        for process in shell + [pid] + children:
            try:
                os.kill(int(process), 9)
            except ProcessLookupError:
                pass


LOST_SERVER = "lost the connection to the X server"


def ends_soon_after_losing_the_server(x, program, name, what, leftovers=lambda: None):
    """The program ends at once with status 1 and one line on stderr, however
    many of its connections noticed the loss; one that went on without its
    server would not end at all. `leftovers` stops what the program left
    running that still holds its stderr open."""
    killed = time.monotonic()
    x.kill()
    status = program.status(harness.PATIENCE, "the X server was killed " + what)
    print("ended %.2f s after the X server was killed %s" % (time.monotonic() - killed, what))
    leftovers()
    check(status == 1, "a lost X server %s gave status %s" % (what, status))
    said = program.stderr()
    check(said == ["%s: %s" % (name, LOST_SERVER)], "a lost X server %s was reported as %s" % (what, said))


# Where the X server is killed, and in how many runs. Once a notation request
# has put the text on the clipboard, the clipboard's own connection notices the
# loss as well, on its own thread, and races the window's to report it: that
# moment runs a few times for a race to show.
LOST_SERVER_MOMENTS = [
    ("in the menu", [], 1),
    ("in a key loop", ["1", "space", "space"], 1),
    ("in a key wait", ["7", "space", "enter"], 1),
    ("with the clipboard owned", ["2", "space", "enter", "a", "a"], 8),
    ("while the opener runs", ["3", "enter", "a", "a"], 1),
]


def test_lost_x_server_ends_the_program_in_every_state():
    """Killed in the menu, a key loop, a key wait, with the clipboard owned, during
    the opener, and (the probe) with the run-time error dialog up."""
    for what, keys, runs in LOST_SERVER_MOMENTS:
        for run in range(runs):
            with tempfile.TemporaryDirectory() as tmp:
                s = Session(tmp)
                if what == "while the opener runs":
                    s.opener_sleeps(5)
                if keys:
                    s.type(*s.game_keys(*keys))
                if keys[-1:] == ["a"]:
                    s.wait_requests(1)
                time.sleep(0.2)  # for the last keys to be taken: a key loop and a key wait print nothing
                ends_soon_after_losing_the_server(s.x, s.program, "quorvelandine",
                                                  "%s (run %d of %d)" % (what, run + 1, runs),
                                                  lambda: stop_openers(s))
                harness.stop_all()
    x = Xserver()
    probe = harness.probe(x, "--error")
    harness.find_window(x, "Run-time error")
    ends_soon_after_losing_the_server(x, probe, "probe", "with the run-time error dialog up")


# --- openers that are missing, fail or dawdle -------------------------------------------

def request_then_space(s, expected_pieces):
    """A request whose text reaches the clipboard; then SPACE still deals the
    next stage, which a second request shows."""
    def clipboard_lists(count):
        text = s.clipboard(owned=False)
        return text and pieces(text) == count
    s.type(*s.game_keys("enter", "a", "a"))
    wait_until(lambda: clipboard_lists(expected_pieces), harness.PATIENCE, "a %d-piece text on the clipboard" % expected_pieces)
    s.type(*s.game_keys("space", "enter", "a", "a"))
    wait_until(lambda: clipboard_lists(expected_pieces + 2), harness.PATIENCE,
               "the next stage's text on the clipboard (SPACE after the request)")


def test_no_opener_on_path():
    with tempfile.TemporaryDirectory() as tmp:
        s = Session(tmp, opener=False)
        s.type(*s.game_keys("1", "space"))
        request_then_space(s, 2)
        s.alive_without_error_dialog("after two requests")
        harness.close(s.x, s.window)
        status = s.program.status(harness.PATIENCE, "the window was closed")
        check(status == 0, "close gave status %s" % status)
        # The shell says once per request that the command is missing, and nothing else is said.
        lines = s.program.stderr()
        check(len(lines) == 2 and all("xdg-open" in line and "not found" in line for line in lines),
              "stderr: %s" % lines)


def test_failing_opener():
    with tempfile.TemporaryDirectory() as tmp:
        s = Session(tmp)
        with open(os.path.join(tmp, "status"), "w") as f:
            f.write("1")
        s.type(*s.game_keys("4", "space", "space"))
        request_then_space(s, 4)
        requests = s.wait_requests(2, name="ended")
        check([pieces(r) for r in requests] == [4, 6], "the failing opener was given %s" % requests)
        s.closes_cleanly()


def test_slow_opener_keeps_keys_typed_meanwhile():
    """3 SPACEs typed during a 5 s opener deal three stages after it; of 20 ENTERs 15 are kept."""
    with tempfile.TemporaryDirectory() as tmp:
        s = Session(tmp)
        s.opener_sleeps(5)
        s.type(*s.game_keys("1", "space", "enter", "a", "a"))
        check(pieces(s.wait_requests(1)[0]) == 2, "the first request is not after stage 1")
        s.type("space", "space", "space")
        s.wait_requests(1, name="ended")
        s.type(*s.game_keys("enter", "a", "a"))  # this opener sleeps 5 s as well
        check(pieces(s.wait_requests(2)[1]) == 8, "the SPACEs typed during the opener did not deal stages 2 to 4")
        s.opener_sleeps(0)
        s.type(*["Return"] * 20)
        # Fifteen waiting ENTERs make five whole requests (ENTER and the two keys of its waits).
        s.wait_requests(7, name="ended")
        check(len(s.settled_requests()) == 7, "the 20 ENTERs made %d requests, wanted 5"
              % (len(s.requests()) - 2))
        # Fifteen exactly: the program is back in the key loop, not inside a sixth request.
        s.type(*s.game_keys("enter", "a"))
        time.sleep(1)
        check(len(s.requests()) == 7, "a key of a sixth request was kept")
        s.type("a")
        check(pieces(s.wait_requests(8)[-1]) == 8, "the request after the ENTERs")
        s.alive_without_error_dialog("at the end")
        s.closes_cleanly()


# --- the clipboard ----------------------------------------------------------------

TARGETS = [None, "UTF8_STRING", "STRING"]


def readers_at_once(s, count):
    """What `count` xclip readers started together read, with each one's target."""
    readers = []
    for n in range(count):
        target = TARGETS[n % len(TARGETS)]
        argv = ["xclip", "-o", "-selection", "clipboard"] + (["-t", target] if target else [])
        readers.append((target, subprocess.Popen(argv, env=s.x.env, stdout=subprocess.PIPE, text=True)))
        harness.started.append(readers[-1][1])
    return [(target, proc.communicate(timeout=harness.PATIENCE)[0]) for target, proc in readers]


def test_clipboard_read_by_many_readers():
    """50 readers one after another and 10 at once; 10 more while the opener of a new game runs."""
    with tempfile.TemporaryDirectory() as tmp:
        s = Session(tmp)
        s.type(*s.game_keys("3", "space", "space", "space", "space", "enter", "a", "a"))
        text = s.wait_requests(1)[0]
        wait_until(lambda: s.clipboard() == text, harness.PATIENCE, "the placement text on the clipboard")
        for n in range(50):
            got = s.clipboard(TARGETS[n % len(TARGETS)])
            check(got == text, "reader %d (%s) got %r, wanted %r" % (n, TARGETS[n % len(TARGETS)], got, text))
        for target, got in readers_at_once(s, 10):
            check(got == text, "a reader at once (%s) got %r, wanted %r" % (target, got, text))
        # A new game's text, read while the program thread waits for the opener.
        s.opener_sleeps(3)
        s.type(*s.game_keys("esc", "1", "space", "enter", "a", "a"))
        kings = s.wait_requests(2)[1]
        for target, got in readers_at_once(s, 10):
            check(got == kings, "a reader during the opener (%s) got %r, wanted %r" % (target, got, kings))
        check(len(s.requests("ended")) == 1, "the opener had ended before the readers were done")
        s.closes_cleanly()


if __name__ == "__main__":
    sys.exit(harness.main(globals()))
