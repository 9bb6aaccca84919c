"""The windowed menu mode in a pseudo-terminal, side by side with its peers:

- idle at the form: processor time and bytes written while the form waits,
  beside a run that leaves at once;
- one character typed into a field: the bytes of its screen update;
- 200 Down keys and F9 written at once, beside one Down key and F9: the time
  until the documentation shows;
- a /i /s run over 10,000 files into the results window, beside the same run
  in the command mode with its output to a file: after a warm-up of each, the
  two taken in turn RUNS times, their medians compared.

Usage: bench_menu.py BUILD_DIR [SECONDS [RUNS]]"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pty_program import read_for, start  # noqa: E402


def leave(pid, fd):
    os.write(fd, b"\x1b")
    read_for(fd, 5, b"Any key or click")
    os.write(fd, b"x")
    read_for(fd, 5, b"\x1b[?1049l")
    _, status, usage = os.wait4(pid, 0)
    os.close(fd)
    return usage.ru_utime + usage.ru_stime


def form_run(keldar, root, env, idle_seconds, typed=""):
    pid, fd = start(keldar, [], root, env)
    read_for(fd, 10, b"Esc=Exit")
    read_for(fd, 0.5)
    idle = read_for(fd, idle_seconds)
    per_key = []
    for ch in typed:
        os.write(fd, ch.encode())
        per_key.append(len(read_for(fd, 0.3)))
    return leave(pid, fd), len(idle), per_key


def focus_moves(keldar, root, env, count):
    """Wall time from writing count Down keys and F9 at once to the
    documentation on the screen: every focus move is handled first."""
    pid, fd = start(keldar, [], root, env)
    read_for(fd, 10, b"Esc=Exit")
    read_for(fd, 0.5)
    started = time.monotonic()
    os.write(fd, b"\x1b[B" * count + b"\x1b[20~")
    read_for(fd, 30, b"Introduction")
    wall = time.monotonic() - started
    read_for(fd, 0.2)
    os.write(fd, b"\x1b")
    read_for(fd, 5, b"F10=Go")
    leave(pid, fd)
    return wall


def windowed_listing(keldar, root, env):
    started = time.monotonic()
    pid, fd = start(keldar, ["C:\\A", "C:\\B", "/w", "/i", "/s"], root, env)
    out = read_for(fd, 120, b"are different")
    wall = time.monotonic() - started
    read_for(fd, 0.2)
    cpu = leave(pid, fd)
    return wall, cpu, len(out)


def command_listing(keldar, root, env):
    started = time.monotonic()
    with open(os.path.join(root, "_out"), "wb") as out:
        before = os.times()
        subprocess.run([keldar, "C:\\A", "C:\\B", "/i", "/s"], cwd=root, env=env, stdout=out,
                       stderr=subprocess.DEVNULL)
        after = os.times()
    wall = time.monotonic() - started
    cpu = (after.children_user - before.children_user) + (after.children_system -
                                                           before.children_system)
    return wall, cpu


def main():
    build = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    keldar = os.path.abspath(os.path.join(build, "keldar"))
    root = os.path.realpath(tempfile.mkdtemp(prefix="bench-menu-"))
    try:
        env = dict(os.environ, TERM="xterm-256color", KELDAR_DRIVES="C=" + root)
        open(os.path.join(root, "ROOT.TXT"), "w").write("r\r\n")
        at_once_cpu, _, _ = form_run(keldar, root, env, 0)
        idle_cpu, idle_bytes, per_key = form_run(keldar, root, env, seconds, "abcdefgh")
        print("%-48s %12s %12s" % ("the form in a pty", "leaves now", "waits %gs" % seconds))
        print("%-48s %12.3f %12.3f" % ("processor time, user+sys (s)", at_once_cpu, idle_cpu))
        print("%-48s %12s %12d" % ("bytes written while waiting", "-", idle_bytes))
        print("idle: %.2f%% of one core" % (100.0 * (idle_cpu - at_once_cpu) / seconds))
        print("bytes per character typed into a field: %s (mean %.1f)"
              % (" ".join(str(n) for n in per_key), sum(per_key) / len(per_key)))

        one_move = focus_moves(keldar, root, env, 1)
        moves = focus_moves(keldar, root, env, 200)
        print("%-48s %12s %12s" % ("Down keys, then F9, written at once", "1", "200"))
        print("%-48s %12.3f %12.3f" % ("wall time to the documentation (s)", one_move, moves))
        print("200 focus moves: %.3f s beyond the one (target 0.2 s)" % (moves - one_move))

        for side in ("A", "B"):
            for d in range(10):
                os.makedirs(os.path.join(root, side, "D%d" % d))
        for i in range(10000):
            name = os.path.join(root, "A", "D%d" % (i % 10), "F%05d.TXT" % i)
            with open(name, "w") as f:
                f.write("x\r\n")
        windowed_listing(keldar, root, env)
        command_listing(keldar, root, env)
        windowed, command = [], []
        for _ in range(runs):
            windowed.append(windowed_listing(keldar, root, env))
            command.append(command_listing(keldar, root, env))
        w_wall = statistics.median(run[0] for run in windowed)
        w_cpu = statistics.median(run[1] for run in windowed)
        w_bytes = statistics.median(run[2] for run in windowed)
        c_wall = statistics.median(run[0] for run in command)
        c_cpu = statistics.median(run[1] for run in command)
        print("%-48s %12s %12s" % ("/i /s over 10,000 files, median of %d" % runs, "windowed",
                                   "command > file"))
        print("%-48s %12.3f %12.3f" % ("wall time to the verdict (s)", w_wall, c_wall))
        print("%-48s %12.3f %12.3f" % ("processor time, user+sys (s)", w_cpu, c_cpu))
        print("%-48s %12d %12s" % ("bytes written to the terminal", w_bytes, "-"))
        print("windowed / command: %.2fx wall time (each run: %s)"
              % (w_wall / c_wall if c_wall > 0 else 0,
                 " ".join("%.2f" % (w[0] / c[0]) for w, c in zip(windowed, command) if c[0] > 0)))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
