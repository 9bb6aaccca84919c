"""Forms in a real terminal: formcheck run inside a shell in tmux, its screen
read back with capture-pane, keys and SGR mouse reports sent with send-keys.
Typed text, Tab, Shift+Tab, Space on a box and mouse clicks on a box and a
button act on the form; F10 prints the values after the terminal is restored,
Esc prints nothing."""

import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from tmux_terminal import Tmux  # noqa: E402

BUILD = os.environ.get("KELDAR_BUILD", os.path.join(os.path.dirname(__file__), "../../../../build"))
FORMCHECK = os.path.join(BUILD, "tests", "formcheck")

# The window's content starts at screen column 10, row 5 (inside the border).
LEFT, TOP = 10, 5
NAME_ROW, CODE_ROW, BOX_B_ROW, BOX_C_ROW, BUTTON_ROW = 1, 3, 5, 6, 8
FIELD_COLUMN = 2 + 6  # the positions after "Name: " and "Code: "


def sgr(column, row, release=False):
    """An SGR report of the left button at a screen cell (0-based)."""
    return "\x1b[<0;%d;%d%s" % (column + 1, row + 1, "m" if release else "M")


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class FormcheckTest(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.path.exists(FORMCHECK), FORMCHECK)
        self.tmux = Tmux(name="keldar-form")
        self.addCleanup(self.tmux.close)
        self.tmux.literal("clear; %s; echo status $?" % FORMCHECK)
        self.tmux.keys("Enter")
        self.expect_row(CODE_ROW, "Code: 0000.00", "start")

    def row(self, row):
        return self.tmux.lines()[TOP + row][LEFT:LEFT + 48]

    def expect_row(self, row, text, what):
        self.tmux.wait_for(lambda: self.row(row).startswith("  " + text),
                           "%s: row %d to show %r" % (what, row, text), 5)

    def click(self, column, row):
        self.tmux.literal(sgr(LEFT + column, TOP + row))
        time.sleep(0.1)
        self.tmux.literal(sgr(LEFT + column, TOP + row, release=True))

    def output(self):
        """The lines the program printed, once it has ended."""
        self.tmux.wait_for(lambda: "status 0" in self.tmux.text(), "formcheck to end")
        self.assertEqual(self.tmux.flag("alternate_on"), "0", "the alternate screen is left")
        self.assertEqual(self.tmux.flag("mouse_any_flag"), "0", "mouse reporting is off")
        lines = [line.rstrip() for line in self.tmux.lines()]
        # The screen was cleared before the program started: what it printed
        # comes first, then the status line.
        end = next(i for i, line in enumerate(lines) if line.startswith("status "))
        return [line for line in lines[:end] if line]

    def test_typing_tab_and_f10_print_the_values(self):
        self.tmux.literal("HeLLo World")
        self.expect_row(NAME_ROW, "Name: hello world", "small letters")
        self.tmux.keys("Tab")
        self.tmux.literal("a12.5")  # the letter is refused
        self.expect_row(CODE_ROW, "Code: 0012.50", "the point aligns the number")
        # The last field: Tab stays in it, with the cursor back on its first position.
        self.tmux.keys("Tab")
        self.tmux.literal("7")
        self.expect_row(CODE_ROW, "Code: 7012.50", "still in the code field")
        self.tmux.keys("F10")
        self.assertEqual(self.output(), ["Name=hello world", "Code=701250", "B=0", "C=0"])

    def test_shift_tab_goes_back_to_the_name(self):
        self.tmux.keys("Tab")
        self.tmux.literal("1")
        self.expect_row(CODE_ROW, "Code: 1000.00", "code")
        self.tmux.keys("BTab")
        self.tmux.literal("ab")
        self.expect_row(NAME_ROW, "Name: ab", "back in the name field")
        self.tmux.keys("F10")
        self.assertEqual(self.output(), ["Name=ab", "Code=100000", "B=0", "C=0"])

    def test_space_on_a_box_toggles_it(self):
        self.tmux.keys("Down", "Down")  # past the last field: the focus on box B
        self.tmux.keys("Space")
        self.expect_row(BOX_B_ROW, "[X] /B  Bold", "space on box B")
        self.tmux.keys("Tab", "Space")
        self.expect_row(BOX_C_ROW, "[X] /C  Colour", "space on box C")
        self.tmux.keys("BTab", "Space")
        self.expect_row(BOX_B_ROW, "[ ] /B  Bold", "space on box B again")
        self.tmux.keys("F10")
        self.assertEqual(self.output(), ["Name=", "Code=000000", "B=0", "C=1"])

    def test_mouse_clicks_on_a_box_and_on_a_button(self):
        self.tmux.literal("x")
        self.expect_row(NAME_ROW, "Name: x", "typed")
        self.click(8, BOX_B_ROW)
        self.expect_row(BOX_B_ROW, "[X] /B  Bold", "a click on box B")
        self.click(3, BOX_C_ROW)
        self.expect_row(BOX_C_ROW, "[X] /C  Colour", "a click on box C")
        self.click(3, BOX_C_ROW)
        self.expect_row(BOX_C_ROW, "[ ] /C  Colour", "a second click on box C")
        # A click on a field puts the cursor there; typing goes on there.
        self.click(FIELD_COLUMN + 2, CODE_ROW)
        self.tmux.literal("5")
        self.expect_row(CODE_ROW, "Code: 0050.00", "typed where clicked")
        self.click(5, BUTTON_ROW)  # F10=Done
        self.assertEqual(self.output(), ["Name=x", "Code=005000", "B=1", "C=0"])

    def test_a_click_on_quit_or_esc_prints_nothing(self):
        for finish in ("click", "Escape"):
            if finish == "click":
                self.tmux.literal("abc")
                self.click(21, BUTTON_ROW)  # Esc=Quit
            else:
                self.tmux.literal("clear; %s; echo status $?" % FORMCHECK)
                self.tmux.keys("Enter")
                self.expect_row(CODE_ROW, "Code: 0000.00", "start again")
                self.tmux.literal("abc")
                self.tmux.keys("Escape")
            self.assertEqual(self.output(), [], finish)


if __name__ == "__main__":
    unittest.main()
