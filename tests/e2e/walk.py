#!/usr/bin/env python3
"""Walkthroughs of the whole program in its real window under Xvfb, as a person
uses it: the adapter menus, the board screen of every adapter, games dealt to
stage 4 with notation requests, and the way back to the menu and out.

    walk.py PROGRAM PROBE XWIN CASE

The expected pictures come from the headless page: expected_page renders the
page of a scripted run with the same keys, and screen_check reads a screenshot
of a game (pieces, dice, panels) and checks it pixel for pixel against the
headless page so composed. A stand-in xdg-open, first on the program's PATH,
notes each call and the window's size at that moment.
"""
import functools
import os
import subprocess
import sys
import tempfile
import time

import harness
from harness import check

EMPTY_BOARD = "8/8/8/8/8/8/8/8"
# The notation screen's prints on text rows 1 and 2, as (row, column, text).
PROMPT = [(1, 10, "Press any key to display"), (2, 8, "the Forsyth-Edwards notation")]
BLANKS = [(1, 8, " " * 28), (2, 8, " " * 28)]
QUIET = 0.3  # seconds in which a waiting key loop must change nothing

STAND_IN = """#!/bin/sh
# Stands in for the desktop's address opener: notes the window's size and the
# arguments of each call, one line per call.
dir=$(dirname "$0")
window=$(xdotool search --name '^Quorvelandine for Chess$' 2>/dev/null | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)"
{ printf '%sx%s' "$WIDTH" "$HEIGHT"; printf '\\t%s' "$@"; printf '\\n'; } >> "$dir/calls"
"""


def tool(name):
    return os.path.join(os.path.dirname(harness.xwin_path), name)


def squares(placement):
    """The placement text as {square: letter}, e.g. {"e1": "K"}."""
    board = {}
    for row, rank_field in enumerate(placement.split("/")):
        file = 0
        for c in rank_field:
            if c.isdigit():
                file += int(c)
            else:
                board["abcdefgh"[file] + str(8 - row)] = c
                file += 1
    return board


