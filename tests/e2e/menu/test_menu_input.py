"""Input on the windowed form as a real terminal (tmux) delivers it: keys and
clicks handled in the order they arrived, nothing acting while the terminal is
too small, a burst of keys handled before the screen is next brought up to
date, the Linux console's own key sequences, the pointer shown only once the
mouse is used, and a bell for a character the code page cannot hold."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from keldar_e2e import KELDAR, stamp  # noqa: E402
from keldar_terminal import FormCase  # noqa: E402
from tmux_terminal import ProgramTerminal  # noqa: E402

DR1, DIR1, DIR2 = "9,4", "14,4", "14,8"


def sgr_click(column, row):
    """A left press and release on a screen cell (from 0), as one string."""
    return "\x1b[<0;%d;%dM\x1b[<0;%d;%dm" % (column + 1, row + 1, column + 1, row + 1)


class InputCase(FormCase):
    def capture_output(self):
        """From now on, what the program writes to the terminal is kept."""
        self.output_file = os.path.join(self.root, "_output")
        self.term.run("pipe-pane", "-t", "t", "-o", "cat >> '%s'" % self.output_file)

    def output(self):
        try:
            with open(self.output_file, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def bells(self):
        return self.output().count(b"\a")

    def wait_bells(self, count):
        self.wait_for(lambda: self.bells() >= count, "%d bells" % count)
        self.assertEqual(self.bells(), count)

    def cursor_at(self, where, what):
        self.wait_for(lambda: self.term.cursor() == where, what)


class Order(InputCase):
    def setUp(self):
        super().setUp()
        self.tree.file("A/ONE.TXT", "one\r\n", mtime=stamp(1))
        self.tree.file("A/THREE.TXT", "three\r\n", mtime=stamp(2))
        self.tree.file("A/TWO.TXT", "two\r\n", mtime=stamp(3))
        self.tree.file("A/X.TXT", "x\r\n", mtime=stamp(4))
        self.tree.dir("B")

    def test_a_key_typed_before_a_click_answers_first(self):
        self.start()
        self.form_shown()
        self.type_paths("\\A", "\\B")
        self.wait_for("In full: C:\\B\\*.*", "the paths")
        self.keys("F10")
        self.wait_for("Copy C:\\A\\ONE.TXT", "the first question")
        # "n" for the first question, then a click on Yes for the second.
        self.literal("n" + sgr_click(12, 22))
        self.wait_for("Copy C:\\A\\TWO.TXT", "the third question")
        self.assertEqual(os.listdir(self.tree.path("B")), ["THREE.TXT"])
        # The other way round: the click answers the third, "n" the fourth.
        self.literal(sgr_click(12, 22) + "n")
        self.wait_for("still different", "the verdict")
        self.assertEqual(sorted(os.listdir(self.tree.path("B"))), ["THREE.TXT", "TWO.TXT"])

    def test_letters_typed_before_a_click_stay_in_their_field(self):
        self.start()
        self.form_shown()
        self.cursor_at(DR1, "the cursor in dr1")
        self.keys("Tab")
        self.cursor_at(DIR1, "the cursor in dir1")
        self.literal("abcdefghijklmnop" + sgr_click(30, 8))
        self.cursor_at(DIR2, "the cursor in dir2")
        lines = self.lines()
        self.assertIn("ABCDEFGHIJKLMNOP", lines[4].upper())
        self.assertNotIn("ABC", lines[8].upper())


class SmallTerminal(InputCase):
    def setUp(self):
        super().setUp()
        self.tree.file("A/ONE.TXT", "one\r\n", mtime=stamp(1))
        self.tree.dir("B")

    def test_keys_and_clicks_are_dropped_with_a_bell_while_the_message_is_up(self):
        self.start()
        self.form_shown()
        self.type_paths("\\A", "\\B")
        self.wait_for("In full: C:\\B\\*.*", "the paths")
        self.term.resize(60, 20)
        self.wait_for("The terminal is too small", "the size message")
        self.capture_output()
        self.keys("F10")
        self.literal("y")
        self.literal(sgr_click(12, 22))
        self.wait_bells(3)
        self.term.resize(80, 25)
        self.form_shown()
        self.assertNotIn("Copy C:\\A\\ONE.TXT", self.screen())
        self.assertEqual(os.listdir(self.tree.path("B")), [])
        # Ctrl+C still acts: the form is built again with the focus in dr1.
        self.keys("Tab")
        self.wait_for(lambda: self.term.cursor() != DR1, "the focus out of dr1")
        self.term.resize(60, 20)
        self.wait_for("The terminal is too small", "the size message")
        self.keys("C-c")
        self.term.resize(80, 25)
        self.cursor_at(DR1, "the cursor back in dr1")
        self.assertEqual(self.bells(), 3)
        # The form takes keys again once it can be seen.
        self.keys("F10")
        self.wait_for("Copy C:\\A\\ONE.TXT", "the question")


class Burst(InputCase):
    def test_every_key_of_a_burst_is_handled_before_the_screen_is_brought_up_to_date(self):
        self.start()
        self.form_shown()
        self.cursor_at(DR1, "the cursor in dr1")
        self.capture_output()
        # 200 Down keys and F9 in one go: the focus goes round the form nine
        # times; F9 then shows the documentation at its top (no Down left over
        # to scroll it).
        self.term.run("send-keys", "-t", "t", *(["Down"] * 200 + ["F9"]))
        self.wait_for("Esc=Exit ▄          F1=Help", "the documentation")
        self.wait_for("Directory synchroniser", "its first line")
        self.assertIn("KELDAR 4.0  -  Directory synchroniser", self.lines()[3])
        # The focus moves were not shown one by one: the output places the
        # cursor about as often as one screen of the documentation needs,
        # far fewer times than there were keys.
        moves = len(re.findall(rb"\x1b\[\d+;\d+H", self.output()))
        self.assertLess(moves, 120)
        self.keys("Escape")
        self.form_shown()


class LinuxConsole(InputCase):
    def start(self):
        # tmux gives its panes a TERM of its own: the program is told here.
        self.term = ProgramTerminal(["env", "TERM=linux", KELDAR], self.status_file, self.root,
                                    self.env, self.width, self.height, name="keldar-e2e")

    def test_shift_tab_as_terminfo_names_it(self):
        self.start()
        self.form_shown()
        self.cursor_at(DR1, "the cursor in dr1")
        self.keys("Tab")
        self.cursor_at(DIR1, "the cursor in dir1")
        self.literal("\x1b\t")  # the console's Shift+Tab (kcbt)
        self.cursor_at(DR1, "the cursor back in dr1")
        self.literal("\x1b[[A")  # its F1: the topic of dr1
        self.wait_for("The drive of the first side", "dr1's topic")


class Pointer(InputCase):
    def test_the_pointer_shows_only_once_the_mouse_is_used(self):
        self.start()
        self.form_shown()
        self.cursor_at(DR1, "the cursor in dr1")
        # The driver's pointer starts in the middle of the screen, inside the
        # box of /Q: nothing is drawn there until the mouse moves.
        plain = "[ ] /"
        self.assertEqual(self.term.escaped().split("\n")[12].count(plain), 2)
        self.literal("\x1b[<35;41;13M")  # a move onto that cell
        self.wait_for(lambda: self.term.escaped().split("\n")[12].count(plain) == 1,
                      "the pointer drawn in the box of /Q")


class NoGlyph(InputCase):
    def test_a_character_the_code_page_cannot_hold_rings_the_bell_in_a_field(self):
        self.start()
        self.form_shown()
        self.cursor_at(DR1, "the cursor in dr1")
        self.keys("Tab")
        self.cursor_at(DIR1, "the cursor in dir1")
        self.capture_output()
        self.literal("\u4e2d\u6587")
        self.wait_bells(2)
        self.assertEqual(self.term.cursor(), DIR1)
        self.literal("x")
        self.wait_for(lambda: "x" in self.lines()[4].lower()[12:], "the x typed")


if __name__ == "__main__":
    unittest.main()
