"""The windowed mode's runs as the user meets them: the "!" answer shown on
the form as box /Y and taken back by clearing it, and listing lines that fit
the results window."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from keldar_e2e import stamp  # noqa: E402
from keldar_terminal import FormCase  # noqa: E402


def row_of(lines, text):
    """The first row holding text (-1: none)."""
    return next((i for i, line in enumerate(lines) if text in line), -1)


class AutomaticAnswer(FormCase):
    def setUp(self):
        super().setUp()
        self.tree.file("A/ONE.TXT", "one\r\n", mtime=stamp(1))
        self.tree.file("A/TWO.TXT", "two\r\n", mtime=stamp(2))
        self.tree.file("B/OLD.TXT", "old\r\n", mtime=stamp(0))

    def test_auto_ticks_y_and_clearing_y_brings_the_questions_back(self):
        self.start()
        self.form_shown()
        self.type_paths("\\A", "\\B")
        self.wait_for("In full: C:\\b\\*.*", "the paths")
        self.keys("Down")  # files to box B
        self.literal("F")
        self.literal("E")
        self.wait_ticked("F")
        self.wait_ticked("E")
        self.keys("F10")
        self.wait_for("Copy C:\\A\\ONE.TXT", "the first question")
        self.literal("!")
        self.wait_for("now the same", "the verdict")
        self.assertFalse(self.tree.exists("B/OLD.TXT"))
        self.keys("Escape")
        self.form_shown()
        # The run turned automatic: the form says so.
        self.wait_ticked("Y")

        # Go as shown: automatic, its warning on the screen above the erase.
        self.tree.file("B/LATE.TXT", "late\r\n", mtime=stamp(0))
        self.keys("F10")
        self.wait_for("LATE.TXT erased", "the automatic erase")
        lines = self.lines()
        warning = row_of(lines, "Warning. New files in C:\\B\\*.* will be automatically erased.")
        self.assertGreaterEqual(warning, 0, "\n".join(lines))
        self.assertLess(warning, row_of(lines, "LATE.TXT erased"), "\n".join(lines))
        self.assertFalse(self.tree.exists("B/LATE.TXT"))
        self.keys("Escape")
        self.form_shown()
        self.assertTrue(self.ticked("Y"))

        # /Y cleared: the next Go asks before it erases.
        self.tree.file("B/LAST.TXT", "last\r\n", mtime=stamp(0))
        self.literal("Y")
        self.wait_ticked("Y", False)
        self.keys("F10")
        self.wait_for("Erase C:\\B\\LAST.TXT", "the erase question")
        self.assertTrue(self.tree.exists("B/LAST.TXT"))
        self.keys("Escape")
        self.form_shown()
        self.assertTrue(self.tree.exists("B/LAST.TXT"))
        self.assertFalse(self.ticked("Y"))


if __name__ == "__main__":
    unittest.main()
