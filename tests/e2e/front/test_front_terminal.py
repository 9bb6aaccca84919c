"""The command-mode prompt on a real terminal (tmux): one keystroke answers,
without Enter and without echo of anything but the answer, and Ctrl+C at a
prompt ends the program the system's default way."""

import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from keldar_e2e import KELDAR, KeldarCase, stamp  # noqa: E402


@unittest.skipIf(shutil.which("tmux") is None, "tmux is not installed")
class TerminalPrompt(KeldarCase):
    def setUp(self):
        super().setUp()
        self.socket = "keldar-front-%d-%d" % (os.getpid(), id(self))
        self.tree.file("A/ONE.TXT", "one\r\n", mtime=stamp(1))
        self.tree.file("A/TWO.TXT", "two\r\n", mtime=stamp(2))
        self.tree.dir("B")
        self.status_file = os.path.join(self.root, "_status")

    def tearDown(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        super().tearDown()

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True,
                              env=self.env)

    def start(self, *args):
        # A small Python parent outlives Ctrl+C (its handler is not inherited)
        # and writes the program's exit status.
        runner = (
            "import signal, subprocess, sys\n"
            "signal.signal(signal.SIGINT, lambda *a: None)\n"
            "r = subprocess.run(sys.argv[2:])\n"
            "open(sys.argv[1], 'w').write(str(r.returncode))\n"
            "signal.pause()\n")
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "100", "-y", "30", "-c", self.root,
                  sys.executable, "-c", runner, self.status_file, KELDAR, *args)

    def screen(self):
        return self.tmux("capture-pane", "-p").stdout

    def wait_for(self, text, timeout=10.0):
        end = time.time() + timeout
        while time.time() < end:
            s = self.screen()
            if text in s:
                return s
            time.sleep(0.05)
        self.fail("%r not shown; screen:\n%s" % (text, self.screen()))

    def status(self, timeout=10.0):
        end = time.time() + timeout
        while time.time() < end:
            if os.path.exists(self.status_file):
                with open(self.status_file) as f:
                    text = f.read().strip()
                if text:
                    return int(text)
            time.sleep(0.05)
        self.fail("the program did not end; screen:\n%s" % self.screen())

    def test_one_keystroke_answers(self):
        self.start("C:\\A", "C:\\B")
        self.wait_for("ONE.TXT? [yn!]")
        self.tmux("send-keys", "-l", "Y")
        self.wait_for("TWO.TXT? [yn!]")
        self.tmux("send-keys", "-l", "q")  # not an answer: only the bell
        time.sleep(0.1)
        self.tmux("send-keys", "-l", "n")
        self.assertEqual(self.status(), 0)
        s = self.screen()
        self.assertIn("ONE.TXT? [yn!]y", s)
        self.assertIn("TWO.TXT? [yn!]n", s)
        self.assertNotIn("q", s.split("TWO.TXT? [yn!]")[1].split("\n")[0])
        self.assertIn("Some file(s) specified are still different", s)
        self.assertTrue(self.tree.exists("B/ONE.TXT"))
        self.assertFalse(self.tree.exists("B/TWO.TXT"))

    def test_ctrl_c_at_a_prompt_ends_the_program(self):
        self.start("C:\\A", "C:\\B")
        self.wait_for("ONE.TXT? [yn!]")
        self.tmux("send-keys", "C-c")
        self.assertEqual(self.status(), -2)  # ended by SIGINT
        self.assertEqual(sorted(os.listdir(self.tree.path("B"))), [])


if __name__ == "__main__":
    unittest.main()
