"""Signals that end the program leave nothing behind: SIGTERM or SIGHUP at a
y/n question put the terminal back as it was, and SIGTERM to COMMAND.COM
during a pipe ends the pipe's processes too."""

import os
import pty
import select
import signal
import subprocess
import termios
import time
import unittest

from safety_support import BASE_TIME, KELDAR, KeldarCase, write

BUILD = os.environ.get("KELDAR_BUILD", "")
COMMAND = os.path.join(BUILD, "dos", "COMMAND.COM")


def read_until(fd, marker, timeout=20):
    seen = b""
    deadline = time.monotonic() + timeout
    while marker not in seen and time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                seen += os.read(fd, 4096)
            except OSError:
                break
    return seen


def children_of(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def running(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except OSError:
        return False


class SignalTest(KeldarCase):

    def test_the_terminal_is_put_back_when_a_question_is_ended_by_a_signal(self):
        write(self.tree.path("A/x.txt"), b"new", int(BASE_TIME + 600) * 10**9)
        write(self.tree.path("B/x.txt"), b"old", int(BASE_TIME) * 10**9)
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                master, slave = pty.openpty()
                before = termios.tcgetattr(slave)
                proc = subprocess.Popen([KELDAR, "A", "B"], cwd=self.root, env=self.env,
                                        stdin=slave, stdout=slave, stderr=slave,
                                        start_new_session=True)
                try:
                    shown = read_until(master, b"[yn!]")
                    self.assertIn(b"[yn!]", shown)
                    # The key is read in raw mode...
                    deadline = time.monotonic() + 10
                    while termios.tcgetattr(slave)[3] & termios.ICANON and time.monotonic() < deadline:
                        time.sleep(0.01)
                    self.assertFalse(termios.tcgetattr(slave)[3] & termios.ICANON)
                    proc.send_signal(sig)
                    self.assertEqual(proc.wait(timeout=20), -sig)
                    # ...and the mode is what it was once the program has ended.
                    self.assertEqual(termios.tcgetattr(slave), before)
                finally:
                    if proc.poll() is None:
                        proc.kill()
                        proc.wait()
                    os.close(master)
                    os.close(slave)
                with open(self.tree.path("B/x.txt"), "rb") as f:
                    self.assertEqual(f.read(), b"old")

    def test_a_pipe_ends_with_the_interpreter(self):
        write(self.tree.path("big.txt"), b"line of text\r\n" * 200000, int(BASE_TIME) * 10**9)
        # Nobody reads the output: the pipe's last process waits to write.
        proc = subprocess.Popen([COMMAND, "/c", "type big.txt | more"], cwd=self.root,
                                env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            deadline = time.monotonic() + 20
            while len(children_of(proc.pid)) < 2 and time.monotonic() < deadline:
                time.sleep(0.01)
            stages = children_of(proc.pid)
            self.assertEqual(len(stages), 2)
            proc.send_signal(signal.SIGTERM)
            self.assertEqual(proc.wait(timeout=20), -signal.SIGTERM)
            deadline = time.monotonic() + 20
            while any(running(p) for p in stages) and time.monotonic() < deadline:
                time.sleep(0.01)
            self.assertEqual([p for p in stages if running(p)], [], "left running on its own")
        finally:
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            proc.stdout.close()
            proc.wait()


if __name__ == "__main__":
    unittest.main()
