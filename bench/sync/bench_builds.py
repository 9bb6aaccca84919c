#!/usr/bin/env python3
"""Two or more builds of keldar side by side in one run, on the same trees:
the compare of two N-file trees (`/i /s`, every pair listed) and the copy of
M new files (`/s /y`), with rsync for reference; medians of --runs runs
taken in turn, on a warm cache.

Usage: bench_builds.py BUILD [BUILD...] [--files N] [--copy-files M] [--runs R] [--users]
                      [--cores K] [--two-way-only]

With --users the compare runs on bench_users' user-shaped pair of trees (long
names with blanks and dots, uneven folders, 1 % newer on each side) instead of
bench_sync's, and a two-way run (`/s /y`) of those trees follows, each run on
fresh copies, then a run of `/s /y` on the two trees once they are the same
(nothing to do but the scan and the checking pass). --two-way-only runs these
two alone; --cores K runs every program under
`taskset -c F-(F+K-1)`, F being KELDAR_BENCH_FIRST_CORE (default 0).
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_sync import (add_cores_arg, change_some, make_tree, pin_to, remove_tree, run_env,  # noqa: E402
                        timed_side_by_side)
from bench_users import KeptPair, pair_of_trees  # noqa: E402


def two_way(keldars, work, env, args, pin):
    a, b = os.path.join(work, "A"), os.path.join(work, "B")
    kept = KeptPair(a, b)
    cmds = {k: pin + [p, "A", "B", "/s", "/y"] for k, p in keldars.items()}
    t = timed_side_by_side(cmds, work, env, args.runs, kept.reset)
    print("two-way %d + %d files /s /y, user-shaped trees (median of %d):"
          % (args.files, args.files, args.runs))
    for k, v in t.items():
        print("  %-40s %.3f s" % (k, v))
    # Once the trees are the same, a run has nothing to do but look.
    subprocess.run(cmds[next(iter(cmds))], cwd=work, env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    t = timed_side_by_side(cmds, work, env, args.runs)
    print("no-op %d + %d files /s /y, the trees the same (median of %d):"
          % (args.files, args.files, args.runs))
    for k, v in t.items():
        print("  %-40s %.3f s" % (k, v))
    kept.reset()
    kept.drop()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("builds", nargs="+")
    ap.add_argument("--files", type=int, default=100000)
    ap.add_argument("--copy-files", type=int, default=10000)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--users", action="store_true", help="compare on the user-shaped trees")
    add_cores_arg(ap)
    ap.add_argument("--two-way-only", action="store_true",
                    help="only the two-way and no-op runs on the user-shaped trees")
    args = ap.parse_args()
    pin = pin_to(args.cores)
    if args.two_way_only:
        args.users = True
    keldars = {b: os.path.abspath(os.path.join(b, "keldar")) for b in args.builds}
    work = os.path.realpath(tempfile.mkdtemp(prefix="keldar-bench-builds-"))
    env = run_env(work)
    try:
        if args.users:
            pair_of_trees(work, args.files)
        if args.two_way_only:
            two_way(keldars, work, env, args, pin)
            return
        else:
            a, b = os.path.join(work, "A"), os.path.join(work, "B")
            make_tree(a, args.files)
            subprocess.run(["cp", "-a", a, b], check=True)
            change_some(b, args.files)
        cmds = {k: pin + [p, "A", "B", "/i", "/s"] for k, p in keldars.items()}
        cmds["rsync -n -a"] = pin + ["rsync", "-n", "-a", "A/", "B/"]
        t = timed_side_by_side(cmds, work, env, args.runs)
        print("compare %d + %d files /i /s%s (median of %d):"
              % (args.files, args.files, ", user-shaped trees" if args.users else "", args.runs))
        for k, v in t.items():
            print("  %-40s %.3f s" % (k, v))

        if args.users:
            two_way(keldars, work, env, args, pin)

        src, dst = os.path.join(work, "SRC"), os.path.join(work, "DST")
        make_tree(src, args.copy_files)

        def empty_dst():
            remove_tree(dst)
            os.makedirs(dst)

        cmds = {k: pin + [p, "SRC", "DST", "/s", "/y"] for k, p in keldars.items()}
        cmds["rsync -a"] = pin + ["rsync", "-a", "SRC/", "DST/"]
        t = timed_side_by_side(cmds, work, env, args.runs, empty_dst)
        print("copy %d new files /s /y (median of %d):" % (args.copy_files, args.runs))
        for k, v in t.items():
            print("  %-40s %.3f s" % (k, v))
    finally:
        remove_tree(work)


if __name__ == "__main__":
    main()
