#!/usr/bin/env python3
"""Compare and copy on a copy of real system folders, side by side with rsync
and cp, on all processors and on two (--cores).

The tree: `cp -a` of /usr/include, /usr/share/doc, /usr/share/locale and the
Python library folder (about 20,000 entries in 2,500 directories on Debian:
many small directories, links, long and odd names), as side A; side B a
`cp -a` of A. Folders the machine lacks are left out.

1. Compare: `keldar A B /i /s` against `rsync -n -a A/ B/`.
2. Copy into an empty tree: `keldar A DST /s /y` against `rsync -a` and
   `cp -a`.

Each figure is the median of --runs runs taken in turn, after one untimed
run of each command (warm cache).

Usage: bench_real_tree.py [build-dir] [--runs R] [--cores K]
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_sync import (add_build_arg, add_cores_arg, pin_text, pin_to, remove_tree, run_env,  # noqa: E402
                        timed_side_by_side)

FOLDERS = ["/usr/include", "/usr/share/doc", "/usr/share/locale"] + sorted(
    glob.glob("/usr/lib/python3.[0-9]*"))[:1]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    add_build_arg(ap)
    ap.add_argument("--runs", type=int, default=7)
    add_cores_arg(ap)
    args = ap.parse_args()
    keldar = os.path.abspath(os.path.join(args.build, "keldar"))
    for tool in ("rsync", "cp", "taskset"):
        if not shutil.which(tool):
            sys.exit("bench_real_tree: %s is missing (bench/run.sh installs it)" % tool)
    pin = pin_to(args.cores)
    work = os.path.realpath(tempfile.mkdtemp(prefix="keldar-bench-real-"))
    env = run_env(work)
    try:
        a = os.path.join(work, "A")
        os.makedirs(a)
        folders = [f for f in FOLDERS if os.path.isdir(f)]
        subprocess.run(["cp", "-a"] + folders + [a + "/"], check=False)
        subprocess.run(["cp", "-a", a, os.path.join(work, "B")], check=True)
        entries = sum(len(d) + len(f) for _, d, f in os.walk(a))
        print("real-folders tree (%s): %d entries a side; median of %d runs, %s"
              % (", ".join(folders), entries, args.runs, pin_text(pin)))

        t = timed_side_by_side({
            "keldar": pin + [keldar, "A", "B", "/i", "/s"],
            "rsync": pin + ["rsync", "-n", "-a", "A/", "B/"],
        }, work, env, args.runs)
        print("compare:  keldar /i /s %.3f s   rsync -n -a %.3f s   ratio %.2f"
              % (t["keldar"], t["rsync"], t["keldar"] / t["rsync"]))

        dst = os.path.join(work, "DST")

        def empty_dst():
            remove_tree(dst)
            os.makedirs(dst)

        t = timed_side_by_side({
            "keldar": pin + [keldar, "A", "DST", "/s", "/y"],
            "rsync": pin + ["rsync", "-a", "A/", "DST/"],
            "cp": pin + ["cp", "-a", "A/.", "DST/"],
        }, work, env, args.runs, empty_dst)
        print("copy:  keldar /s /y %.3f s   rsync -a %.3f s   cp -a %.3f s   ratio to rsync %.2f,"
              " to cp %.2f" % (t["keldar"], t["rsync"], t["cp"], t["keldar"] / t["rsync"],
                               t["keldar"] / t["cp"]))
    finally:
        remove_tree(work)


if __name__ == "__main__":
    main()
