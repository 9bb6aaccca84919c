"""The window library in a real terminal: wincheck run in tmux, its screen read
back with capture-pane after each key and compared with the screen that the
windows should make: a background with a joined double box and line, window
One (single border) and window Two (double border, scrolled content), with
borders joined where they cross."""

import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from tmux_terminal import Tmux  # noqa: E402

BUILD = os.environ.get("KELDAR_BUILD", os.path.join(os.path.dirname(__file__), "../../../build"))
WINCHECK = os.path.join(BUILD, "tests", "wincheck")

# Arms of the line characters 179-218: up, right, down, left (1 single, 3 double).
ARMS = dict(zip(range(179, 219), [
    0x1010, 0x1011, 0x1013, 0x3031, 0x0031, 0x0013, 0x3033, 0x3030, 0x0033, 0x3003,
    0x3001, 0x1003, 0x0011, 0x1100, 0x1101, 0x0111, 0x1110, 0x0101, 0x1111, 0x1310,
    0x3130, 0x3300, 0x0330, 0x3303, 0x0333, 0x3330, 0x0303, 0x3333, 0x1303, 0x3101,
    0x0313, 0x0131, 0x3100, 0x1300, 0x0310, 0x0130, 0x3131, 0x1313, 0x1001, 0x0110]))
SINGLE = dict(top=196, tr=191, right=179, br=217, bottom=196, bl=192, left=179, tl=218)
DOUBLE = dict(top=205, tr=187, right=186, br=188, bottom=205, bl=200, left=186, tl=201)
# The arm of an old line that points into the window is dropped when a border joins it.
INTO_WINDOW = dict(corner=0, top=0x0030, right=0x0003, bottom=0x3000, left=0x0300)


def join(old, new):
    """A border character drawn over an old line character."""
    result = new
    for first, second in ((0x3000, 0x0030), (0x0300, 0x0003)):
        n1, n2, e1, e2 = new & first, new & second, old & first, old & second
        if n2 and not n1:
            result |= e1 if e1 >> 8 == n2 else 0
        elif n1 and not n2:
            result |= e2 if n1 >> 8 == e2 else 0
        elif not n1 and not n2:
            result |= e1 | e2
    for ch, arms in ARMS.items():
        if arms == result:
            return ch
    return 32


def background():
    rows = [[201] + [205] * 78 + [187]]
    rows.append([186] + [32] * 78 + [186])
    rows.append([199] + [196] * 78 + [182])
    for _ in range(3, 24):
        rows.append([186] + [32] * 78 + [186])
    rows.append([200] + [205] * 78 + [188])
    for i, ch in enumerate(b"KELDAR window check"):
        rows[1][2 + i] = ch
    return rows


class Model:
    """The windows as the test expects them: position, border, title, text."""

    def __init__(self):
        two_lines = ["Line %d" % i for i in range(3, 11)]
        self.windows = {
            "One": dict(x=5, y=4, style=SINGLE, title=" One ", lines=["first window"]),
            "Two": dict(x=25, y=8, style=DOUBLE, title=" Two ", lines=two_lines),
        }
        self.stack = ["One", "Two"]

    def put_border(self, grid, x, y, ch, kind):
        old = grid[y][x]
        if old in ARMS and ch in ARMS and old != ch:
            ch = join(ARMS[old] & ~INTO_WINDOW[kind], ARMS[ch])
        grid[y][x] = ch

    def paint(self):
        grid = background()
        for name in self.stack:
            w = self.windows[name]
            x, y, width, height, s = w["x"], w["y"], 30, 8, w["style"]
            self.put_border(grid, x - 1, y - 1, s["tl"], "corner")
            self.put_border(grid, x + width, y - 1, s["tr"], "corner")
            self.put_border(grid, x + width, y + height, s["br"], "corner")
            self.put_border(grid, x - 1, y + height, s["bl"], "corner")
            title = w["title"].encode("cp437")
            start = (width - len(title)) // 2
            for i in range(width):
                if start <= i < start + len(title):
                    grid[y - 1][x + i] = title[i - start]
                else:
                    self.put_border(grid, x + i, y - 1, s["top"], "top")
            for i in range(height):
                self.put_border(grid, x + width, y + i, s["right"], "right")
            for i in range(width):
                self.put_border(grid, x + i, y + height, s["bottom"], "bottom")
            for i in range(height):
                self.put_border(grid, x - 1, y + i, s["left"], "left")
            for r in range(height):
                text = w["lines"][r] if r < len(w["lines"]) else ""
                for c in range(width):
                    grid[y + r][x + c] = ord(text[c]) if c < len(text) else 32
        return [bytes(row).decode("cp437") for row in grid]

    def raise_below_top(self):
        self.stack.reverse()

    def move_top(self, dx, dy):
        w = self.windows[self.stack[-1]]
        x, y = w["x"] + dx, w["y"] + dy
        # The window with its border and shadow stays on the screen.
        if x >= 1 and y >= 1 and x + 30 + 2 <= 80 and y + 8 + 2 <= 25:
            w["x"], w["y"] = x, y


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class WincheckTest(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.path.exists(WINCHECK), WINCHECK)
        self.tmux = Tmux(name="keldar-wincheck")
        self.addCleanup(self.tmux.close)
        self.tmux.keys("-l", "%s; echo status $?" % WINCHECK)
        self.tmux.keys("Enter")
        self.model = Model()

    def expect_screen(self, what):
        want = self.model.paint()
        try:
            self.tmux.wait_for(lambda: [l.rstrip() for l in self.tmux.lines()] ==
                               [l.rstrip() for l in want], what, 5)
        except AssertionError:
            got = self.tmux.lines()
            diff = ["row %2d want %s\n       got  %s" % (r, want[r], got[r])
                    for r in range(25) if got[r].rstrip() != want[r].rstrip()]
            self.fail("%s: the screen differs\n%s" % (what, "\n".join(diff)))

    def test_windows_raise_move_and_end(self):
        self.expect_screen("the windows as opened")
        self.tmux.keys("Tab")
        self.model.raise_below_top()
        self.expect_screen("Tab raises One")
        self.tmux.keys("Right")
        self.model.move_top(1, 0)
        self.expect_screen("Right moves One")
        self.tmux.keys("Down")
        self.model.move_top(0, 1)
        self.expect_screen("Down moves One")
        self.tmux.keys("Tab")
        self.model.raise_below_top()
        self.expect_screen("Tab raises Two")
        self.tmux.keys("Left")
        self.model.move_top(-1, 0)
        self.expect_screen("Left moves Two")
        for _ in range(8):
            self.tmux.keys("Up")
            self.model.move_top(0, -1)
        self.expect_screen("Up moves Two to the top and no further")
        self.assertEqual(self.model.windows["Two"]["y"], 1)
        # A key after the refused Up shows that it was read and did nothing.
        self.tmux.keys("Tab")
        self.model.raise_below_top()
        self.expect_screen("Tab raises One over Two at row 1")
        # One Esc does not end the program; the second one in a row does.
        self.tmux.keys("Escape")
        time.sleep(0.3)
        self.assertNotIn("status", self.tmux.text())
        self.expect_screen("one Esc leaves the windows")
        self.tmux.keys("Escape")
        self.tmux.wait_for(lambda: "status 0" in self.tmux.text(), "wincheck to end")
        self.assertIn("shell$", self.tmux.text(), "the shell's screen is back")


if __name__ == "__main__":
    unittest.main()