class Walk:
    """One run of the real program with the stand-in opener, followed step by step."""

    def __init__(self, tmp):
        self.tmp = tmp
        self.x = harness.Xserver()
        self.bin = os.path.join(tmp, "bin")
        os.mkdir(self.bin)
        env = harness.with_stand_in(self.x.env, self.bin, "xdg-open", STAND_IN)
        self.viewer_host = subprocess.run([tool("expected_page"), "--viewer-host"], capture_output=True, text=True,
                                          timeout=harness.PATIENCE, check=True).stdout.strip()
        self.program = harness.Program([harness.program_path], env)
        self.window = harness.find_window(self.x, harness.TITLE)
        harness.wait_for_size(self.x, self.window, harness.SCREEN)
        self.requests = 0

    def keys(self, *keys):
        harness.type_keys(self.x, self.window, *keys)

    def shows_page_after(self, *script):
        """Waits until the screen shows, full screen, the headless page after the keys of `script`."""
        path = os.path.join(self.tmp, "expected.ppm")
        subprocess.run([tool("expected_page"), path, *script], timeout=harness.PATIENCE, check=True)
        width, _, picture = harness.read_ppm(path)
        harness.shows_picture(self.x, self.tmp, harness.scaled(picture, width, harness.SCREEN[0] // width), harness.SCREEN)

    def screen_shows(self, profile, what, texts=(), stage=None, accept=None, timeout=harness.PATIENCE):
        """Polls until screen_check finds the board screen as described and `accept` (which
        returns None or what is wrong) takes its findings; returns them."""
        shot = os.path.join(self.tmp, "shot.ppm")
        argv = [tool("screen_check"), str(profile), shot]
        if stage:
            argv += ["--stage", str(stage)]
        for row, col, text in texts:
            argv += ["--text", str(row), str(col), text]
        deadline = time.monotonic() + timeout
        while True:
            self.x.run(harness.xwin_path, "grab", shot)
            done = subprocess.run(argv, capture_output=True, text=True, timeout=harness.PATIENCE)
            check(done.returncode in (0, 1), "screen_check failed: " + done.stderr.strip())
            if done.returncode == 0:
                found = dict(line.split(" ", 1) for line in done.stdout.splitlines())
                wrong = accept(found) if accept else None
                if wrong is None:
                    return found
            else:
                wrong = done.stdout.strip()
            if time.monotonic() > deadline:
                raise harness.Failure("the screen does not show %s: %s" % (what, wrong))
            time.sleep(0.05)

    def deal(self, profile, stage, texts, before):
        """SPACE: the next stage adds two pieces where its dice and panels say and
        keeps every earlier one. Returns the new placement text."""
        def adds_two_pieces(found):
            new = dict(reversed(found[side].split()) for side in ("white", "black"))
            after = squares(found["placement"])
            if any(square in before for square in new) or after != dict(before, **new):
                return "stage %d's new pieces %s do not join %s to give %s" % (
                    stage, new, before, found["placement"])
            return None
        self.keys("space")
        return self.screen_shows(profile, "stage %d" % stage, texts, stage, adds_two_pieces)["placement"]

    def opener_calls(self):
        """Each finished call of the stand-in as (window size, [arguments])."""
        try:
            with open(os.path.join(self.bin, "calls")) as f:
                lines = f.read().split("\n")[:-1]
        except FileNotFoundError:
            return []
        return [(size, arguments) for size, *arguments in (line.split("\t") for line in lines)]

    def notation_request(self, profile, placement, texts, first_key, second_key):
        """ENTER and the two keys that end the waits: the prompt, then the placement text,
        then the clipboard and the viewer opened out of full screen, back to full screen.
        `texts` are the earlier requests' prints; returns them with this one's."""
        def shows_position(found):
            return None if found["placement"] == placement else "the board shows " + found["placement"]
        self.keys("Return")
        prompt = texts + PROMPT
        self.screen_shows(profile, "the prompt", prompt, accept=shows_position)
        self.keys(first_key)
        shown = prompt + BLANKS + [(2, 8, placement)]
        self.screen_shows(profile, "the placement text " + placement, shown, accept=shows_position)
        self.keys(second_key)
        self.requests += 1
        calls = harness.wait_until(lambda: len(self.opener_calls()) >= self.requests and self.opener_calls(), harness.PATIENCE,
                               "the viewer to be opened")
        check(len(calls) == self.requests, "the opener ran %d times for %d requests" % (len(calls), self.requests))
        size, arguments = calls[-1]
        address = "https://%s/?fen=%s" % (self.viewer_host, placement)
        check(arguments == [address], "the opener got %s, wanted %s" % (arguments, [address]))
        check(size == "%dx%d" % harness.PICTURE, "the window was %s while the opener ran" % size)
        clipboard = self.x.run("xclip", "-o", "-selection", "clipboard")
        check(clipboard == placement, "the clipboard holds %r, wanted %r" % (clipboard, placement))
        harness.wait_for_size(self.x, self.window, harness.SCREEN)
        self.screen_shows(profile, "the request's end", shown, accept=shows_position)
        time.sleep(QUIET)  # back in its key loop, the program waits for the next key
        self.screen_shows(profile, "the request's end still", shown, accept=shows_position, timeout=0)
        return shown

    def ends_cleanly(self):
        """Esc in the menu: status 0 and nothing on stderr."""
        self.keys("Escape")
        status = self.program.status(harness.PATIENCE, "Esc in the menu")
        check(status == 0, "Esc in the menu gave status %s; stderr: %s" % (status, self.program.stderr()))
        check(self.program.stderr() == [], "the program wrote to stderr: %s" % self.program.stderr())


def test_menus_in_both_grids():
    """The first menu stands in the 80-column grid; after a game and Esc, and after
    Esc in the opening key loop, the menu stands in the 40-column grid."""
    with tempfile.TemporaryDirectory() as tmp:
        walk = Walk(tmp)
        walk.shows_page_after()
        walk.keys("7")
        walk.shows_page_after("7")
        before = walk.deal(7, 1, [], {})
        walk.deal(7, 2, [], squares(before))
        walk.keys("Escape")
        walk.shows_page_after("7", "Escape")
        walk.keys("2")
        walk.shows_page_after("7", "Escape", "2")
        walk.keys("Escape")
        walk.shows_page_after("7", "Escape", "2", "Escape")
        walk.ends_cleanly()


# For each adapter: the key loops that make a notation request (0 = the opening
# key loop, n = the loop after stage n; a loop named twice asks twice), and the
# two keys that end the request's waits. Every walk then asks once more after
# SPACE in the loop after stage 4.
WALKS = {
    1: ([0, 4], ("a", "b")),
    2: ([1, 4], ("Escape", "space")),
    3: ([2, 4], ("F5", "Return")),
    4: ([3, 4], ("Up", "Escape")),
    5: ([0, 2, 4], ("space", "Return")),
    6: ([1, 3, 4], ("Return", "shift+z")),
    7: ([1, 1, 4], ("Tab", "F12")),
}


def walk_through(profile):
    """Adapter `profile`: its board screen, a game dealt to stage 4 with the requests
    of WALKS, then Esc to the menu in the 40-column grid and Esc to the end."""
    requests, wait_keys = WALKS[profile]
    with tempfile.TemporaryDirectory() as tmp:
        walk = Walk(tmp)
        walk.keys(str(profile))
        walk.shows_page_after(str(profile))
        placement, texts = EMPTY_BOARD, []
        for loop in range(5):
            if loop > 0:
                placement = walk.deal(profile, loop, texts, squares(placement))
            for _ in range(requests.count(loop)):
                texts = walk.notation_request(profile, placement, texts, *wait_keys)
        check(len(squares(placement)) == 8, "stage 4 left %s" % placement)
        walk.keys("space")  # nothing to deal: the loop after stage 4 waits on
        walk.notation_request(profile, placement, texts, *wait_keys)
        walk.keys("Escape")
        walk.shows_page_after(str(profile), "Escape")
        walk.ends_cleanly()


# The walk of each adapter is a case of its own: walk_adapter_1 to walk_adapter_7.
WALK_CASES = {"walk_adapter_%d" % profile: functools.partial(walk_through, profile) for profile in WALKS}


if __name__ == "__main__":
    sys.exit(harness.main(globals(), WALK_CASES))
