"""Processor time of the terminal presenter while the program waits for a key,
and the bytes it writes for one key's screen update, measured on termcheck in
a pseudo-terminal. Side by side: a run that ends at once (start-up and end
only) and a run that waits ten seconds before it ends.

Usage: bench_term_idle.py BUILD_DIR [SECONDS]"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pty_program import read_for, start  # noqa: E402


def run(termcheck, idle_seconds):
    pid, fd = start(termcheck, env=dict(os.environ, TERM="xterm-256color"))
    first = read_for(fd, 10, b"releases 0 0 0")
    read_for(fd, 0.3)  # let the first paint finish
    idle = read_for(fd, idle_seconds)
    os.write(fd, b"\x1bOP")  # F1: row 24 and the event count change
    key_update = read_for(fd, 2, b"3B00h")
    read_for(fd, 0.2)
    os.write(fd, b"\x1b\x1b")
    read_for(fd, 5, b"\x1b[?1049l")
    _, status, usage = os.wait4(pid, 0)
    os.close(fd)
    return {
        "cpu": usage.ru_utime + usage.ru_stime,
        "first_paint": len(first),
        "idle_bytes": len(idle),
        "key_bytes": len(key_update),
        "status": status,
    }


def main():
    build = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    termcheck = os.path.join(build, "tests", "termcheck")
    at_once = run(termcheck, 0)
    waiting = run(termcheck, seconds)
    idle_cpu = waiting["cpu"] - at_once["cpu"]
    print("%-44s %12s %12s" % ("termcheck in a pty", "ends at once", "waits %gs" % seconds))
    print("%-44s %12.3f %12.3f" % ("processor time, user+sys (s)", at_once["cpu"], waiting["cpu"]))
    print("%-44s %12d %12d" % ("bytes written while waiting", at_once["idle_bytes"],
                               waiting["idle_bytes"]))
    print("%-44s %12d %12d" % ("bytes of the first paint (whole screen)", at_once["first_paint"],
                               waiting["first_paint"]))
    print("%-44s %12d %12d" % ("bytes for one key's update (two rows)", at_once["key_bytes"],
                               waiting["key_bytes"]))
    print("processor time spent waiting: %.3f s in %g s (%.2f%% of one core)"
          % (idle_cpu, seconds, 100.0 * idle_cpu / seconds))


if __name__ == "__main__":
    main()
