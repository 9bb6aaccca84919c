#!/usr/bin/env python3
"""System calls per copied file: `keldar A DST /s /y` into an empty tree,
side by side with `cp -a` and `rsync -a`, on the user-shaped tree of
bench_users.py, counted by the kernel (perf's raw_syscalls:sys_enter, every
thread of every process of the command). Also the processor time each took.

Each figure is the median of --runs runs taken in turn, after one untimed run
of each command (warm cache). With --cores K every program runs under
`taskset -c F-(F+K-1)`, F being KELDAR_BENCH_FIRST_CORE (default 0).

Usage: bench_copy_calls.py [build-dir] [--files N] [--runs R] [--cores K]
                           [--baseline other-build-dir]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_sync import (add_build_arg, add_cores_arg, pin_text, pin_to, remove_tree,  # noqa: E402
                        run_env)
from bench_users import make_user_tree  # noqa: E402

TARGET_CALLS = 20.0


def counted(cmd, cwd, env):
    """Runs cmd under perf stat; gives (system calls, processor ms, wall s)."""
    out = os.path.join(cwd, "perf.out")
    subprocess.run(["perf", "stat", "-x,", "-o", out, "-e", "raw_syscalls:sys_enter",
                    "-e", "task-clock", "-e", "duration_time"] + cmd,
                   cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=False)
    values = {}
    with open(out) as f:
        for line in f:
            parts = line.strip().split(",")
            if len(parts) > 2 and parts[0] and parts[0][0].isdigit():
                values[parts[2]] = float(parts[0])
    os.remove(out)
    return (values.get("raw_syscalls:sys_enter", 0.0), values.get("task-clock", 0.0),
            values.get("duration_time", 0.0) / 1e9)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    add_build_arg(ap)
    ap.add_argument("--files", type=int, default=100000)
    ap.add_argument("--runs", type=int, default=3)
    add_cores_arg(ap)
    ap.add_argument("--baseline", help="another build directory, measured beside this one")
    args = ap.parse_args()
    for tool in ("perf", "rsync", "cp", "taskset"):
        if not shutil.which(tool):
            sys.exit("bench_copy_calls: %s is missing" % tool)
    pin = pin_to(args.cores)
    commands = {"keldar": pin + [os.path.abspath(os.path.join(args.build, "keldar")),
                                 "A", "DST", "/s", "/y"]}
    if args.baseline:
        commands["baseline"] = pin + [os.path.abspath(os.path.join(args.baseline, "keldar")),
                                      "A", "DST", "/s", "/y"]
    commands["cp"] = pin + ["cp", "-a", "A/.", "DST/"]
    commands["rsync"] = pin + ["rsync", "-a", "A/", "DST/"]

    work = os.path.realpath(tempfile.mkdtemp(prefix="keldar-bench-calls-"))
    env = run_env(work)
    dst = os.path.join(work, "DST")
    try:
        make_user_tree(os.path.join(work, "A"), args.files)
        figures = {name: [] for name in commands}
        for run in range(args.runs + 1):
            for name, cmd in commands.items():
                remove_tree(dst)
                os.makedirs(dst)
                subprocess.run(["sync"], check=False)
                result = counted(cmd, work, env)
                if run > 0:
                    figures[name].append(result)
        print("system calls per copied file, %d files (median of %d runs, %s)"
              % (args.files, args.runs, pin_text(pin)))
        for name, runs in figures.items():
            calls = statistics.median(r[0] for r in runs) / args.files
            cpu = statistics.median(r[1] for r in runs) / 1000.0
            wall = statistics.median(r[2] for r in runs)
            print("  %-9s %6.1f calls   processor %5.2f s   wall %5.2f s" % (name, calls, cpu, wall))
        calls = statistics.median(r[0] for r in figures["keldar"]) / args.files
        print("target: at most %.0f calls per copied file: %s" %
              (TARGET_CALLS, "met" if calls <= TARGET_CALLS else "not met (%.1f)" % calls))
    finally:
        remove_tree(work)


if __name__ == "__main__":
    main()
