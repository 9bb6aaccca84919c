"""Processor time of waiting for input: bench_events on a pseudo-terminal,
each mode timed with the child's resource usage (user + system seconds)."""

import os
import pty
import select
import struct
import sys
import time

try:
    import fcntl
    import termios
except ImportError:  # not a POSIX system
    fcntl = termios = None


def run(program, mode, seconds):
    pid, master = pty.fork()
    if pid == 0:
        if termios is not None:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.environ["TERM"] = "xterm-256color"
        os.execv(program, [program, mode, str(seconds)])
    start = time.monotonic()
    # Drain the terminal output until the child ends.
    finished = False
    while not finished:
        ready, _, _ = select.select([master], [], [], 0.5)
        if ready:
            try:
                if not os.read(master, 65536):
                    break
            except OSError:
                break
        done, status, usage = os.wait4(pid, os.WNOHANG)
        finished = done == pid
    if not finished:
        _, status, usage = os.wait4(pid, 0)
    os.close(master)
    wall = time.monotonic() - start
    return wall, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
    program = os.path.join(build, "bench", "bench_events")
    rows = [
        ("next_event, mouse enabled, no input", "wait", 10),
        ("baseline: console poll only (DOS 06h loop)", "poll", 10),
        ("busy loop: next_event without waiting", "spin", 2),
    ]
    print("%-44s %8s %10s %8s" % ("what", "wall s", "CPU s", "CPU %"))
    for what, mode, seconds in rows:
        wall, cpu, status = run(program, mode, seconds)
        if status != 0:
            print("%s: exit status %d" % (what, status))
        print("%-44s %8.2f %10.3f %7.2f%%" % (what, wall, cpu, 100.0 * cpu / wall))


if __name__ == "__main__":
    main()
