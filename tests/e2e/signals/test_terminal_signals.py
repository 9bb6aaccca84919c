"""Signals and breaks while a pager or a question has the terminal (tmux):
whatever ends the program or the command, the terminal's mode is what it was
before the program started (stty -g before and after), no process is left on
the terminal, and a break goes where the mode sends it: the default end in the
command mode, the form in a windowed run, "KELDAR aborted by break key" on a
line of its own in a /B run."""

import json
import os
import shutil
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from keldar_e2e import KELDAR, KeldarCase, stamp  # noqa: E402
from tmux_terminal import TmuxServer  # noqa: E402

# The program's parent on the terminal: the terminal's mode (stty -g) before
# and after the program, and its exit status, into the file named first; then
# it waits, so that the last screen stays to be read.
MODE_KEEPER = (
    "import json, signal, subprocess, sys\n"
    "signal.signal(signal.SIGINT, lambda *a: None)\n"
    "def mode():\n"
    "    return subprocess.run(['stty', '-g'], capture_output=True, text=True).stdout.strip()\n"
    "before = mode()\n"
    "r = subprocess.run(sys.argv[2:])\n"
    "after = mode()\n"
    "open(sys.argv[1] + '.part', 'w').write(json.dumps([r.returncode, before, after]))\n"
    "import os; os.rename(sys.argv[1] + '.part', sys.argv[1])\n"
    "signal.pause()\n")

COMPARE_ASKED = "Compare C:\\A\\LONG.TXT with C:\\B\\LONG.TXT?"
CREATE_ASKED = "create it? [yn!]"
BREAK_MESSAGE = "KELDAR aborted by break key"

# Where the terminal is handed over, and how the program gets there:
# (name, arguments, what shows when the answer is wanted, the answer, what
# shows once the terminal is where the case wants it, how a break ends it).
#   "default": the program ends by SIGINT (the command mode)
#   "form":    the windowed form comes back
#   "message": BREAK_MESSAGE on a line of its own, exit status 1
SITUATIONS = [
    ("compare offer", ["C:\\A\\LONG.TXT", "C:\\B", "/d"], COMPARE_ASKED, "y", "-- More --",
     "default"),
    ("documentation offer", ["/b"], "more information? [yn]", "y", "-- More --", "default"),
    ("windowed compare", ["C:\\A\\LONG.TXT", "C:\\B", "/w", "/d"], COMPARE_ASKED, "y",
     "-- More --", "form"),
    ("windowed /B compare", ["C:\\A\\LONG.TXT", "C:\\B", "/w", "/b", "/d"], COMPARE_ASKED, "y",
     "-- More --", "message"),
    ("question", ["C:\\A", "C:\\NEW"], None, None, CREATE_ASKED, "default"),
    ("windowed /B question", ["C:\\A", "C:\\NEW", "/w", "/b"], None, None, CREATE_ASKED,
     "message"),
    ("windowed question", ["C:\\A", "C:\\NEW", "/w"], None, None, "ESC=Cancel", "form"),
]

# What is done to the program there: a signal to it alone, or Ctrl+C typed.
ACTIONS = [("TERM", signal.SIGTERM), ("HUP", signal.SIGHUP), ("INT", signal.SIGINT),
           ("Ctrl+C", None)]

WAYS = [("in-process", None), ("a process per command", "0")]


