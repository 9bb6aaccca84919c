"""The command-mode prompt on a real terminal (tmux): one keystroke answers,
without Enter and without echo of anything but the answer, and Ctrl+C at a
prompt ends the program the system's default way."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from keldar_e2e import stamp  # noqa: E402
from keldar_terminal import TerminalCase  # noqa: E402


class TerminalPrompt(TerminalCase):
    width, height = 100, 30

    def setUp(self):
        super().setUp()
        self.tree.file("A/ONE.TXT", "one\r\n", mtime=stamp(1))
        self.tree.file("A/TWO.TXT", "two\r\n", mtime=stamp(2))
        self.tree.dir("B")

    def test_one_keystroke_answers(self):
        self.start("C:\\A", "C:\\B")
        self.wait_for("ONE.TXT? [yn!]")
        self.literal("Y")
        self.wait_for("TWO.TXT? [yn!]")
        self.literal("q")  # not an answer: only the bell
        time.sleep(0.1)
        self.literal("n")
        self.assertEqual(self.status(), 0)
        s = self.screen()
        self.assertIn("ONE.TXT? [yn!]y", s)
        self.assertIn("TWO.TXT? [yn!]n", s)
        self.assertNotIn("q", s.split("TWO.TXT? [yn!]")[1].split("\n")[0])
        self.assertIn("Some file(s) specified are still different", s)
        self.assertTrue(self.tree.exists("B/ONE.TXT"))
        self.assertFalse(self.tree.exists("B/TWO.TXT"))

    def test_ctrl_c_at_a_prompt_ends_the_program(self):
        self.start("C:\\A", "C:\\B")
        self.wait_for("ONE.TXT? [yn!]")
        self.keys("C-c")
        self.assertEqual(self.status(), -2)  # ended by SIGINT
        self.assertEqual(sorted(os.listdir(self.tree.path("B"))), [])


if __name__ == "__main__":
    unittest.main()
