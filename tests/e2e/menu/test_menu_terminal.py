"""The windowed menu mode on a real terminal (tmux): the form as built, typing
paths, the focus moves, ticking by key and mouse, runs with their results and
questions, the /B run, the break key, the immediate run, leaving, and no
terminal at all."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from keldar_e2e import KELDAR, stamp  # noqa: E402
from keldar_terminal import FormCase  # noqa: E402

# The form at start in the root of drive C: (the date and time left out).
FORM = [
    "╔════════════════════════════════════════════════════════════════════════════╗",
    None,
    "╟────────────────────────────────────────────────────────────────────────────╢",
    "║       Drive                Directory                                       ║",
    "║ Path1  C:   \\                                                              ║",
    "║  In full: C:\\*.*                                          Files            ║",
    "║                                                       *.*                  ║",
    "║                                                                            ║",
    "║ Path2  C:   \\                                                              ║",
    "║  In full: C:\\*.*                                                           ║",
    "║                                                                            ║",
    "║ [ ] /B  Run in DOS command mode      [ ] /O  Can copy old over new         ║",
    "║ [ ] /C  Common and not new files     [ ] /Q  Quick and quiet mode          ║",
    "║ [ ] /D  Can show file differences    [ ] /R  Overwrite read-only files     ║",
    "║ [ ] /E  Can erase new files          [ ] /S  Do subdir's                   ║",
    "║ [ ] /F  Only from path1 to path2     [ ] /W  Windowed menu mode            ║",
    "║ [ ] /I  Just compare directories     [ ] /Y  Automatic mode, no prompts    ║",
    "║ [ ] /N  New and not common files     [ ] /T  Track deletions, conflicts    ║",
    "║                                                                            ║",
    "║                  F1=Help ▄                        F9=View Doc▄             ║",
    "║                  ▀▀▀▀▀▀▀▀▀                         ▀▀▀▀▀▀▀▀▀▀▀             ║",
    "║                          F10=Go  ▄        Esc=Exit ▄                       ║",
    "║                         ▀▀▀▀▀▀▀▀▀▀        ▀▀▀▀▀▀▀▀▀▀                       ║",
    "║                                                                            ║",
    "╚══════════════════════════════════  ↑↓→←  ══════════════════════════════════╝",
]


class Form(FormCase):
    def test_screen_as_built(self):
        self.start()
        self.form_shown()
        self.wait_for("In full: C:\\*.*", "the full-path lines")
        lines = self.lines()
        for row, want in enumerate(FORM):
            if want is not None:
                self.assertEqual(lines[row], want, "row %d" % row)
        self.assertRegex(lines[1], r"^║ KELDAR 4\.0 +[ 0-9]\d[A-Z][a-z]{2}\d+ \d\d:\d\d ║$")
        # Colours: the frame bright cyan, the banner yellow, the full paths green.
        escaped = self.term.escaped().split("\n")
        self.assertRegex(escaped[0], "\x1b\\[96m(\x1b\\[40m)?╔")
        self.assertRegex(escaped[1], "\x1b\\[93m(\x1b\\[40m)? ?KELDAR 4\\.0")
        self.assertRegex(escaped[5], "\x1b\\[32m(\x1b\\[40m)?In full: C:")
        self.assertEqual(self.flag("alternate_on"), "1")
        self.leave()
        self.assertEqual(self.flag("alternate_on"), "0")
        self.assertEqual(self.flag("mouse_any_flag"), "0")

    def test_typed_paths_give_the_full_path_lines(self):
        self.tree.dir("WORK")
        self.tree.dir("DATA")
        self.start()
        self.form_shown()
        self.type_paths("\\WORK", "data")
        self.wait_for("In full: C:\\DATA\\*.*", "side 2 in full")
        self.assertIn("In full: C:\\WORK\\*.*", self.lines()[5])
        # A drive that does not exist: the message on the second line.
        self.keys("BTab", "BTab")
        self.literal("q:")
        self.keys("Tab")
        self.wait_for("Invalid directory", "the resolution's message")
        self.assertNotIn("In full", self.lines()[5])
        self.assertIn("Files", self.lines()[5])

    def test_long_full_paths_are_cut_to_their_rows(self):
        # Started deep down: each side in full is 72 characters long.
        deep = "D" * 36 + "/" + "E" * 20
        self.tree.file(deep + "/X.TXT", "x\r\n", mtime=stamp(0))
        full = "In full: C:\\" + deep.replace("/", "\\") + "\\*.*"
        self.start(cwd=self.tree.path(deep))
        self.form_shown()
        self.wait_for(full[:40], "the full paths")
        lines = self.lines()
        # Row 5 stops before the Files label; row 9 has room for all of it;
        # nothing spills onto the rows below.
        self.assertEqual(lines[5], "║  " + full[:56] + " Files            ║")
        self.assertEqual(lines[9], "║  " + full + " ║")
        self.assertEqual(lines[6], FORM[6])
        self.assertEqual(lines[10], FORM[10])

    def test_focus_moves_and_ticking_by_key(self):
        self.start()
        self.form_shown()
        self.wait_for(lambda: self.term.cursor() == "9,4", "the cursor in dr1")
        # Up in dr1 reaches the Esc button; a small c ticks C (no field has c).
        self.keys("Up")
        self.literal("c")
        self.wait_ticked("C")
        self.literal("B")
        self.wait_ticked("B")
        # Arrows only move; Space toggles the box in focus. Right from B is O.
        self.keys("Right", "Space")
        self.wait_ticked("O")
        # Right from S wraps to dr1, whose editor takes the cursor.
        self.keys("Down", "Down", "Down", "Right")
        self.wait_for(lambda: self.term.cursor() == "9,4", "the cursor back in dr1")
        # Left from D reaches dr1 too; S then ticks by its letter.
        self.keys("Up")
        self.literal("S")
        self.wait_ticked("S")
        self.keys("Space")
        self.wait_ticked("S", False)
        # A small b goes to the field dir2 and ticks nothing.
        self.literal("b")
        self.wait_for(lambda: self.term.cursor() == "14,8", "the cursor in dir2")
        for letter in "BCO":
            self.assertTrue(self.ticked(letter), letter)
        for letter in "DEFINQRSWY":
            self.assertFalse(self.ticked(letter), letter)

    def test_click_ticks_a_box_once_and_d_forces_b(self):
        self.start()
        self.form_shown()
        self.keys("Up")  # out of the field: Esc button
        self.click(9, 16)  # the label of I
        self.wait_ticked("I")
        self.click(9, 16)
        self.wait_ticked("I", False)
        self.click(9, 13)  # the label of D: its help, then B ticked as well
        self.wait_for("You ticked /D", "the /B forced topic")
        self.literal("x")
        self.wait_ticked("B")
        self.assertTrue(self.ticked("D"))
        # A click on a path row goes to that field's editor.
        self.click(30, 8)
        self.wait_for(lambda: self.term.cursor() == "14,8", "the cursor in dir2")
        # While a field is edited, a click on another field's input goes there.
        self.click(10, 4)
        self.wait_for(lambda: self.term.cursor().endswith(",4"), "the cursor in dr1")

    def test_f1_topics_of_a_field_a_box_a_button_and_the_help_button(self):
        self.start()
        self.form_shown()
        self.wait_for(lambda: self.term.cursor() == "9,4", "the cursor in dr1")
        # (keys to the item, then F1 or Enter) and a line of the topic shown.
        steps = [
            ([], "F1", "The drive of the first side"),
            (["Up", "B"], "F1", "Go leaves the windows and runs on the plain"),
            # Left from B wraps to Esc; two more reach View Doc, one more Help.
            (["Left", "Left", "Left"], "F1", "Shows the documentation KELDAR.DOC"),
            (["Left"], "Enter", "keeps two directories the same"),
        ]
        for moves, key, line in steps:
            for move in moves:
                if len(move) == 1:
                    self.literal(move)
                else:
                    self.keys(move)
            self.keys(key)
            self.wait_for(line, "the topic with %r" % line)
            self.keys("Escape")
            self.wait_for(lambda: line not in self.screen(), "the topic closed")
        # B above was ticked by its letter; nothing else changed.
        self.assertTrue(self.ticked("B"))

    def test_f9_shows_the_documentation_and_esc_comes_back(self):
        self.start()
        self.form_shown()
        self.keys("Up", "Left", "Left", "Enter")  # Esc, Go, View Doc; Enter presses it
        self.wait_for("Directory synchroniser", "the documentation")
        self.keys("PageDown", "End", "Home")
        self.wait_for("Directory synchroniser", "the top again")
        self.keys("Escape")
        self.form_shown()
        self.wait_for(lambda: "Directory synchroniser" not in self.screen(), "the view closed")

    def test_a_small_terminal_gets_the_message_then_the_form(self):
        self.start()
        self.form_shown()
        self.term.resize(70, 20)
        self.wait_for("The terminal is too small", "the size message")
        self.term.resize(80, 25)
        self.wait_for(lambda: self.lines()[4].startswith("║ Path1  C:"), "the form again")
        self.assertEqual(self.lines()[24], FORM[24])

    def test_no_terminal_ends_at_once(self):
        started = time.time()
        run = self.keldar()
        self.assertEqual(run.code, 1, run)
        self.assertIn("terminal", run.err)
        self.assertLess(time.time() - started, 5)


class Runs(FormCase):
    def setUp(self):
        super().setUp()
        self.tree.file("A/ONE.TXT", "one\r\n", mtime=stamp(1))
        self.tree.file("A/THREE.TXT", "three\r\n", mtime=stamp(2))
        self.tree.file("A/TWO.TXT", "two\r\n", mtime=stamp(3))
        self.tree.dir("B")

    def type_a_and_b(self):
        self.form_shown()
        self.type_paths("\\A", "\\B")
        self.wait_for("In full: C:\\B\\*.*", "the paths")

    def test_go_with_i_changes_nothing_and_the_form_comes_back(self):
        self.start()
        self.type_a_and_b()
        self.keys("Down")
        self.literal("i")
        self.wait_ticked("I")
        before = self.tree.snapshot()
        self.keys("F10")
        self.wait_for("Some file(s) specified are different", "the verdict")
        self.assertIn("Esc=Exit", self.screen())
        self.assertEqual(self.tree.snapshot(), before)
        self.keys("Escape")
        self.form_shown()
        self.assertTrue(self.ticked("I"))
        self.assertIn("In full: C:\\B\\*.*", self.lines()[9])
        # Each Go runs what the boxes show: with I cleared the run asks again.
        self.literal("i")
        self.wait_ticked("I", False)
        self.keys("F10")
        self.wait_for("Copy C:\\A\\ONE.TXT", "a question of the run without /I")
        self.keys("Escape")
        self.form_shown()
        self.assertEqual(self.tree.snapshot(), before)

    def test_prompted_run_answered_y_n_and_auto(self):
        self.start()
        self.type_a_and_b()
        self.keys("F10")
        self.wait_for("Copy C:\\A\\ONE.TXT", "the first question")
        self.assertNotIn("[yn!]", self.screen())
        self.assertIn("Yes", self.lines()[22])
        self.literal("Y")
        self.wait_for("Copy C:\\A\\THREE.TXT", "the second question")
        self.literal("n")
        self.wait_for("Copy C:\\A\\TWO.TXT", "the third question")
        self.literal("!")
        self.wait_for("still different", "the verdict")
        self.assertTrue(self.tree.exists("B/ONE.TXT"))
        self.assertFalse(self.tree.exists("B/THREE.TXT"))
        self.assertTrue(self.tree.exists("B/TWO.TXT"))

    def test_click_answers_and_esc_in_the_bar_abandons_the_run(self):
        self.start()
        self.type_a_and_b()
        self.keys("F10")
        self.wait_for("Copy C:\\A\\ONE.TXT", "the first question")
        self.click(12, 22)  # the Yes button
        self.wait_for("Copy C:\\A\\THREE.TXT", "the second question")
        # F1 in the bar: its topic, closed again, and the question still waits.
        self.keys("F1")
        self.wait_for("The bar under the results window", "the bar's topic")
        self.keys("Escape")
        self.wait_for(lambda: "The bar under the results" not in self.screen(), "the topic closed")
        self.assertIn("Copy C:\\A\\THREE.TXT", self.screen())
        self.keys("Escape")
        self.form_shown()
        self.assertTrue(self.tree.exists("B/ONE.TXT"))
        self.assertFalse(self.tree.exists("B/THREE.TXT"))
        self.assertEqual(sorted(os.listdir(self.tree.path("B"))), ["ONE.TXT"])
        self.assertIn("In full: C:\\B\\*.*", self.lines()[9])

    def test_b_run_on_the_plain_console_and_the_rebuild(self):
        self.start()
        self.type_a_and_b()
        self.keys("Down", "Space")
        self.wait_ticked("B")
        self.keys("Right", "Down", "Down", "Down", "Down", "Down")  # to Y
        self.keys("Space")
        self.wait_ticked("Y")
        self.keys("F10")
        self.wait_for("Any key or click", "the any-key line")
        self.assertEqual(self.flag("alternate_on"), "0")
        self.assertIn("File(s) specified are now the same", self.screen())
        self.assertTrue(self.tree.exists("B/TWO.TXT"))
        self.literal("x")
        self.form_shown()
        self.assertEqual(self.flag("alternate_on"), "1")
        self.assertTrue(self.ticked("B"))
        self.assertTrue(self.ticked("Y"))

    def test_ctrl_c_at_a_question_of_a_b_run_ends_the_program(self):
        self.start()
        self.type_a_and_b()
        self.keys("Down", "Space")
        self.wait_ticked("B")
        self.keys("F10")
        self.wait_for("ONE.TXT? [yn!]", "the console question")
        self.keys("C-c")
        self.wait_for("KELDAR aborted by break key", "the break message")
        self.assertEqual(self.status(), 1)
        self.assertEqual(self.flag("alternate_on"), "0")
        self.assertFalse(self.tree.exists("B/ONE.TXT"))

    def test_ctrl_c_at_the_form_builds_it_again(self):
        self.start()
        self.type_a_and_b()
        self.keys("Down")
        self.literal("q")
        self.wait_ticked("Q")
        self.keys("C-c")
        # The focus is back in dr1: Tab goes on to dir1 as at the start.
        self.wait_for(lambda: self.term.cursor() == "9,4", "the cursor in dr1")
        self.assertTrue(self.ticked("Q"))
        self.leave()

    def test_ctrl_c_during_a_long_run_returns_to_the_form(self):
        for i in range(6000):
            self.tree.file("BIG/F%05d.TXT" % i, "x\r\n", mtime=stamp(1))
        self.tree.dir("COPY")
        self.start("C:\\BIG", "C:\\COPY", "/w", "/y")
        self.wait_for("copied to", "the first copies")
        self.keys("C-c")
        self.form_shown()
        self.assertIn("In full: C:\\BIG\\*.*", self.lines()[5])
        copied = os.listdir(self.tree.path("COPY"))
        self.assertLess(len(copied), 6000)
        # Every copy there is whole, and no temporary file is left.
        for name in copied:
            self.assertRegex(name, r"^F\d{5}\.TXT$")
            self.assertEqual(self.tree.read("COPY/" + name), b"x\r\n")
        # The form goes on: Esc leaves it as usual.
        self.leave()

    def test_utf8_names_shown_in_the_code_page_and_copied_byte_for_byte(self):
        self.tree.file("caf\u00e9/\u00fcber.txt", "u\r\n", mtime=stamp(1))
        self.tree.dir("NEW")
        self.start()
        self.form_shown()
        self.type_paths("\\caf\u00e9", "\\NEW")
        self.wait_for("In full: C:\\CAF\u00e9\\*.*", "the typed name in full")
        self.keys("Down")
        self.literal("Y")
        self.wait_ticked("Y")
        self.keys("F10")
        self.wait_for("now the same", "the verdict")
        self.assertIn("\u00fcber", self.screen())
        self.assertEqual(os.listdir(self.tree.path("NEW")), ["\u00fcber.txt"])
        self.assertEqual(self.tree.read("NEW/\u00fcber.txt"), b"u\r\n")

    def test_sigterm_during_a_run_gives_the_terminal_back_and_leaves_no_part_copy(self):
        for i in range(6000):
            self.tree.file("BIG/F%05d.TXT" % i, "x" * 2000 + "\r\n", mtime=stamp(1))
        self.tree.dir("COPY")
        self.start("C:\\BIG", "C:\\COPY", "/w", "/y")
        self.wait_for("copied to", "the first copies")
        os.kill(self.term.pane_child(), 15)
        self.assertEqual(self.status(), -15)
        self.wait_for(lambda: self.flag("alternate_on") == "0", "the normal screen")
        self.assertEqual(self.flag("mouse_any_flag"), "0")
        for name in os.listdir(self.tree.path("COPY")):
            self.assertRegex(name, r"^F\d{5}\.TXT$")
            self.assertEqual(len(self.tree.read("COPY/" + name)), 2002)

    def test_a_commands_standard_error_goes_into_the_results_window(self):
        # An interpreter of its own that warns on standard error, then runs the
        # bundled one: its words appear in the results, never over the screen.
        comspec = os.path.join(self.root, "warns.sh")
        with open(comspec, "w") as f:
            f.write("#!/bin/sh\necho 'Warning: from the interpreter' >&2\n"
                    "exec '%s' \"$@\"\n" % os.path.join(os.path.dirname(KELDAR), "dos",
                                                     "COMMAND.COM"))
        os.chmod(comspec, 0o755)
        self.env["COMSPEC"] = "C:\\WARNS.SH"
        self.start("C:\\A", "C:\\B", "/w", "/y", "/q")
        self.wait_for("Esc=Exit", "the end of the run")
        screen = self.lines()
        rows = [r for r in screen if "Warning: from the interpreter" in r]
        self.assertEqual(len(rows), 3, "\n".join(screen))
        for r in rows:
            self.assertTrue(r.startswith("║ Warning: from the interpreter"), r)
        self.assertTrue(self.tree.exists("B/TWO.TXT"))
        self.keys("Escape")
        self.wait_for("Any key or click", "the any-key line")
        self.literal("x")
        self.assertEqual(self.status(), 0)

    def test_a_failed_command_ends_on_the_plain_screen_with_its_message(self):
        self.env["COMSPEC"] = "C:\\NONE.COM"
        self.start("C:\\A", "C:\\B", "/w", "/y")
        self.assertEqual(self.status(), 1)
        self.wait_for(lambda: self.flag("alternate_on") == "0", "the normal screen")
        screen = self.screen()
        self.assertIn("Bad or missing Command Interpreter\nCommand 'copy C:\\A\\ONE.TXT "
                      "C:\\B\\ONE.TXT > nul' failed", screen)

    def test_a_compare_through_more_runs_on_the_normal_screen_and_comes_back(self):
        self.tree.file("B/ONE.TXT", "uno\r\n", mtime=stamp(0))
        self.start("C:\\A\\ONE.TXT", "C:\\B", "/w", "/d")
        self.wait_for("Compare C:\\A\\ONE.TXT with C:\\B\\ONE.TXT?", "the compare offer")
        self.literal("y")
        self.wait_for("Any key or click", "the end of the compare")
        self.assertEqual(self.flag("alternate_on"), "0")
        self.assertIn("***** C:\\B\\ONE.TXT\nuno", self.screen())
        self.literal("x")
        self.wait_for("Copy C:\\A\\ONE.TXT to C:\\B\\ONE.TXT?", "the copy question")
        self.assertEqual(self.flag("alternate_on"), "1")
        self.assertIn("ESC=Cancel", self.screen())

    def test_immediate_run(self):
        self.start("C:\\A", "C:\\B", "/w", "/i")
        self.wait_for("Some file(s) specified are different", "the verdict")
        self.assertNotIn("F10=Go", self.screen())
        self.keys("Escape")
        self.wait_for("Any key or click", "the any-key line")
        self.click(3, 3)
        self.assertEqual(self.status(), 0)
        self.assertFalse(self.tree.exists("B/ONE.TXT"))


if __name__ == "__main__":
    unittest.main()