def processes_on(tty, besides):
    """The processes whose controlling terminal is tty (a device number),
    other than the pids in besides: (pid, command line)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in besides:
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode("latin-1").strip()
        except OSError:
            continue
        if fields[0] not in ("Z", "X") and int(fields[4]) == tty:
            found.append((int(entry), command))
    return found


@unittest.skipIf(shutil.which("tmux") is None or shutil.which("stty") is None,
                 "tmux and stty are needed")
class TerminalSignals(KeldarCase):

    def setUp(self):
        super().setUp()
        self.tree.file("A/LONG.TXT", "".join("line %d of the new text\r\n" % i for i in range(60)),
                       mtime=stamp(5))
        self.tree.file("B/LONG.TXT", "".join("line %d of the old text\r\n" % i for i in range(60)),
                       mtime=stamp(0))
        self.env["TERM"] = "xterm-256color"
        self.term = None

    def tearDown(self):
        if self.term is not None:
            self.term.close()
        super().tearDown()

    def start(self, args, inprocess):
        env = dict(self.env)
        env.pop("KELDAR_INPROCESS", None)
        if inprocess is not None:
            env["KELDAR_INPROCESS"] = inprocess
        self.outcome_file = os.path.join(self.root, "_outcome")
        if os.path.exists(self.outcome_file):
            os.remove(self.outcome_file)
        if self.term is not None:
            self.term.close()
        self.term = TmuxServer(25, "keldar-signals", env)
        self.term.new_session(80, 25, [sys.executable, "-c", MODE_KEEPER, self.outcome_file,
                                       KELDAR, *args], cwd=self.root)
        self.tty = os.stat(self.term.flag("pane_tty")).st_rdev
        self.keeper = int(self.term.flag("pane_pid"))

    def program(self):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            child = self.term.pane_child()
            if child is not None:
                return child
            time.sleep(0.02)
        raise AssertionError("the program did not start")

    def outcome(self, timeout=15.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(self.outcome_file):
                with open(self.outcome_file) as f:
                    return json.load(f)
            time.sleep(0.05)
        raise AssertionError("the program did not end; screen:\n%s" % self.term.text())

    def wait_for(self, text, timeout=15.0):
        return self.term.wait_for(text, timeout=timeout)

    def left_on_the_terminal(self):
        """What still runs on the terminal besides its first process, once
        the stragglers of a clean end have had a moment."""
        deadline = time.monotonic() + 1.5
        while True:
            left = processes_on(self.tty, {self.keeper})
            if not left or time.monotonic() > deadline:
                return left
            time.sleep(0.05)

    def check_case(self, situation, action, way):
        name, args, asked, answer, shown, on_break = situation
        action_name, sig = action
        self.tree.file("B/LONG.TXT", "".join("line %d of the old text\r\n" % i for i in range(60)),
                       mtime=stamp(0))
        shutil.rmtree(self.tree.path("NEW"), ignore_errors=True)
        self.start(args, way[1])
        if asked is not None:
            self.wait_for(asked)
            self.term.literal(answer)
        self.wait_for(shown)
        time.sleep(0.2)  # the key is awaited
        if sig is None:
            self.term.keys("C-c")
        else:
            os.kill(self.program(), sig)
        broken = sig is None or sig == signal.SIGINT
        expected = -sig if not broken else None
        if broken and on_break == "default":
            expected = -signal.SIGINT
        if broken and on_break == "message":
            expected = 1
        if broken and on_break == "form":
            self.wait_for("F10=Go")
            self.assertEqual(self.term.flag("alternate_on"), "1")
            self.term.keys("Escape")
            self.wait_for("Any key or click")
            self.term.literal("x")
            expected = 0
        status, before, after = self.outcome()
        self.assertEqual(status, expected, self.term.text())
        self.assertEqual(after, before, "the terminal's mode; screen:\n" + self.term.text())
        self.assertEqual(self.left_on_the_terminal(), [], "left on the terminal")
        self.assertEqual(self.term.flag("alternate_on"), "0")
        self.assertEqual(self.term.flag("mouse_any_flag"), "0")
        if broken and on_break == "message":
            lines = self.term.text().split("\n")
            self.assertIn(BREAK_MESSAGE, lines, self.term.text())
        # Nothing was copied or created on the way out.
        self.assertIn(b"old text", self.tree.read("B/LONG.TXT"))
        self.assertFalse(self.tree.exists("NEW"))

    def run_table(self, situations):
        for situation in situations:
            for action in ACTIONS:
                for way in WAYS:
                    with self.subTest(situation=situation[0], action=action[0], way=way[0]):
                        self.check_case(situation, action, way)

    def test_pagers_in_the_command_mode(self):
        self.run_table(SITUATIONS[0:2])

    def test_pagers_in_the_windowed_mode(self):
        self.run_table(SITUATIONS[2:4])

    def test_questions(self):
        self.run_table(SITUATIONS[4:7])


if __name__ == "__main__":
    unittest.main()
