"""/t in the windowed mode: a run from the command line's paths and options
works in the windows, and Esc in the question bar keeps the old record and
lets the record go for the next run."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from keldar_terminal import FormCase  # noqa: E402

QUESTION = "Erase C:\\B\\x.txt (erased in path1 since the last run)?"


class WindowedTrack(FormCase):

    def setUp(self):
        super().setUp()
        self.env["XDG_STATE_HOME"] = os.path.join(self.root, "_state")
        for side in ("A", "B"):
            self.tree.file(side + "/x.txt", "x\r\n")
            self.tree.file(side + "/y.txt", "y\r\n")
        run = self.keldar("C:\\A", "C:\\B", "/t", "/y")
        self.assertEqual(run.code, 0, run)
        os.remove(self.tree.path("A/x.txt"))
        # What a finished run would add to the record.
        self.tree.file("A/n.txt", "n\r\n")
        self.tree.file("B/n.txt", "n\r\n")

    def record(self):
        folder = os.path.join(self.root, "_state", "keldar")
        names = [n for n in os.listdir(folder) if n.endswith(".record")]
        with open(os.path.join(folder, names[0]), "rb") as f:
            return f.read()

    def test_esc_in_the_question_bar_keeps_the_old_record(self):
        before = self.record()
        self.start("C:\\A", "C:\\B", "/w", "/t")
        self.wait_for(QUESTION, "the carried-over erase question")
        self.keys("Escape")
        self.wait_for("Any key or click", "the any-key line")
        self.assertEqual(self.record(), before)
        self.assertTrue(self.tree.exists("B/x.txt"))
        # The program still waits for its key: its run has let the record go.
        run = self.keldar("C:\\A", "C:\\B", "/t", "/i")
        self.assertEqual(run.code, 0, run)
        self.assertNotIn("Another KELDAR run", run.err)
        self.literal("x")
        self.assertEqual(self.status(), 0)

    def test_a_windowed_run_erases_and_records(self):
        self.start("C:\\A", "C:\\B", "/w", "/t")
        self.wait_for(QUESTION, "the carried-over erase question")
        self.literal("y")
        self.wait_for("File(s) specified are now the same", "the verdict")
        self.keys("Escape")
        self.wait_for("Any key or click", "the any-key line")
        self.literal("x")
        self.assertEqual(self.status(), 0)
        self.assertFalse(self.tree.exists("B/x.txt"))
        self.assertIn(b"n.txt", self.record())
        self.assertNotIn(b"x.txt", self.record())


if __name__ == "__main__":
    unittest.main()
