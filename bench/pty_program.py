"""A program of the build run in a pseudo-terminal of 80 x 25, and its output
read for a while: what the terminal benchmarks share."""

import os
import pty
import select
import struct
import time


def start(program, args=(), cwd=None, env=None):
    """Starts program with args on a new 80 x 25 pseudo-terminal; returns its
    pid and the terminal's master descriptor."""
    pid, fd = pty.fork()
    if pid == 0:
        import fcntl
        import termios
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        try:
            if cwd is not None:
                os.chdir(cwd)
            os.execve(program, [program, *args], os.environ if env is None else env)
        finally:
            os._exit(127)
    return pid, fd


def read_for(fd, seconds, until=None):
    """Reads the program's output for up to `seconds` (or until `until` shows)."""
    seen = b""
    deadline = time.monotonic() + seconds
    while True:
        left = deadline - time.monotonic()
        if left <= 0 or (until is not None and until in seen):
            return seen
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                seen += os.read(fd, 65536)
            except OSError:
                return seen

