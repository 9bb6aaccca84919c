"""Fixtures for tests that run build/keldar on a real terminal (a private tmux
server) in a test's fresh drive C:, and the moves on its windowed form."""

import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from keldar_e2e import KELDAR, KeldarCase, stamp  # noqa: E402
from tmux_terminal import ProgramTerminal  # noqa: E402


@unittest.skipIf(shutil.which("tmux") is None, "tmux is not installed")
class TerminalCase(KeldarCase):
    """A KeldarCase whose program runs on a terminal of its own: start() it,
    then read the screen and type through the methods below."""

    width, height = 80, 25

    def setUp(self):
        super().setUp()
        self.status_file = os.path.join(self.root, "_status")
        self.env["TERM"] = "xterm-256color"
        self.term = None

    def tearDown(self):
        if self.term is not None:
            self.term.close()
        super().tearDown()

    def start(self, *args, cwd=None):
        """Runs build/keldar with args on a fresh terminal (in the root unless cwd)."""
        self.term = ProgramTerminal([KELDAR, *args], self.status_file, cwd or self.root, self.env,
                                    self.width, self.height, name="keldar-e2e")

    def screen(self):
        return self.term.text()

    def lines(self):
        return self.term.lines()

    def keys(self, *keys):
        self.term.keys(*keys)

    def literal(self, text):
        self.term.literal(text)

    def click(self, column, row):
        self.term.click(column, row)

    def wheel(self, column, row, down=True):
        self.term.wheel(column, row, down)

    def wait_for(self, condition, what=None, timeout=10.0):
        return self.term.wait_for(condition, what, timeout)

    def status(self, timeout=10.0):
        return self.term.status(timeout)

    def flag(self, name):
        return self.term.flag(name)


# The row of each box on the form.
BOX_ROWS = {"B": 11, "C": 12, "D": 13, "E": 14, "F": 15, "I": 16, "N": 17,
            "O": 11, "Q": 12, "R": 13, "S": 14, "W": 15, "Y": 16, "T": 17}


class FormCase(TerminalCase):
    """A TerminalCase for the windowed form. The root has a file in it: "*.*"
    names that file's directory."""

    def setUp(self):
        super().setUp()
        self.tree.file("ROOT.TXT", "root\r\n", mtime=stamp(0))

    def form_shown(self):
        return self.wait_for(lambda: "F10=Go" in self.screen() and "/B  Run" in self.screen(),
                             "the form")

    def leave(self):
        """Esc on the form, then a key at the any-key line: status 0."""
        self.form_shown()
        self.keys("Escape")
        self.wait_for("Any key or click", "the any-key line")
        self.literal("x")
        self.assertEqual(self.status(), 0)

    def ticked(self, letter):
        row = self.lines()[BOX_ROWS[letter]]
        at = row.find("/" + letter + "  ")
        return row[at - 4:at - 1] == "[X]"

    def wait_ticked(self, letter, state=True):
        self.wait_for(lambda: self.ticked(letter) == state,
                      "box %s %s" % (letter, "ticked" if state else "clear"))

    def type_paths(self, dir1, dir2):
        """From the start (cursor in dr1): dir1 and dir2 typed into their
        fields, and Tab on to the next item."""
        self.keys("Tab")
        self.literal(dir1)
        self.keys("Tab", "Tab")
        self.literal(dir2)
        self.keys("Tab")
