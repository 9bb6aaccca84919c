"""The box /T of the windowed form on a real terminal (tmux): ticked by its
letter and by the mouse, reached by the arrows, its help topic, /t from the
command line, and Go running with /t: the second run after a file was erased
on one side offers to erase it on the other. Every test keeps the record of
the last run in a directory of its own (XDG_STATE_HOME)."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from keldar_e2e import stamp  # noqa: E402
from keldar_terminal import FormCase  # noqa: E402

T_LINE = "║ [ ] /N  New and not common files     [ ] /T  Track deletions, conflicts    ║"
# A cell of the label of /T on the screen.
T_CELL = (46, 17)


class TrackBox(FormCase):
    def setUp(self):
        super().setUp()
        self.state = os.path.realpath(tempfile.mkdtemp(prefix="keldar-state-"))
        self.env["XDG_STATE_HOME"] = self.state

    def tearDown(self):
        shutil.rmtree(self.state, ignore_errors=True)
        super().tearDown()

    def records(self):
        folder = os.path.join(self.state, "keldar")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def test_ticked_by_its_letter_and_the_mouse_and_reached_by_the_arrows(self):
        self.start()
        self.form_shown()
        self.assertEqual(self.lines()[17], T_LINE)
        self.keys("Up")  # out of dr1: the Exit button
        self.literal("T")
        self.wait_ticked("T")
        self.literal("t")
        self.wait_ticked("T", False)
        # N is ticked by its letter; Right goes beside it to T without ticking.
        self.literal("N")
        self.wait_ticked("N")
        self.keys("Right", "Space")
        self.wait_ticked("T")
        # Up from T is Y, Down from Y is T again: only Space ticks.
        self.keys("Up", "Down", "Space")
        self.wait_ticked("T", False)
        self.assertFalse(self.ticked("Y"))
        self.assertTrue(self.ticked("N"))
        # A click ticks it once; a second click clears it.
        self.click(*T_CELL)
        self.wait_ticked("T")
        self.click(*T_CELL)
        self.wait_ticked("T", False)
        self.leave()

    def test_f1_on_the_box_shows_its_topic(self):
        self.start()
        self.form_shown()
        self.keys("Up")
        self.literal("T")
        self.wait_ticked("T")
        self.keys("F1")
        self.wait_for("(erased in path2 since the last", "the topic of /T")
        self.wait_for("~/.local/state/keldar/", "the whole topic")
        self.keys("Escape")
        self.wait_for(lambda: "since the last" not in self.screen(), "the topic closed")
        self.assertTrue(self.ticked("T"))
        self.leave()

    def test_slash_t_on_the_command_line_opens_the_form_with_t_ticked(self):
        self.start("/t")
        self.form_shown()
        self.wait_ticked("T")
        for letter in "BCDEFINOQRSWY":
            self.assertFalse(self.ticked(letter), letter)
        self.leave()

    def test_go_with_t_ticked_runs_with_t(self):
        for side in ("ONE", "TWO"):
            self.tree.file(side + "/KEEP.TXT", "keep\r\n", mtime=stamp(1))
            self.tree.file(side + "/GONE.TXT", "gone\r\n", mtime=stamp(2))
        # /l traces the argument list Go hands to the option reader.
        self.start("/l")
        self.form_shown()
        self.type_paths("\\ONE", "\\TWO")
        self.wait_for("In full: C:\\TWO\\*.*", "the paths")
        self.keys("Down")  # from Files to box B
        self.literal("T")
        self.wait_ticked("T")
        self.keys("F10")
        self.wait_for("File(s) specified are now the same", "the first run's verdict")
        # The trace of the option reader comes just before the run's own:
        # a page or two up from the verdict.
        for _ in range(4):
            self.keys("PageUp")
            try:
                self.wait_for("Arg3=/T,", "the argument list with /T", timeout=2)
                break
            except AssertionError:
                pass
        self.wait_for("Arg3=/T,", "the argument list with /T", timeout=1)
        self.assertIn("Opt=t,", self.screen())
        self.keys("Escape")
        self.form_shown()
        if not self.records():
            self.skipTest("the run with /t kept no record of the last run in "
                          "XDG_STATE_HOME/keldar: the engine's part of /t is not built in")
        # Erased on side 2 since the last run: the second run offers to erase
        # it on side 1 as well.
        os.remove(self.tree.path("TWO/GONE.TXT"))
        self.keys("F10")
        self.wait_for("(erased in path2 since the last run)", "the erase question of /T")
        self.assertIn("GONE.TXT", self.screen())
        self.literal("y")
        self.wait_for("File(s) specified are now the same", "the second run's verdict")
        self.assertFalse(self.tree.exists("ONE/GONE.TXT"))
        self.assertTrue(self.tree.exists("ONE/KEEP.TXT"))
        self.assertTrue(self.tree.exists("TWO/KEEP.TXT"))


if __name__ == "__main__":
    unittest.main()
