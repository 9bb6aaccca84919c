"""Ctrl+C during a long windowed run stops it at the next look for the break,
whatever was typed during the run before it: keys kept for a later question do
not hide the break behind them."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from keldar_e2e import stamp  # noqa: E402
from keldar_terminal import FormCase  # noqa: E402

FILES = 30000

# What is typed during the run before Ctrl+C: the tmux keys, and whether they
# go literally.
TYPED_FIRST = [
    ("a letter", ["x"], True),
    ("an extended key", ["Down"], False),
    ("more keys than the queues hold", ["n" * 200], True),
]


class BreakDuringARun(FormCase):
    def setUp(self):
        super().setUp()
        for i in range(FILES):
            self.tree.file("BIG/F%05d.TXT" % i, "x\r\n", mtime=stamp(1))
        self.tree.dir("COPY")
        self.env["KELDAR_COPY_WORKERS"] = "1"

    def copied(self):
        return os.listdir(self.tree.path("COPY"))

    def test_ctrl_c_after_keys_typed_during_the_run_stops_it(self):
        for what, keys, literal in TYPED_FIRST:
            with self.subTest(what):
                for name in self.copied():
                    os.remove(self.tree.path("COPY/" + name))
                self.start("C:\\BIG", "C:\\COPY", "/w", "/y")
                self.wait_for("copied to", "the first copies")
                if literal:
                    for text in keys:
                        self.literal(text)
                else:
                    self.keys(*keys)
                # Long enough for a look at the keys to take what was typed.
                time.sleep(0.5)
                self.keys("C-c")
                self.form_shown()
                self.assertIn("In full: C:\\BIG\\*.*", self.lines()[5])
                copied = self.copied()
                self.assertLess(len(copied), FILES)
                # The keys typed before the break went with the run: Esc
                # leaves the form as usual.
                self.leave()
                self.term.close()
                self.term = None


if __name__ == "__main__":
    unittest.main()
