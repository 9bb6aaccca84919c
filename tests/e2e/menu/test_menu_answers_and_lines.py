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

    def start_with_a_and_b(self):
        self.start()
        self.form_shown()
        self.type_paths("\\A", "\\B")
        self.wait_for("In full: C:\\B\\*.*", "the paths")

    def test_auto_ticks_y_and_clearing_y_brings_the_questions_back(self):
        self.start_with_a_and_b()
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

    def test_auto_on_the_console_of_a_b_run_ticks_y_too(self):
        self.start_with_a_and_b()
        self.keys("Down", "Space")
        self.wait_ticked("B")
        self.keys("F10")
        self.wait_for("ONE.TXT? [yn!]", "the console question")
        self.literal("!")
        self.wait_for("Continue automatically", "the confirmation")
        self.literal("y")
        self.wait_for("Any key or click", "the any-key line")
        self.assertTrue(self.tree.exists("B/TWO.TXT"))
        self.literal("x")
        self.form_shown()
        self.wait_ticked("Y")
        self.assertTrue(self.ticked("B"))


class ListingLines(FormCase):
    def close_results_and_end(self):
        """Esc in the results of an immediate run, a key at the any-key line:
        status 0."""
        self.keys("Escape")
        self.wait_for("Any key or click", "the any-key line")
        self.literal("x")
        self.assertEqual(self.status(), 0)

    def test_a_line_with_a_file_on_both_sides_fits_its_row(self):
        # Dated after 2000: the year has three digits, each such line is 74
        # characters long.
        self.tree.file("A/ONE.TXT", "one\r\n", mtime=stamp(1))
        self.tree.file("B/ONE.TXT", "uno\r\n", mtime=stamp(2))
        self.tree.file("A/TWO.TXT", "two\r\n", mtime=stamp(3))
        self.tree.file("B/TWO.TXT", "dos\r\n", mtime=stamp(1))
        listing = [line for line in self.keldar("C:\\A", "C:\\B", "/i").out.split("\n")
                   if "TXT" in line]
        self.assertEqual([len(line) for line in listing], [74, 74])
        self.start("C:\\A", "C:\\B", "/w", "/i")
        self.wait_for("Some file(s) specified are different", "the verdict")
        lines = self.lines()
        at = row_of(lines, listing[0][:40])
        self.assertGreater(at, 0, "\n".join(lines))
        # Each line whole on its row, the second right below the first.
        self.assertEqual(lines[at][2:76], listing[0], "\n".join(lines))
        self.assertEqual(lines[at + 1][2:76], listing[1], "\n".join(lines))
        # The scroll bar beside the frame, right of the 74 columns.
        self.assertEqual(lines[3][76], "\u2191", lines[3])
        self.assertEqual(lines[20][76], "\u2193", lines[20])
        self.assertEqual(lines[3][77], "\u2551", lines[3])
        self.close_results_and_end()

    def test_a_click_on_the_scroll_bar_beside_the_results_scrolls_them(self):
        for i in range(30):
            self.tree.file("A/F%02d.TXT" % i, "x\r\n", mtime=stamp(1))
        self.tree.dir("B")
        self.start("C:\\A", "C:\\B", "/w", "/i")
        self.wait_for("Some file(s) specified are different", "the verdict")
        top = self.lines()[3]
        self.assertIn("F15", top)
        self.click(76, 3)  # the arrow up
        self.wait_for(lambda: "F14" in self.lines()[3], "the view one row up")
        self.click(76, 20)  # the arrow down
        self.wait_for(lambda: self.lines()[3] == top, "the view back at the bottom")
        self.close_results_and_end()


if __name__ == "__main__":
    unittest.main()
