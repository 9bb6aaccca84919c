"""termcheck on a pseudo-terminal whose master side goes away: the program
must end by itself, restoring what it can, without spinning."""

import os
import pty
import resource
import select
import signal
import struct
import time
import unittest

BUILD = os.environ.get("KELDAR_BUILD", os.path.join(os.path.dirname(__file__), "../../../build"))
TERMCHECK = os.path.join(BUILD, "tests", "termcheck")


def start_termcheck(term="xterm-256color"):
    pid, fd = pty.fork()
    if pid == 0:
        import fcntl
        import termios
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        # The hangup that closing the master sends is ignored, so that only
        # the end of file and read errors can end the program.
        signal.signal(signal.SIGHUP, signal.SIG_IGN)
        os.environ["TERM"] = term
        os.execv(TERMCHECK, [TERMCHECK])
    return pid, fd


def read_until(fd, marker, timeout=10.0):
    seen = b""
    deadline = time.monotonic() + timeout
    while marker not in seen:
        left = deadline - time.monotonic()
        if left <= 0:
            raise AssertionError("no %r in %r" % (marker, seen[-200:]))
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            seen += os.read(fd, 65536)
    return seen


def wait_exit(pid, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        done, status, usage = os.wait4(pid, os.WNOHANG)
        if done == pid:
            return status, usage
        time.sleep(0.02)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    raise AssertionError("termcheck did not end after its terminal went away")


class TerminalLossTest(unittest.TestCase):
    def test_closing_the_terminal_ends_the_program(self):
        self.assertTrue(os.path.exists(TERMCHECK), TERMCHECK)
        pid, fd = start_termcheck()
        read_until(fd, b"KELDAR")
        os.close(fd)
        status, usage = wait_exit(pid)
        self.assertTrue(os.WIFEXITED(status), "ended by signal %s" % os.WTERMSIG(status)
                        if os.WIFSIGNALED(status) else status)
        self.assertEqual(os.WEXITSTATUS(status), 1)
        self.assertLess(usage.ru_utime + usage.ru_stime, 2.0, "it must not spin")

    def test_keys_and_end_on_a_plain_pty(self):
        pid, fd = start_termcheck()
        read_until(fd, b"KELDAR")
        os.write(fd, b"\x1bOQ")  # F2
        read_until(fd, b"3C00h")
        os.write(fd, b"\x1b\x1b")
        out = read_until(fd, b"\x1b[?1049l")
        status, _ = wait_exit(pid)
        os.close(fd)
        self.assertEqual(os.WEXITSTATUS(status), 0)
        # Every mode switched on is switched off again.
        for mode in (b"\x1b[?1003l", b"\x1b[?1006l", b"\x1b[?25h", b"\x1b[?7h"):
            self.assertIn(mode, out)

    def test_a_terminal_that_cannot_place_the_cursor_is_refused(self):
        pid, fd = start_termcheck("dumb")
        out = read_until(fd, b"cannot place the cursor")
        status, _ = wait_exit(pid)
        os.close(fd)
        self.assertEqual(os.WEXITSTATUS(status), 1)
        self.assertNotIn(b"\x1b[", out, "nothing but the message is written")


if __name__ == "__main__":
    unittest.main()
