"""The terminal presenter in a real terminal: termcheck run inside a shell in
tmux, its screen read back with capture-pane, keys and mouse reports sent with
send-keys."""

import os
import re
import shutil
import signal
import tempfile
import time
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from tmux_terminal import Tmux  # noqa: E402

BUILD = os.environ.get("KELDAR_BUILD", os.path.join(os.path.dirname(__file__), "../../../build"))
TERMCHECK = os.path.join(BUILD, "tests", "termcheck")

# Code page 437: Python's codec gives control characters below 20h and at 7Fh,
# where the PC shows glyphs.
CONTROL_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def cp437(ch):
    if ch < 0x20:
        return CONTROL_GLYPHS[ch]
    if ch == 0x7F:
        return "⌂"
    return bytes([ch]).decode("cp437")


ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def sgr_rows(capture):
    """The cells of an escaped capture, row by row: (character, fg, bg, flags)
    each, fg and bg as SGR numbers (39/49 for the defaults). tmux writes only
    the changes, carried on from row to row."""
    rows = [[]]
    fg, bg, flags = 39, 49, set()
    for match in re.finditer(r"\x1b\[([0-9;]*)m|(\n)|(.)", capture):
        if match.group(2) is not None:
            rows.append([])
            continue
        if match.group(3) is not None:
            rows[-1].append((match.group(3), fg, bg, frozenset(flags)))
            continue
        params = [int(p) if p else 0 for p in match.group(1).split(";")]
        i = 0
        while i < len(params):
            p = params[i]
            if p == 0:
                fg, bg, flags = 39, 49, set()
            elif 30 <= p <= 37 or 90 <= p <= 97 or p == 39:
                fg = p
            elif 40 <= p <= 47 or 100 <= p <= 107 or p == 49:
                bg = p
            elif p in (38, 48):  # extended colours: not expected from the presenter
                i += 2 if params[i + 1] == 5 else 4
                if p == 38:
                    fg = -1
                else:
                    bg = -1
            elif p in (1, 4, 5, 7, 8):
                flags.add(p)
            elif p in (22, 24, 25, 27, 28):
                flags.discard(p - 20 if p != 22 else 1)
            i += 1
    return rows


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class TermcheckTest(unittest.TestCase):
    def start(self, width=80, height=25, prefix="", wait=True):
        self.assertTrue(os.path.exists(TERMCHECK), TERMCHECK)
        self.tmux = Tmux(width, height, name="keldar-term")
        self.addCleanup(self.tmux.close)
        self.tmux.type_line(prefix + "%s; echo status $?; stty -a | tr ';' '\\n' | grep -w -o -e -echo -e echo -e -icanon -e icanon | tr '\\n' ' '; echo" % TERMCHECK)
        if wait and width >= 80 and height >= 25:
            self.wait_for_line(0, "KELDAR terminal check")
        self.events = 0
        return self.tmux

    def wait_for_line(self, row, text):
        self.tmux.wait_for(lambda: self.tmux.line(row).rstrip() == text, "row %d to be %r" % (row, text))

    def expect_event(self, text, what):
        """Row 24 shows `text` as the next event (row 23 counts them)."""
        self.events += 1
        want_count = "events %d" % self.events
        try:
            self.tmux.wait_for(lambda: self.tmux.line(23).rstrip() == want_count, want_count, 5)
        except AssertionError:
            self.fail("%s: no event came; screen:\n%s" % (what, self.tmux.text()))
        self.assertEqual(self.tmux.line(24).rstrip(), text, what)

    def after_status(self):
        """What the shell printed from termcheck's status on ("0\nicanon echo
        ..."), or None before it ends. The command line typed has "status $?"
        and the mode names in it too, so only a number counts."""
        end = re.search(r"\nstatus (\d+\n.*)", self.tmux.text(), re.S)
        return end.group(1) if end else None

    def wait_for_modes(self):
        """Waits for the line of terminal modes printed after the status."""
        self.tmux.wait_for(lambda: "icanon" in (self.after_status() or "").split("\n", 1)[-1],
                           "stty output")

    def finish(self):
        self.tmux.keys("Escape", "Escape")
        self.tmux.wait_for(lambda: self.after_status() is not None, "termcheck to end")

    def check_code_page(self, lines, what):
        self.assertEqual(lines[0].rstrip(), "KELDAR terminal check", what)
        for r in range(16):
            want = "".join(cp437(16 * r + c) for c in range(16))
            got = lines[2 + r][4:20]
            self.assertEqual(got.rstrip(" "), want.rstrip(" "), "%s: row of characters %X0h" % (what, r))
            self.assertEqual(lines[2 + r][:4], "    ", what)

    def check_colours(self, rows, what):
        cells = rows[19]
        for attr in range(16):
            ch, fg, bg, flags = cells[4 + 2 * attr]
            colour = ANSI_OF_PC[attr & 7]
            want_fg = (90 if attr & 8 else 30) + colour
            self.assertEqual((ch, fg, bg), ("█", want_fg, 40), "%s: attribute %02Xh" % (what, attr))
            self.assertFalse(flags, "%s: attribute %02Xh" % (what, attr))
        for r in range(2, 18):
            for ch, fg, bg, flags in rows[r][4:20]:
                self.assertEqual((fg, bg), (37, 40), "%s: row %d, %r in attribute 07h" % (what, r, ch))
        title = rows[0][:21]
        self.assertEqual({(fg, bg) for _, fg, bg, _ in title}, {(37, 40)}, what)

    def test_characters_and_colours(self):
        tmux = self.start()
        self.check_code_page(tmux.lines(), "80 x 25")
        self.check_colours(sgr_rows(tmux.escaped()), "80 x 25")
        self.assertEqual(tmux.flag("alternate_on"), "1")
        self.assertEqual(tmux.flag("mouse_any_flag"), "1")
        self.assertEqual(tmux.flag("mouse_sgr_flag"), "1")
        self.finish()

    def test_linux_console_gets_bold_for_bright_colours(self):
        # The Linux console's terminfo has 8 colours and no alternate screen.
        tmux = self.start(prefix="TERM=linux ")
        cells = sgr_rows(tmux.escaped())
        self.check_code_page(tmux.lines(), "TERM=linux")
        for attr in range(16):
            ch, fg, bg, flags = cells[19][4 + 2 * attr]
            self.assertEqual((ch, fg, bg), ("█", 30 + ANSI_OF_PC[attr & 7], 40), "%02Xh" % attr)
            self.assertEqual(1 in flags, attr >= 8, "bold for bright, attribute %02Xh" % attr)
        self.finish()
        self.assertIn("\nstatus 0", tmux.text())

    def test_larger_terminal_shows_the_screen_at_the_top_left(self):
        tmux = self.start(100, 30)
        lines = tmux.lines()
        self.check_code_page(lines, "100 x 30")
        self.check_colours(sgr_rows(tmux.escaped()), "100 x 30")
        for row in range(30):
            self.assertEqual(lines[row][80:].strip(), "", "row %d beyond column 80" % row)
        for row in range(25, 30):
            self.assertEqual(lines[row].strip(), "", "row %d below the screen" % row)
        self.finish()

    def test_keys(self):
        tmux = self.start()
        table = [
            ("F1", "key 3B00h"), ("F10", "key 4400h"), ("F5", "key 3F00h"),
            ("Up", "key 4800h"), ("Down", "key 5000h"), ("Left", "key 4B00h"),
            ("Right", "key 4D00h"), ("BTab", "key 0F00h"), ("Home", "key 4700h"),
            ("End", "key 4F00h"), ("PgUp", "key 4900h"), ("PgDn", "key 5100h"),
            ("IC", "key 5200h"), ("DC", "key 5300h"), ("M-x", "key 2D00h"),
            ("M-a", "key 1E00h"), ("C-a", "key 0001h"), ("C-z", "key 001Ah"),
            ("C-c", "key 0003h"), ("C-Left", "key 7300h"), ("C-Right", "key 7400h"),
            ("a", "key 0061h"), ("Z", "key 005Ah"), ("Enter", "key 000Dh"),
            ("Tab", "key 0009h"), ("BSpace", "key 0008h"),
        ]
        for key, want in table:
            tmux.keys(key)
            self.expect_event(want, "tmux key " + key)
        # Sequences of other terminals, sent as raw bytes.
        raw = [
            ("\x1b[[A", "key 3B00h", "Linux console F1"),
            ("\x1b[11~", "key 3B00h", "rxvt F1"),
            ("\x1bOH", "key 4700h", "xterm Home"),
            ("\x1b[1;5H", "key 7700h", "xterm Ctrl+Home"),
            ("\xe9", "key 0082h", "UTF-8 e acute"),
        ]
        for text, want, what in raw:
            tmux.literal(text)
            self.expect_event(want, what)
        self.finish()
        self.assertIn("\nstatus 0", tmux.text())

    def test_a_paste_longer_than_the_type_ahead_buffer_loses_no_key(self):
        tmux = self.start()
        tmux.literal("x" * 299 + "y")
        tmux.wait_for(lambda: tmux.line(23).rstrip() == "events 300", "300 events")
        self.assertEqual(tmux.line(24).rstrip(), "key 0079h")
        self.finish()

    def test_lone_escape_is_told_from_a_sequence_by_a_pause(self):
        tmux = self.start()
        tmux.keys("Escape")
        self.expect_event("key 001Bh", "lone Esc")
        time.sleep(0.1)
        tmux.keys("x")
        self.expect_event("key 0078h", "x after a pause is not Alt+x")
        tmux.keys("Escape")
        self.expect_event("key 001Bh", "Esc again")
        time.sleep(0.1)
        tmux.keys("F2")
        self.expect_event("key 3C00h", "F2 after a lone Esc")
        self.finish()

    def test_mouse(self):
        tmux = self.start()
        # Moves with no button held, then presses and releases of each button.
        # Each report gives one event: a press or a release comes where the
        # pointer is already (termcheck polls the buttons and the position in
        # turn, so a press elsewhere would give a move too, in either order).
        steps = [
            ("\x1b[<35;30;12M", "mouse F040h 29 11", "presses 0 0 0 releases 0 0 0"),
            ("\x1b[<35;10;5M", "mouse F040h 9 4", "presses 0 0 0 releases 0 0 0"),
            ("\x1b[<0;10;5M", "mouse F011h 9 4", "presses 1 0 0 releases 0 0 0"),
            ("\x1b[<32;12;5M", "mouse F081h 11 4", "presses 1 0 0 releases 0 0 0"),
            ("\x1b[<0;12;5m", "mouse F021h 11 4", "presses 1 0 0 releases 1 0 0"),
            ("\x1b[<35;70;20M", "mouse F040h 69 19", "presses 1 0 0 releases 1 0 0"),
            ("\x1b[<2;70;20M", "mouse F012h 69 19", "presses 1 1 0 releases 1 0 0"),
            ("\x1b[<2;70;20m", "mouse F022h 69 19", "presses 1 1 0 releases 1 1 0"),
            ("\x1b[<35;2;2M", "mouse F040h 1 1", "presses 1 1 0 releases 1 1 0"),
            ("\x1b[<1;2;2M", "mouse F014h 1 1", "presses 1 1 1 releases 1 1 0"),
            ("\x1b[<1;2;2m", "mouse F024h 1 1", "presses 1 1 1 releases 1 1 1"),
        ]
        for report, want, counts in steps:
            tmux.literal(report)
            self.expect_event(want, "report %r" % report)
            self.assertEqual(tmux.line(22).rstrip(), counts, "report %r" % report)
        # The pointer is shown where it is: the cell's colours inverted (70h).
        tmux.literal("\x1b[<35;50;10M")
        tmux.wait_for(lambda: tmux.line(24).rstrip() == "mouse F040h 49 9", "move", 5)
        cells = sgr_rows(tmux.escaped())[9]
        self.assertEqual(cells[49][1:3], (30, 47), "pointer cell")
        self.assertEqual(cells[48][1:3], (37, 40), "cell beside the pointer")
        # Two clicks between two polls count two presses.
        tmux.literal("\x1b[<0;50;10M\x1b[<0;50;10m\x1b[<0;50;10M\x1b[<0;50;10m")
        tmux.wait_for(lambda: tmux.line(22).rstrip() == "presses 3 1 1 releases 3 1 1",
                      "two more clicks", 5)
        self.finish()

    def test_a_wheel_notch_is_a_key_at_the_pointers_place(self):
        tmux = self.start()
        tmux.literal("\x1b[<35;30;12M")
        self.expect_event("mouse F040h 29 11", "a move first")
        steps = [
            ("\x1b[<64;30;12M", "key B100h", "a notch up"),
            ("\x1b[<65;30;12M", "key B200h", "a notch down"),
        ]
        for report, want, what in steps:
            tmux.literal(report)
            self.expect_event(want, what)
        # Sideways notches have no key; the next report still counts.
        tmux.literal("\x1b[<66;30;12M\x1b[<67;30;12M\x1b[<0;30;12M")
        self.expect_event("mouse F011h 29 11", "a press after sideways notches")
        self.assertEqual(tmux.line(22).rstrip(), "presses 1 0 0 releases 0 0 0")
        self.finish()

    def test_a_press_outside_the_confined_area_is_dropped_with_its_release(self):
        tmux = self.start(prefix="TERMCHECK_CONFINE=1 ")
        tmux.literal("\x1b[<35;21;9M")
        self.expect_event("mouse F040h 20 8", "a move inside")
        # A click on column 2, row 1: the pointer stops at the area's corner,
        # and the click does not land there.
        tmux.literal("\x1b[<0;3;2M")
        self.expect_event("mouse F040h 10 5", "the pointer held at the edge")
        tmux.literal("\x1b[<0;3;2m\x1b[<35;21;9M")
        self.expect_event("mouse F040h 20 8", "back inside")
        self.assertEqual(tmux.line(22).rstrip(), "presses 0 0 0 releases 0 0 0")
        # A click inside counts as always.
        tmux.literal("\x1b[<0;21;9M")
        self.expect_event("mouse F011h 20 8", "a press inside")
        tmux.literal("\x1b[<0;21;9m")
        self.expect_event("mouse F021h 20 8", "its release")
        self.assertEqual(tmux.line(22).rstrip(), "presses 1 0 0 releases 1 0 0")
        self.finish()

    def test_a_move_with_two_buttons_held_is_a_drag_of_each(self):
        tmux = self.start()
        steps = [
            ("\x1b[<35;20;8M", ["mouse F040h 19 7"], "a move"),
            ("\x1b[<0;20;8M", ["mouse F011h 19 7"], "left pressed"),
            ("\x1b[<2;20;8M", ["mouse F012h 19 7"], "right pressed as well"),
            ("\x1b[<32;22;8M", ["mouse F081h 21 7", "mouse F082h 21 7"], "a move with both held"),
            ("\x1b[<0;22;8m", ["mouse F021h 21 7"], "left released"),
            ("\x1b[<34;23;8M", ["mouse F082h 22 7"], "a move with the right held"),
        ]
        for report, wants, what in steps:
            tmux.literal(report)
            self.events += len(wants)
            want_count = "events %d" % self.events
            tmux.wait_for(lambda: tmux.line(23).rstrip() == want_count, want_count, 5)
            self.assertEqual(tmux.line(24).rstrip(), wants[-1], what)
        self.finish()

    def test_end_restores_the_terminal(self):
        tmux = self.start()
        self.assertEqual(tmux.flag("alternate_on"), "1")
        self.finish()
        self.wait_for_modes()
        text = self.after_status()
        self.assertTrue(text.startswith("0\n"), text)
        self.assertRegex(text, r"(?<!-)\becho\b", "echo is back on")
        self.assertRegex(text, r"(?<!-)\bicanon\b", "canonical input is back on")
        self.assertNotIn("-echo", text)
        self.assertNotIn("-icanon", text)
        self.assertIn("shell$", text, "the prompt is back")
        self.assertEqual(tmux.flag("alternate_on"), "0", "alternate screen left")
        self.assertEqual(tmux.flag("cursor_flag"), "1", "cursor visible")
        self.assertEqual(tmux.flag("mouse_any_flag"), "0", "mouse reporting off")
        self.assertEqual(tmux.flag("mouse_sgr_flag"), "0", "SGR mouse off")
        self.assertEqual(tmux.flag("wrap_flag"), "1", "automatic margins back on")

    def test_a_fatal_library_message_is_left_on_the_normal_screen(self):
        # The screen is drawn, then the library's start-up fails at once.
        tmux = self.start(prefix="TERMCHECK_NO_FAR_MEMORY=1 ", wait=False)
        self.wait_for_modes()
        lines = [line.rstrip() for line in tmux.lines()]
        message = "ERROR-Insufficient far memory for window library use"
        self.assertIn(message, lines)
        self.assertEqual(lines[lines.index(message) + 1], "status 0")
        text = self.after_status()
        self.assertNotIn("-echo", text)
        self.assertNotIn("-icanon", text)
        self.assertEqual(tmux.flag("alternate_on"), "0")
        self.assertEqual(tmux.flag("mouse_any_flag"), "0")
        self.assertEqual(tmux.flag("cursor_flag"), "1")

    def test_sigterm_restores_the_terminal(self):
        tmux = self.start()
        child = tmux.pane_child()
        self.assertIsNotNone(child)
        os.kill(child, signal.SIGTERM)
        self.wait_for_modes()
        text = self.after_status()
        self.assertTrue(text.startswith("143\n"), text)
        self.assertNotIn("-echo", text)
        self.assertNotIn("-icanon", text)
        self.assertEqual(tmux.flag("alternate_on"), "0")
        self.assertEqual(tmux.flag("mouse_any_flag"), "0")

    def test_stop_gives_the_terminal_back_and_continuing_repaints(self):
        tmux = self.start()
        child = tmux.pane_child()
        os.kill(child, signal.SIGTSTP)
        tmux.wait_for(lambda: tmux.flag("alternate_on") == "0", "the normal screen")
        self.assertEqual(tmux.flag("mouse_any_flag"), "0")
        self.assertEqual(tmux.flag("cursor_flag"), "1")
        tmux.type_line("fg")
        self.wait_for_line(0, "KELDAR terminal check")
        self.assertEqual(tmux.flag("alternate_on"), "1")
        self.assertEqual(tmux.flag("mouse_any_flag"), "1")
        self.check_code_page(tmux.lines(), "after continuing")
        tmux.keys("F3")
        self.expect_event("key 3D00h", "keys after continuing")
        # The shell went on with its line when the job stopped: wait for the
        # program itself to end.
        tmux.keys("Escape", "Escape")
        tmux.wait_for(lambda: tmux.pane_child() is None, "termcheck to end")
        self.assertEqual(tmux.flag("alternate_on"), "0")

    def test_sigint_arrives_as_ctrl_c(self):
        tmux = self.start()
        os.kill(tmux.pane_child(), signal.SIGINT)
        self.expect_event("key 0003h", "SIGINT")
        self.finish()
        self.assertIn("status 0", tmux.text())

    def test_a_command_gets_the_terminal_in_its_normal_mode(self):
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        script = os.path.join(work, "command.sh")
        with open(script, "w") as f:
            f.write("stty -a | tr ';' '\\n' | grep -w -o -e -echo -e echo -e -icanon -e icanon"
                    " | tr '\\n' ' '\n"
                    "echo; echo command runs; read answer; echo got $answer\n")
        tmux = self.start(prefix="TERMCHECK_COMMAND='sh %s' " % script)
        tmux.keys("F12")
        tmux.wait_for(lambda: "command runs" in tmux.text(), "the command")
        self.assertEqual(tmux.flag("alternate_on"), "0", "normal screen for the command")
        self.assertEqual(tmux.flag("mouse_any_flag"), "0")
        self.assertEqual(tmux.flag("cursor_flag"), "1")
        lines = [line.rstrip() for line in tmux.lines()]
        modes = lines[lines.index("command runs") - 1]
        self.assertEqual(modes, "icanon echo", "cooked mode with echo for the command")
        tmux.type_line("yes")  # echoed, and read a line at a time
        self.wait_for_line(21, "command status 0")
        self.expect_event("key 8600h", "F12")
        self.assertEqual(tmux.flag("alternate_on"), "1", "the screen is taken back")
        self.assertEqual(tmux.flag("mouse_any_flag"), "1")
        self.check_code_page(tmux.lines(), "after the command")
        self.check_colours(sgr_rows(tmux.escaped()), "after the command")
        tmux.keys("F1")
        self.expect_event("key 3B00h", "keys after the command")
        self.finish()
        self.assertIn("got yes", tmux.text())

    def test_small_terminal_gets_a_message_and_a_resize_repaints(self):
        tmux = self.start(60, 20)
        tmux.wait_for(lambda: "too small" in tmux.text(), "the size message")
        self.assertEqual(tmux.line(0).rstrip(), "The terminal is too small: 60 x 20.")
        self.assertEqual(tmux.line(1).rstrip(), "The screen needs 80 columns and 25 rows.")
        self.assertNotIn("KELDAR", tmux.text())
        tmux.resize(80, 25)
        self.wait_for_line(0, "KELDAR terminal check")
        self.check_code_page(tmux.lines(), "after growing")
        self.check_colours(sgr_rows(tmux.escaped()), "after growing")
        self.assertNotIn("too small", tmux.text())
        tmux.resize(79, 25)
        tmux.wait_for(lambda: "too small: 79 x 25" in tmux.text(), "the message again")
        # Keys do nothing while the message is up: termcheck goes on.
        tmux.keys("Escape", "Escape")
        time.sleep(0.3)
        tmux.resize(80, 25)
        self.wait_for_line(0, "KELDAR terminal check")
        self.assertIsNone(self.after_status())
        self.finish()


if __name__ == "__main__":
    unittest.main()
