"""The viewers in the real program on a terminal (tmux): the mouse wheel over
the documentation and the results, a help file that is broken or missing and
a missing documentation file (each a message box, and the form goes on), and
a click beside the form that must not land on its edge."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "support"))
from keldar_e2e import KELDAR, stamp  # noqa: E402
from keldar_terminal import FormCase  # noqa: E402


class ViewerTerminalCase(FormCase):
    def view_rows(self):
        """The 18 rows of the results or documentation view, without the scroll bar."""
        return [line[2:75] for line in self.lines()[3:21]]

    def message_answered(self, text, what):
        """The message box with text, answered by a key once its opening
        animation is over (a key typed while it opens is dropped when the
        wait begins), and closed."""
        self.wait_for(text, what)
        time.sleep(0.4)
        self.literal("x")
        self.wait_for(lambda: "Oops!" not in self.screen(), "the message closed")


class Wheel(ViewerTerminalCase):
    def test_the_wheel_scrolls_the_documentation_by_three_rows(self):
        self.start()
        self.form_shown()
        self.keys("F9")
        self.wait_for(lambda: "Directory synchroniser" in self.lines()[3], "the documentation")
        with open(os.path.join(os.path.dirname(KELDAR), "KELDAR.DOC")) as f:
            doc = [line.rstrip("\n") for line in f]
        shown = [line[3:] if line.startswith("   ") else line for line in doc]
        # Each notch moves three rows, down and back up, and stops at the top.
        for notches, top in ((1, 3), (1, 6), (-1, 3), (-1, 0), (-1, 0)):
            self.wheel(20, 10, down=notches > 0)
            want = shown[top][:40]
            self.wait_for(lambda: self.lines()[3][2:2 + len(want)] == want,
                          "row %d of the document at the top" % top)
        self.keys("Escape")
        self.leave()

    def test_the_wheel_scrolls_the_results_back(self):
        for i in range(40):
            self.tree.file("A/F%02d.TXT" % i, "x\r\n", mtime=stamp(1))
        self.tree.dir("B")
        self.start("C:\\A", "C:\\B", "/w", "/i")
        self.wait_for("Esc=Exit", "the results bar")
        self.wait_for("different", "the verdict")
        time.sleep(0.3)
        before = self.view_rows()
        self.wheel(30, 10, down=False)
        self.wait_for(lambda: self.view_rows()[3:] == before[:15], "the results three rows lower")
        self.wheel(30, 10, down=True)
        self.wait_for(lambda: self.view_rows() == before, "the results back at their end")
        self.keys("Escape")
        self.wait_for("Any key or click", "the any-key line")
        self.literal("x")


class BrokenData(ViewerTerminalCase):
    def setUp(self):
        super().setUp()
        self.tree.dir("DATA")
        self.env["KELDAR_PATH"] = "C:\\DATA"

    def test_a_broken_help_file_gives_its_message_and_the_form_goes_on(self):
        self.tree.file("DATA/KELDAR.HLP", "(dr1)\n the drive\n")  # no end line
        self.start()
        self.form_shown()
        self.keys("F1")
        self.message_answered("Oops! Can't open help file 'C:\\DATA\\KELDAR.HLP'", "the message box")
        # No documentation either: its own message, and the form still answers.
        self.keys("F9")
        self.message_answered("Oops! Can't find or load KELDAR.DOC documentation file",
                              "the message")
        self.leave()

    def test_a_missing_help_file_is_reported_once_at_start(self):
        self.start()
        self.message_answered("Oops! Can't find KELDAR.HLP help file in path",
                              "the message at start")
        self.form_shown()
        self.keys("F1")
        self.message_answered("Oops! Can't open help file ''", "the message for F1")
        self.leave()


class Confined(ViewerTerminalCase):
    def test_a_click_on_the_frame_beside_box_b_does_not_tick_it(self):
        self.start()
        self.form_shown()
        for column in (0, 1):
            self.click(column, 11)
        time.sleep(0.3)
        self.assertFalse(self.ticked("B"), self.screen())
        self.click(3, 11)  # on the box itself
        self.wait_for(lambda: self.ticked("B"), "box B ticked by a click on it")
        self.leave()


if __name__ == "__main__":
    unittest.main()
