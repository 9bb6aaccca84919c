#!/usr/bin/env python3
"""The run with nothing to do, `keldar A B /s /y`, without and with /t, on two
user-shaped trees already the same (bench/sync/bench_users.py's tree, 100,000
files by default), for one or more builds side by side (e.g. this branch and
a build of main): median wall time of --runs rounds, every command taking its
turn in each round, and the peak memory of each, with the record's size.

The /t runs find a record of the same trees (written by an untimed run), so
that they read it whole, look every name up and decide that nothing changed.

Usage: bench_track_run.py BUILD [BUILD...] [--files N] [--runs R] [--cores K]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sync"))
from bench_sync import peak_kib, pin_to, remove_tree, run_env, run_once  # noqa: E402
from bench_users import make_user_tree  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("builds", nargs="+")
    ap.add_argument("--files", type=int, default=100000)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--cores", type=int,
                    help="run on K processors (from 0, or KELDAR_BENCH_FIRST_CORE)")
    args = ap.parse_args()
    pin = pin_to(args.cores)
    work = os.path.realpath(tempfile.mkdtemp(prefix="keldar-bench-track-run-"))
    env = run_env(work)
    try:
        paths = make_user_tree(os.path.join(work, "A"), args.files)
        subprocess.run(["cp", "-a", os.path.join(work, "A"), os.path.join(work, "B")], check=True)
        name_bytes = sum(len(p.encode()) for p in paths)
        cmds = {}
        envs = {}
        for number, build in enumerate(args.builds):
            keldar = os.path.abspath(os.path.join(build, "keldar"))
            state = os.path.join(work, "state%d" % number)
            os.makedirs(state)
            envs[build] = dict(env, XDG_STATE_HOME=state)
            cmds[(build, "")] = pin + [keldar, "A", "B", "/s", "/y"]
            cmds[(build, "/t")] = pin + [keldar, "A", "B", "/s", "/y", "/t"]
            run_once(cmds[(build, "/t")], work, envs[build])  # writes the record
        times = {key: [] for key in cmds}
        for round_no in range(args.runs + 1):
            for key, cmd in cmds.items():
                took = run_once(cmd, work, envs[key[0]])
                if round_no > 0:
                    times[key].append(took)
        print("nothing to do, %d + %d files, %s, median of %d (names %.1f bytes on average)"
              % (args.files, args.files, " ".join(pin) if pin else "every processor", args.runs,
                 name_bytes / len(paths)))
        print("%-40s %8s %8s %6s %10s %10s %12s" % ("build", "/s /y", "with /t", "ratio",
                                                     "peak KiB", "with /t", "extra a name"))
        for build in args.builds:
            plain = statistics.median(times[(build, "")])
            track = statistics.median(times[(build, "/t")])
            plain_kib = peak_kib(cmds[(build, "")], work, envs[build])
            track_kib = peak_kib(cmds[(build, "/t")], work, envs[build])
            extra = ((track_kib - plain_kib) * 1024.0 - name_bytes) / len(paths)
            print("%-40s %8.3f %8.3f %6.3f %10d %10d %9.1f B" % (
                build[-40:], plain, track, track / plain, plain_kib, track_kib, extra))
    finally:
        remove_tree(work)


if __name__ == "__main__":
    main()
