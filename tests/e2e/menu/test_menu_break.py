"""Ctrl+C during a long windowed run stops it at the next look for the break,
whatever was typed during the run before it: keys kept for a later question do
not hide the break behind them. And an interrupt that comes just before a
question of a /B run ends the program at once, not after the next key."""

import os
import shutil
import subprocess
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
                try:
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
                    self.assertLess(len(self.copied()), FILES)
                    # The keys typed before the break went with the run: Esc
                    # leaves the form as usual.
                    self.leave()
                finally:
                    self.term.close()
                    self.term = None


@unittest.skipIf(shutil.which("gdb") is None, "gdb is not installed")
class BreakBeforeAQuestion(FormCase):
    def test_an_interrupt_before_a_b_question_ends_the_program_without_a_key(self):
        self.tree.file("A/ONE.TXT", "one\r\n", mtime=stamp(1))
        self.tree.dir("B")
        self.start()
        self.form_shown()
        self.type_paths("\\A", "\\B")
        self.wait_for("In full: C:\\B\\*.*", "the paths")
        self.keys("Down", "Space")
        self.wait_ticked("B")
        # The program is held where it is about to ask on the console, the
        # interrupt signal is raised there, and it goes on.
        debugger = subprocess.Popen(
            ["gdb", "-p", str(self.term.pane_child()), "-batch", "-nx",
             "-ex", "handle SIGINT nostop noprint pass", "-ex", "break console_ask",
             "-ex", "continue", "-ex", "call (int)raise(2)", "-ex", "detach"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            time.sleep(2)
            if debugger.poll() is not None:
                self.skipTest("gdb could not hold the program: " + debugger.stdout.read()[-300:])
            self.keys("F10")
            out, _ = debugger.communicate(timeout=30)
        finally:
            if debugger.poll() is None:
                debugger.kill()
        if "Breakpoint 1, console_ask" not in out:
            self.skipTest("gdb could not stop the program at the question: " + out[-300:])
        self.wait_for("KELDAR aborted by break key", "the break message")
        self.assertEqual(self.status(), 1)
        self.assertFalse(self.tree.exists("B/ONE.TXT"))

if __name__ == "__main__":
    unittest.main()
