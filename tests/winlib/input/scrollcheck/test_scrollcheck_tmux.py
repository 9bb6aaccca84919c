"""Scroll bars in a real terminal: scrollcheck run inside a shell in tmux, its
screen read back with capture-pane, keys and SGR mouse reports sent with
send-keys. After each step the rows in view, the thumb and the status line
must be as expected."""

import os
import shutil
import time
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from tmux_terminal import Tmux  # noqa: E402

BUILD = os.environ.get("KELDAR_BUILD", os.path.join(os.path.dirname(__file__), "../../../../build"))
SCROLLCHECK = os.path.join(BUILD, "tests", "scrollcheck")

# The window's view: screen columns 10-49, rows 5-14; the bar in column 50.
VIEW_TOP, VIEW_ROWS, VIEW_LEFT, BAR_COLUMN = 5, 10, 10, 50
CONTENT_ROWS = 100
RANGE = CONTENT_ROWS - VIEW_ROWS  # 90
TRACK = VIEW_ROWS - 2  # 8
FIRST_DELAY, REPEAT = 0.4, 0.1  # the bar's auto-repeat in seconds


def thumb_cell(top):
    """The thumb's cell along the bar for a view origin (range above the track)."""
    return min(top * TRACK // RANGE, TRACK - 1) + 1


def sgr(button, column, row, release=False):
    """An SGR mouse report for a screen cell (0-based)."""
    return "\x1b[<%d;%d;%d%s" % (button, column + 1, row + 1, "m" if release else "M")


LEFT, RIGHT, LEFT_MOTION = 0, 2, 32


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class ScrollcheckTest(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.path.exists(SCROLLCHECK), SCROLLCHECK)
        self.tmux = Tmux(name="keldar-scroll")
        self.addCleanup(self.tmux.close)
        self.tmux.literal("%s; echo status $?" % SCROLLCHECK)
        self.tmux.keys("Enter")
        self.expect(0, "start")

    def status(self, top):
        return "top %d thumb %d" % (top, thumb_cell(top))

    def expect(self, top, what):
        """The view shows rows top.. and the bar its thumb for top."""
        want = self.status(top)
        self.tmux.wait_for(lambda: self.tmux.lines()[24].rstrip() == want,
                           "%s: status %r" % (what, want), 5)
        lines = self.tmux.lines()
        for i in range(VIEW_ROWS):
            text = lines[VIEW_TOP + i][VIEW_LEFT:VIEW_LEFT + 40].rstrip()
            self.assertEqual(text, "row %d" % (top + i), "%s: view row %d" % (what, i))
        bar = "".join(lines[VIEW_TOP + i][BAR_COLUMN] for i in range(VIEW_ROWS))
        cell = thumb_cell(top)
        want_bar = "↑" + "".join("▓" if c == cell else "░" for c in range(1, TRACK + 1)) + "↓"
        self.assertEqual(bar, want_bar, "%s: the bar" % what)

    def click(self, button, row, hold=0.1):
        """A press on the bar's cell at a screen row, released a moment later.
        A press held as long as the first repeat delay (a machine too loaded
        to send the release in time) would step again: the test cannot tell
        then, and is skipped rather than fail."""
        start = time.monotonic()
        self.tmux.literal(sgr(button, BAR_COLUMN, row))
        time.sleep(hold)
        self.tmux.literal(sgr(button, BAR_COLUMN, row, release=True))
        held = time.monotonic() - start
        if held >= FIRST_DELAY:
            self.skipTest("the release took %.2f s to send" % held)

    def test_keys_scroll_the_view_and_the_thumb_follows(self):
        steps = [
            (["Down"], 1), (["Down"], 2), (["Up"], 1), (["End"], 90), (["Down"], 90),
            (["PgUp"], 80), (["Home"], 0), (["Up"], 0), (["PgDn"] * 5, 50), (["PgUp"], 40),
            (["Up"], 39), (["PgDn"] * 6, 90),
        ]
        for keys, top in steps:
            self.tmux.keys(*keys)
            self.expect(top, " ".join(keys))
        self.finish()

    def test_mouse_on_the_arrows_and_the_track(self):
        self.tmux.keys("PgDn", "PgDn", "PgDn", "PgDn")
        self.expect(40, "four pages down")
        end_arrow, start_arrow = VIEW_TOP + VIEW_ROWS - 1, VIEW_TOP
        steps = [
            (LEFT, end_arrow, 41, "end arrow"),
            (LEFT, start_arrow, 40, "start arrow"),
            (LEFT, VIEW_TOP + 7, 50, "left on the track below the thumb: a page down"),
            (LEFT, VIEW_TOP + 2, 40, "left on the track above the thumb: a page up"),
            (RIGHT, VIEW_TOP + 1, 0, "right on track cell 1: the top"),
            (RIGHT, VIEW_TOP + 8, (91 * 7 + 7) // 8, "right on track cell 8"),
        ]
        for button, row, top, what in steps:
            self.click(button, row)
            self.expect(top, what)
        self.tmux.keys("End")
        self.expect(90, "End")
        self.click(LEFT, end_arrow)
        self.expect(90, "end arrow at the bottom")
        self.finish()

    def test_dragging_the_thumb(self):
        self.tmux.keys("PgDn", "PgDn", "PgDn")
        self.expect(30, "three pages down")
        row = VIEW_TOP + thumb_cell(30)
        self.tmux.literal(sgr(LEFT, BAR_COLUMN, row))
        time.sleep(0.1)
        self.tmux.literal(sgr(LEFT_MOTION, BAR_COLUMN, VIEW_TOP + 4))
        self.tmux.literal(sgr(LEFT_MOTION, BAR_COLUMN + 6, VIEW_TOP + 6))
        time.sleep(0.2)
        # Beside the bar the thumb still follows: track cell 6 stands for 57. (The
        # status line waits for the release; the view does not.)
        self.tmux.wait_for(lambda: self.tmux.lines()[VIEW_TOP][VIEW_LEFT:].startswith("row 57 "),
                           "the view to follow the thumb to track cell 6")
        self.tmux.literal(sgr(LEFT_MOTION, BAR_COLUMN, 1))
        time.sleep(0.1)
        self.tmux.literal(sgr(LEFT, BAR_COLUMN, 1, release=True))
        self.expect(0, "dragged above the bar")
        self.tmux.literal(sgr(LEFT, BAR_COLUMN, VIEW_TOP + 1))
        time.sleep(0.1)
        self.tmux.literal(sgr(LEFT_MOTION, BAR_COLUMN, 22))
        time.sleep(0.1)
        self.tmux.literal(sgr(LEFT, BAR_COLUMN, 22, release=True))
        self.expect(90, "dragged below the bar")
        self.finish()

    def test_holding_an_arrow_repeats(self):
        start = time.monotonic()
        self.tmux.literal(sgr(LEFT, BAR_COLUMN, VIEW_TOP + VIEW_ROWS - 1))
        time.sleep(1.0)
        self.tmux.literal(sgr(LEFT, BAR_COLUMN, VIEW_TOP + VIEW_ROWS - 1, release=True))
        # The longest the program can have seen the arrow held.
        held = time.monotonic() - start
        time.sleep(0.2)
        top = int(self.tmux.lines()[24].split()[1])
        # One line at once, one after 400 ms, then one every 100 ms (or a
        # little more: each pass polls the mouse).
        most = 2 + int((held - FIRST_DELAY) / REPEAT)
        self.assertGreaterEqual(top, 4, self.tmux.text())
        self.assertLessEqual(top, most, "held %.2f s\n%s" % (held, self.tmux.text()))
        self.expect(top, "after holding the end arrow")
        self.finish()

    def finish(self):
        self.tmux.keys("Escape", "Escape")
        self.tmux.wait_for(lambda: "status 0" in self.tmux.text(), "scrollcheck to end")
        self.assertEqual(self.tmux.flag("alternate_on"), "0", "the alternate screen is left")
        self.assertEqual(self.tmux.flag("mouse_any_flag"), "0", "mouse reporting is off")


if __name__ == "__main__":
    unittest.main()
