"""The command-mode prompt on a real terminal (tmux): one keystroke answers,
without Enter and without echo of anything but the answer, and Ctrl+C at a
prompt ends the program the system's default way. The form's "In full:" lines
as the run takes the paths: capitals, and a drive that is not mapped refused."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from keldar_e2e import stamp  # noqa: E402
from keldar_terminal import FormCase, TerminalCase  # noqa: E402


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


class FullPathLines(FormCase):
    def setUp(self):
        super().setUp()
        self.tree.file("A/X.TXT", "x\r\n", mtime=stamp(1))
        self.tree.file("w/KEEP.TXT", "keep\r\n", mtime=stamp(2))
        self.env["KELDAR_DRIVES"] = "C=%s;W=%s" % (self.root, self.tree.path("w"))

    def test_small_letters_typed_show_as_the_run_takes_them(self):
        self.start()
        self.form_shown()
        self.type_paths("\\a", "")
        self.wait_for("In full: C:\\A\\*.*", "side 1 in capitals")
        self.assertNotIn("C:\\a", self.screen())

    def test_a_drive_that_is_not_mapped_shows_its_message_and_go_changes_nothing(self):
        before_a, before_w = self.tree.state("A"), self.tree.state("w")
        self.start()
        self.form_shown()
        self.wait_for(lambda: self.term.cursor() == "9,4", "the cursor in dr1")
        self.literal("q:")
        self.keys("Tab", "Tab")
        self.literal("w:")
        self.keys("Tab")
        self.wait_for("Invalid directory or file(s) 'Q:\\*.*'", "the message")
        lines = self.lines()
        self.assertTrue(lines[9].startswith("║  Invalid directory or file(s) 'Q:\\*.*'"), lines[9])
        self.assertNotIn("In full", lines[5])
        self.assertNotIn("In full", lines[9])
        # /F /Y /E and Go: the run is refused before it reads either side.
        self.keys("Tab", "Down")
        for letter in "FYE":
            self.literal(letter)
            self.wait_ticked(letter)
        self.keys("F10")
        self.assertEqual(self.status(), 1)
        self.wait_for("Invalid directory or file(s) 'Q:\\*.*'", "the fatal message")
        self.assertEqual(self.tree.state("A"), before_a)
        self.assertEqual(self.tree.state("w"), before_w)


if __name__ == "__main__":
    unittest.main()
