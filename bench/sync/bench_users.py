#!/usr/bin/env python3
"""Synchronisation benchmark on trees shaped like a user's, side by side with
rsync, cp and find, on all processors and on two (--cores).

The tree: N files (--files, default 100,000) of 0 to 4 KB in 1,111
directories of uneven size (the largest about 5 % of the files, many small),
names of 12 to 25 characters with blanks, two dots and mixed case
(`build log_000002.log`, `config.v2_004711.json`), times with nanoseconds. Side B is a copy of A in
which 1 % of the files are newer on each side.

Each figure is the median of --runs runs taken in turn, after one untimed
run of each command (warm cache). With --cores K every program, keldar and
its peers alike, runs under `taskset -c F-(F+K-1)`, F being KELDAR_BENCH_FIRST_CORE (default 0).

1. Compare: `keldar A B /i /s` against `rsync -n -a A/ B/` and a one-thread
   `find A B -printf` walk.
2. Copy into an empty tree: `keldar A DST /s /y` against `rsync -a` and
   `cp -a`.
3. Two-way: `keldar A B /s /y` on the two trees with 1 % changed on each
   side, against `rsync -a -u A/ B/` followed by `rsync -a -u B/ A/`.
   Then nothing to do: `keldar A B /s /y` on two trees already the same,
   beside the same run with /t (its record written by the untimed run).
4. Peak memory of the compare, N files against N/10.
5. With --scale F: the compare and the copy at F times N files, against N.

With --only no_op, only the runs with nothing to do (3b).

Usage: bench_users.py [build-dir] [--files N] [--runs R] [--cores K] [--scale F] [--only no_op]
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_sync import (Report, add_build_arg, add_cores_arg, check_copy, count_text, peak_kib,  # noqa: E402
                        pin_text, pin_to, remove_tree, run_env, timed_side_by_side)

BASE_NS = 1709634030 * 10**9 + 123456789
STEMS = ["build log", "config.v2", "Photo 2024.03", "notes", "Invoice-final", "report draft",
         "package.lock", "Thumbs", "index", "README copy", "data_export", "Mix Tape.vol"]
EXTS = [".log", ".json", ".jpg", ".txt", ".pdf", ".md", ".csv", ".xml", ".bak", ".html"]
DIR_STEMS = ["Projects", "old stuff", "src", "Documents", "build.out", "Photos 2023", "cache",
             "node modules", "Backup.2024", "misc"]


def directories(root):
    """1,111 directories: the root, 10 below it, 10 below each of those and
    10 below each of the 100."""
    dirs = [root]
    level = [root]
    for depth in range(3):
        nxt = []
        for parent in level:
            for k in range(10):
                nxt.append(os.path.join(parent, "%s %d" % (DIR_STEMS[k], depth)))
        dirs.extend(nxt)
        level = nxt
    return dirs


def file_name(i, rnd):
    stem = STEMS[i % len(STEMS)]
    name = "%s_%06d%s" % (stem, i, EXTS[rnd.randrange(len(EXTS))])
    return name[:25] if len(name) > 25 else name


def uneven_counts(total, slots, rnd):
    """`total` split over `slots` unevenly, by a Zipf-like law (the k-th
    largest holds about 1/k**0.75 of the largest: the largest about 5 % of
    the files, many directories a few), the sizes dealt to the slots in a
    shuffled order."""
    weights = [1.0 / (k + 1) ** 0.75 for k in range(slots)]
    rnd.shuffle(weights)
    scale = total / sum(weights)
    counts = [int(w * scale) for w in weights]
    for k in range(total - sum(counts)):
        counts[k % slots] += 1
    return counts


def make_user_tree(root, count, seed=7):
    """Makes the tree; returns the list of file paths (relative to root)."""
    rnd = random.Random(seed)
    dirs = directories(root)
    for d in dirs:
        os.makedirs(d, exist_ok=True)
    paths = []
    i = 0
    blob = bytes(rnd.randrange(256) for _ in range(4096))
    for d, n in zip(dirs, uneven_counts(count, len(dirs), rnd)):
        for _ in range(n):
            p = os.path.join(d, file_name(i, rnd))
            size = rnd.randrange(4097)
            with open(p, "wb") as f:
                f.write(blob[:size])
            t = BASE_NS + i * 1000003
            os.utime(p, ns=(t, t))
            paths.append(os.path.relpath(p, root))
            i += 1
    return paths


def make_newer(root, paths, start, every=100, by_ns=3600 * 10**9):
    for k in range(start, len(paths), every):
        p = os.path.join(root, paths[k])
        st = os.stat(p)
        os.utime(p, ns=(st.st_atime_ns, st.st_mtime_ns + by_ns))


def pair_of_trees(work, count, suffix=""):
    a, b = os.path.join(work, "A" + suffix), os.path.join(work, "B" + suffix)
    paths = make_user_tree(a, count)
    subprocess.run(["cp", "-a", a, b], check=True)
    make_newer(a, paths, 0)
    make_newer(b, paths, 50)
    return a, b, paths


class KeptPair:
    """Copies of a pair of trees kept aside, so that every run of a command
    that changes them starts from the same trees: reset() puts them back,
    drop() removes the copies."""

    def __init__(self, a, b):
        self.trees = [(a + ".orig", a), (b + ".orig", b)]
        for orig, live in self.trees:
            subprocess.run(["cp", "-a", live, orig], check=True)

    def reset(self):
        for orig, live in self.trees:
            remove_tree(live)
            subprocess.run(["cp", "-a", orig, live], check=True)

    def drop(self):
        for orig, _ in self.trees:
            remove_tree(orig)


def no_op_with_record(keldar, pin, work, env, runs):
    """The two-way run with nothing to do, without and with /t: median times."""
    subprocess.run([keldar, "A", "B", "/s", "/y"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    state = os.path.join(work, "state")
    os.makedirs(state, exist_ok=True)
    cmds = {
        "keldar": pin + [keldar, "A", "B", "/s", "/y"],
        "keldar /t": pin + [keldar, "A", "B", "/s", "/y", "/t"],
    }
    env = dict(env, XDG_STATE_HOME=state)
    times = timed_side_by_side(cmds, work, env, runs)
    kib = {name: peak_kib(cmd, work, env) for name, cmd in cmds.items()}
    return times, kib


def no_op_lines(keldar, pin, work, env, runs, paths, n, report):
    """Prints and reports the runs with nothing to do, without and with /t."""
    t, kib = no_op_with_record(keldar, pin, work, env, runs)
    name_bytes = sum(len(p.encode()) for p in paths)
    print("nothing to do %s + %s files:  keldar /s /y %.3f s   with /t %.3f s   ratio %.3f"
          "   peak %d KiB, with /t %d KiB (%.1f bytes a name beyond the name)"
          % (count_text(n), count_text(n), t["keldar"], t["keldar /t"],
             t["keldar /t"] / t["keldar"], kib["keldar"], kib["keldar /t"],
             ((kib["keldar /t"] - kib["keldar"]) * 1024.0 - name_bytes) / n))
    report.figure("no_op_track", t)
    report.target("nothing to do /s /y /t : /s /y", t["keldar /t"] / t["keldar"], 1.1)
    report.target("nothing to do /t: peak bytes a name beyond the name",
                  ((kib["keldar /t"] - kib["keldar"]) * 1024.0 - name_bytes) / n, 64)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    add_build_arg(ap)
    ap.add_argument("--files", type=int, default=100000)
    ap.add_argument("--runs", type=int, default=5)
    add_cores_arg(ap)
    ap.add_argument("--scale", type=int, help="also measure at this many times --files")
    ap.add_argument("--json", help="also write the figures to this file")
    ap.add_argument("--only", choices=["no_op"], help="only the runs with nothing to do")
    args = ap.parse_args()
    keldar = os.path.abspath(os.path.join(args.build, "keldar"))
    for tool in ("rsync", "cp", "find", "/usr/bin/time", "taskset"):
        if not shutil.which(tool):
            sys.exit("bench_users: %s is missing (bench/run.sh installs it)" % tool)
    pin = pin_to(args.cores)
    six = not args.cores or args.cores > 2

    work = os.path.realpath(tempfile.mkdtemp(prefix="keldar-bench-users-"))
    env = run_env(work)
    report = Report()
    n = args.files
    try:
        print("sync benchmark on a user-shaped tree (median of %d runs, warm cache, %s; under %s)"
              % (args.runs, pin_text(pin),
                 work))
        a, b, paths = pair_of_trees(work, n)
        if args.only == "no_op":
            no_op_lines(keldar, pin, work, env, args.runs, paths, n, report)
            report.print_targets()
            return

        # 1. Compare.
        t = timed_side_by_side({
            "keldar": pin + [keldar, "A", "B", "/i", "/s"],
            "rsync": pin + ["rsync", "-n", "-a", "A/", "B/"],
            "find": pin + ["find", "A", "B", "-printf", "%p %s %T@ %m\\n"],
        }, work, env, args.runs)
        print("compare %s + %s files:  keldar /i /s %.2f s   rsync -n -a %.2f s   find %.2f s"
              "   ratio to rsync %.2f, to find %.2f"
              % (count_text(n), count_text(n), t["keldar"], t["rsync"], t["find"],
                 t["keldar"] / t["rsync"], t["keldar"] / t["find"]))
        report.figure("compare", t)
        report.target("compare /i /s : rsync -n -a", t["keldar"] / t["rsync"], 0.8 if six else 1.0)
        report.target("compare /i /s : find -printf", t["keldar"] / t["find"], 0.7 if six else 1.0)
        compare_n = t["keldar"]

        # 2. Copy into an empty tree.
        dst = os.path.join(work, "DST")

        def empty_dst():
            remove_tree(dst)
            os.makedirs(dst)

        t = timed_side_by_side({
            "rsync": pin + ["rsync", "-a", "A/", "DST/"],
            "cp": pin + ["cp", "-a", "A/.", "DST/"],
            "keldar": pin + [keldar, "A", "DST", "/s", "/y"],
        }, work, env, args.runs, empty_dst)
        print("copy %s new files:  keldar /s /y %.2f s   rsync -a %.2f s   cp -a %.2f s"
              "   ratio to rsync %.2f, to cp %.2f"
              % (count_text(n), t["keldar"], t["rsync"], t["cp"],
                 t["keldar"] / t["rsync"], t["keldar"] / t["cp"]))
        print(check_copy("A", "DST", work))
        report.figure("copy", t)
        report.target("copy /s /y : rsync -a", t["keldar"] / t["rsync"], 0.5 if six else 0.8)
        report.target("copy /s /y : cp -a", t["keldar"] / t["cp"], 0.7 if six else 1.0)
        copy_n = t["keldar"]
        remove_tree(dst)

        # 3. Two-way, 1 % newer on each side: each command gets fresh trees.
        kept = KeptPair(a, b)

        both_ways = os.path.join(work, "rsync-both-ways.sh")
        with open(both_ways, "w") as f:
            f.write("#!/bin/sh\nset -e\nrsync -a -u A/ B/\nrsync -a -u B/ A/\n")
        os.chmod(both_ways, 0o755)
        t = timed_side_by_side({
            "keldar": pin + [keldar, "A", "B", "/s", "/y"],
            "rsync": pin + [both_ways],
        }, work, env, args.runs, kept.reset)
        print("two-way %s + %s files, 1 %% newer on each side:  keldar /s /y %.2f s   "
              "rsync -a -u both ways %.2f s   ratio %.2f"
              % (count_text(n), count_text(n), t["keldar"], t["rsync"], t["keldar"] / t["rsync"]))
        report.figure("two_way", t)
        report.target("two-way /s /y : rsync -a -u both ways", t["keldar"] / t["rsync"],
                      1.0 if six else 1.2)
        kept.reset()
        kept.drop()

        # 3b. Nothing to do, without and with /t.
        no_op_lines(keldar, pin, work, env, args.runs, paths, n, report)

        # 4. Peak memory, N against N/10.
        small_a, small_b, _ = pair_of_trees(work, n // 10, ".small")
        small_k = peak_kib([keldar, os.path.basename(small_a), os.path.basename(small_b), "/i", "/s"],
                           work, env)
        large_k = peak_kib([keldar, "A", "B", "/i", "/s"], work, env)
        print("peak memory /i /s: %s files %d KiB, %s files %d KiB (x%.2f)"
              % (count_text(n // 10), small_k, count_text(n), large_k, large_k / small_k))
        report.figure("peak_kib", {"small": small_k, "large": large_k})
        report.target("peak memory %s : %s files" % (count_text(n), count_text(n // 10)),
                      large_k / small_k, 1.1)
        remove_tree(small_a)
        remove_tree(small_b)

        # 5. Scale.
        if args.scale:
            remove_tree(a)
            remove_tree(b)
            big = n * args.scale
            pair_of_trees(work, big)
            t = timed_side_by_side({"keldar": pin + [keldar, "A", "B", "/i", "/s"]}, work, env,
                                   max(1, args.runs // 2))
            ratio = t["keldar"] / compare_n
            print("compare %s files: %.2f s, %.1fx the time of %s" %
                  (count_text(big), t["keldar"], ratio, count_text(n)))
            report.target("compare x%d files : time x%d" % (args.scale, args.scale),
                          ratio / args.scale, 1.0)
            t = timed_side_by_side({"keldar": pin + [keldar, "A", "DST", "/s", "/y"]}, work, env,
                                   max(1, args.runs // 2), empty_dst, warm=False)
            ratio = t["keldar"] / copy_n
            print("copy %s files: %.2f s, %.1fx the time of %s" %
                  (count_text(big), t["keldar"], ratio, count_text(n)))
            report.target("copy x%d files : time x%d" % (args.scale, args.scale),
                          ratio / args.scale, 1.0)

        report.print_targets()
        if args.json:
            report.write_json(args.json)
    finally:
        remove_tree(work)


if __name__ == "__main__":
    main()
