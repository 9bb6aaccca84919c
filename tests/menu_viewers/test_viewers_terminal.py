"""The viewers in the real program on a terminal (tmux): the mouse wheel over
the documentation and the results, a help file that is broken or missing and
a missing documentation file (each a message box, and the form goes on), and
a click beside the form that must not land on its edge."""

import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "support"))
from keldar_e2e import KELDAR, KeldarCase, stamp  # noqa: E402


@unittest.skipIf(shutil.which("tmux") is None, "tmux is not installed")
class ViewerTerminalCase(KeldarCase):
    def setUp(self):
        super().setUp()
        self.socket = "keldar-viewers-%d-%d" % (os.getpid(), id(self))
        self.status_file = os.path.join(self.root, "_status")
        self.env["TERM"] = "xterm-256color"
        self.tree.file("ROOT.TXT", "root\r\n", mtime=stamp(0))

    def tearDown(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        super().tearDown()

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True,
                              env=self.env)

    def start(self, *args):
        runner = ("import subprocess, sys\n"
                  "r = subprocess.run(sys.argv[2:])\n"
                  "open(sys.argv[1], 'w').write(str(r.returncode))\n"
                  "import signal; signal.pause()\n")
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-c", self.root,
                  sys.executable, "-c", runner, self.status_file, KELDAR, *args)
        self.tmux("set-option", "-g", "status", "off")

    def screen(self):
        return self.tmux("capture-pane", "-p").stdout

    def lines(self):
        return (self.screen().split("\n") + [""] * 25)[:25]

    def keys(self, *keys):
        for key in keys:
            self.tmux("send-keys", key)

    def literal(self, text):
        self.tmux("send-keys", "-l", text)

    def wheel(self, column, row, down=True):
        self.literal("\x1b[<%d;%d;%dM" % (65 if down else 64, column + 1, row + 1))

    def click(self, column, row):
        self.literal("\x1b[<0;%d;%dM\x1b[<0;%d;%dm" % (column + 1, row + 1, column + 1, row + 1))

    def wait_for(self, condition, what, timeout=10.0):
        if isinstance(condition, str):
            text = condition
            condition = lambda: text in self.screen()  # noqa: E731
        end = time.time() + timeout
        while time.time() < end:
            if condition():
                return
            time.sleep(0.03)
        self.fail("timed out waiting for %s; screen:\n%s" % (what, self.screen()))

    def form_shown(self):
        self.wait_for(lambda: "F10=Go" in self.screen() and "/B  Run" in self.screen(), "the form")

    def leave(self):
        self.form_shown()
        self.keys("Escape")
        self.wait_for("Any key or click", "the any-key line")
        self.literal("x")
        end = time.time() + 10
        while time.time() < end and not os.path.exists(self.status_file):
            time.sleep(0.05)
        with open(self.status_file) as f:
            self.assertEqual(f.read().strip(), "0")

    def view_rows(self):
        """The 18 rows of the results or documentation view, without the scroll bar."""
        return [line[2:75] for line in self.lines()[3:21]]

    def dismiss(self):
        """A key for a message box, once its opening animation is over (a key
        typed while it opens is dropped when the wait begins)."""
        time.sleep(0.4)
        self.literal("x")

    def ticked_b(self):
        row = self.lines()[11]
        return row[row.find("/B  ") - 4:row.find("/B  ") - 1] == "[X]"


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
        self.wait_for("Oops! Can't open help file 'C:\\DATA\\KELDAR.HLP'", "the message box")
        self.dismiss()
        self.wait_for(lambda: "Oops!" not in self.screen(), "the message closed")
        # No documentation either: its own message, and the form still answers.
        self.keys("F9")
        self.wait_for("Oops! Can't find or load KELDAR.DOC documentation file", "the message")
        self.dismiss()
        self.wait_for(lambda: "Oops!" not in self.screen(), "the message closed")
        self.leave()

    def test_a_missing_help_file_is_reported_once_at_start(self):
        self.start()
        self.wait_for("Oops! Can't find KELDAR.HLP help file in path", "the message at start")
        self.dismiss()
        self.form_shown()
        self.keys("F1")
        self.wait_for("Oops! Can't open help file ''", "the message for F1")
        self.dismiss()
        self.wait_for(lambda: "Oops!" not in self.screen(), "the message closed")
        self.leave()


class Confined(ViewerTerminalCase):
    def test_a_click_on_the_frame_beside_box_b_does_not_tick_it(self):
        self.start()
        self.form_shown()
        for column in (0, 1):
            self.click(column, 11)
        time.sleep(0.3)
        self.assertFalse(self.ticked_b(), self.screen())
        self.click(3, 11)  # on the box itself
        self.wait_for(self.ticked_b, "box B ticked by a click on it")
        self.leave()


if __name__ == "__main__":
    unittest.main()
