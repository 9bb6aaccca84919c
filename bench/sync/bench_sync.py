#!/usr/bin/env python3
"""Synchronisation benchmark: keldar side by side with rsync, cp and find.

Every figure is measured in the same run as its peers, on a warm cache (one
untimed run of each command first), as the median of --runs runs taken in
turn (keldar, peer, peer, keldar, ...), so that a drift of the machine falls
on every command alike.

1. Compare two trees of N files (--files, default 100,000, small files in
   subdirectories, 1% of them changed on one side): `keldar A B /i /s`
   against `rsync -n -a A/ B/` and a `find A B -printf` walk of both trees.
2. Copy the N-file tree into an empty tree: `keldar SRC DST /s /y` against
   `rsync -a` and `cp -a`. Each copy keldar made is checked against its
   source afterwards (contents, sizes, times, modes): a warning if it differs.
3. Copy M new files (--copy-files, default 10,000) into an empty tree:
   `keldar /s /y` against `rsync -a --update` and `cp -a`.
4. Copy E empty files (--empty-files, default 300) into an empty tree,
   against `rsync -a` and `cp -a`.
5. Copy B files of S bytes (--big-files 1000, --big-size 1 MB) into an empty
   tree, against `cp -a` and `rsync -a`.
6. Peak memory (GNU time -v) of `keldar A B /i /s` for M and N files, with
   rsync's for reference.
7. Copy new files into one flat directory (1,000 and 3,000 files), against
   cp -a: shows how the cost grows with the size of the receiving directory.
8. System calls (counted from strace -f, when strace is installed): per
   directory entry of the compare of the M-file trees, and per file of the
   copy of M new files, the most frequent calls by name.

At the end a table puts each measured ratio beside its target (PASS/MISS).
--json FILE also writes every figure to FILE, for comparing two builds.

Usage: bench_sync.py [build-dir] [--files N] [--copy-files M] [--runs R] ...
       bench_sync.py build --quick      (10,000 files, 3 runs: a first look)
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FILES_PER_DIR = 100
BASE_TIME = time.mktime((2024, 3, 5, 10, 20, 30, 0, 0, -1))


def run_env(work):
    """The environment of a benchmarked run: drive C: at `work`, UTC, the
    bundled interpreter and tools (no COMSPEC or KELDAR_PATH of the caller's)."""
    env = dict(os.environ, KELDAR_DRIVES="C=" + work, TZ="UTC")
    for var in ("COMSPEC", "KELDAR_PATH"):
        env.pop(var, None)
    return env


def pin_to(cores):
    """The prefix that runs a program on `cores` processors, from 0 or from
    KELDAR_BENCH_FIRST_CORE (so that two benchmarks on one machine can keep
    out of each other's way); none for all."""
    if not cores:
        return []
    first = int(os.environ.get("KELDAR_BENCH_FIRST_CORE", "0"))
    return ["taskset", "-c", "%d-%d" % (first, first + cores - 1)]


def pin_text(pin):
    """The processors a pin_to prefix runs programs on, for a report's header."""
    return "processors " + pin[-1] if pin else "every processor"


def add_build_arg(ap):
    """The build directory the benchmarks run keldar from (the project's build/ by default)."""
    ap.add_argument("build", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "..",
                                                              "build"))


def add_cores_arg(ap):
    """The --cores option of the benchmarks that run their programs on K processors."""
    ap.add_argument("--cores", type=int,
                    help="run every program on K processors (from 0, or KELDAR_BENCH_FIRST_CORE)")

def small_size(i):
    return 20 + i % 200


def make_tree(root, count, size=small_size, seed_text="x"):
    """`count` files, 100 to a subdirectory and 10 subdirectories to a
    directory, of size(i) bytes each, with distinct whole-second times."""
    for i in range(count):
        d = os.path.join(root, "d%03d" % (i // (FILES_PER_DIR * 10)), "s%03d" % (i // FILES_PER_DIR))
        if i % FILES_PER_DIR == 0:
            os.makedirs(d, exist_ok=True)
        p = os.path.join(d, "f%05d.txt" % i)
        n = size(i)
        with open(p, "wb") as f:
            if n:
                f.write((seed_text.encode() * (n // len(seed_text) + 1))[:n])
        os.utime(p, (BASE_TIME + i, BASE_TIME + i))


def change_some(root, count, every=100):
    """Makes every `every`-th file newer, so that the trees differ."""
    for i in range(0, count, every):
        d = os.path.join(root, "d%03d" % (i // (FILES_PER_DIR * 10)), "s%03d" % (i // FILES_PER_DIR))
        p = os.path.join(d, "f%05d.txt" % i)
        os.utime(p, (BASE_TIME + i + 3600, BASE_TIME + i + 3600))


def remove_tree(path):
    # rm is several times quicker than shutil.rmtree on large trees.
    subprocess.run(["rm", "-rf", path], check=True)


def run_once(cmd, cwd, env):
    start = time.perf_counter()
    proc = subprocess.run(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    took = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit("%s failed (%d): %s" % (" ".join(cmd), proc.returncode, proc.stderr[-500:]))
    return took


def timed_side_by_side(cmds, cwd, env, runs, before=None, warm=True):
    """Median wall time of each command of `cmds` (name -> argv) over `runs`
    rounds, the commands taking turns within a round; `before` resets the
    state before every run. With `warm`, one untimed run of each first."""
    times = {name: [] for name in cmds}
    for round_no in range(runs + (1 if warm else 0)):
        for name, cmd in cmds.items():
            if before:
                before()
            took = run_once(cmd, cwd, env)
            if not warm or round_no > 0:
                times[name].append(took)
    return {name: statistics.median(t) for name, t in times.items()}


def timed(cmd, cwd, env, runs, before=None):
    return timed_side_by_side({"one": cmd}, cwd, env, runs, before, warm=False)["one"]


def peak_kib(cmd, cwd, env):
    proc = subprocess.run(["/usr/bin/time", "-v", *cmd], cwd=cwd, env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", proc.stderr)
    return int(m.group(1)) if m else -1


# Calls newer than strace's table, by the number it shows (x86-64).
UNNAMED_CALLS = {"syscall_0x1d0": "getxattrat"}


def syscall_counts(cmd, cwd, env):
    """Calls by name of one run, counted from a full strace log (strace -c
    leaves out calls its table does not know, such as getxattrat)."""
    with tempfile.NamedTemporaryFile("r", suffix=".strace") as out:
        subprocess.run(["strace", "-f", "-o", out.name, *cmd], cwd=cwd, env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        counts = {}
        call = re.compile(r"^\d+\s+([a-z_0-9]+)\(")
        for line in out:
            m = call.match(line)
            if m:
                name = UNNAMED_CALLS.get(m.group(1), m.group(1))
                counts[name] = counts.get(name, 0) + 1
        return counts


def per_unit(counts, units):
    total = sum(counts.values()) / units
    top = sorted(counts.items(), key=lambda kv: -kv[1])[:6]
    return "%.1f in all (%s)" % (total, ", ".join("%s %.2f" % (k, v / units) for k, v in top))


def check_copy(src, dst, cwd):
    """The line to show: a warning unless `dst` holds every file of `src` with its contents, size,
    time and mode (directory times are not kept by a copy and not checked)."""
    proc = subprocess.run(["rsync", "-n", "-a", "-i", "-c", "--delete", src + "/", dst + "/"],
                          cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    wrong = [line for line in proc.stdout.splitlines()
             if not re.match(r"^\.d\.\.t\.* ", line)]
    if proc.returncode != 0 or wrong:
        return ("  WARNING: keldar's copy of %s differs from it (%d entries): %s"
                % (src, len(wrong), "; ".join(wrong[:5])))
    return "  keldar's copy checked: the contents, sizes, times and modes of %s" % src


def count_text(n):
    return "{:,}".format(n)


class Report:
    """The figures of the run, and the ratios set against their targets."""

    def __init__(self):
        self.figures = {}
        self.targets = []  # (what, ratio, limit)

    def figure(self, key, value):
        self.figures[key] = value

    def target(self, what, ratio, limit):
        self.targets.append((what, ratio, limit))

    def print_targets(self):
        print("targets (ratio measured in this run, limit):")
        width = max(len(t[0]) for t in self.targets)
        missed = 0
        for what, ratio, limit in self.targets:
            ok = ratio <= limit
            missed += not ok
            print("  %-*s  %5.2fx  <= %.1fx  %s" % (width, what, ratio, limit,
                                                    "PASS" if ok else "MISS"))
        print("  %d of %d targets met" % (len(self.targets) - missed, len(self.targets)))

    def write_json(self, path):
        data = {"figures": self.figures,
                "targets": [{"what": w, "ratio": r, "limit": l, "met": r <= l}
                            for w, r, l in self.targets]}
        with open(path, "w") as f:
            json.dump(data, f, indent=1)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    add_build_arg(ap)
    ap.add_argument("--files", type=int, default=100000,
                    help="files of each large tree (compare, copy, peak memory)")
    ap.add_argument("--copy-files", type=int, default=10000,
                    help="files of the small trees (copy, peak memory, system calls)")
    ap.add_argument("--empty-files", type=int, default=300)
    ap.add_argument("--big-files", type=int, default=1000)
    ap.add_argument("--big-size", type=int, default=1000000, help="bytes of each big file")
    ap.add_argument("--runs", type=int, default=5, help="runs of each timed command (median)")
    ap.add_argument("--quick", action="store_true",
                    help="10,000 and 2,000 files, 100 big files, 3 runs (each still settable)")
    ap.add_argument("--copy-workers", type=int,
                    help="copy workers for keldar (KELDAR_COPY_WORKERS; default: the program's)")
    ap.add_argument("--json", help="also write the figures to this file")
    if "--quick" in sys.argv[1:]:
        ap.set_defaults(files=10000, copy_files=2000, big_files=100, runs=3)
    args = ap.parse_args()
    keldar = os.path.abspath(os.path.join(args.build, "keldar"))
    for tool in ("rsync", "cp", "find", "/usr/bin/time"):
        if not shutil.which(tool):
            sys.exit("bench_sync: %s is missing (bench/run.sh installs it)" % tool)

    work = os.path.realpath(tempfile.mkdtemp(prefix="keldar-bench-sync-"))
    env = run_env(work)
    if args.copy_workers is not None:
        env["KELDAR_COPY_WORKERS"] = str(args.copy_workers)
    report = Report()
    n, m = args.files, args.copy_files
    try:
        print("sync benchmark (median of %d runs, warm cache; copy workers %s; trees under %s)"
              % (args.runs, env.get("KELDAR_COPY_WORKERS", "as the program's default"), work))
        # 1. Compare two large trees.
        a, b = os.path.join(work, "A"), os.path.join(work, "B")
        make_tree(a, n)
        subprocess.run(["cp", "-a", a, b], check=True)
        change_some(b, n)
        t = timed_side_by_side({
            "keldar": [keldar, "A", "B", "/i", "/s"],
            "rsync": ["rsync", "-n", "-a", "A/", "B/"],
            "find": ["find", "A", "B", "-printf", "%p %s %T@ %m\\n"],
        }, work, env, args.runs)
        print("compare %s + %s files:  keldar /i /s %.2f s   rsync -n -a %.2f s   find walk %.2f s"
              "   ratio to rsync %.2f, to find %.2f"
              % (count_text(n), count_text(n), t["keldar"], t["rsync"], t["find"],
                 t["keldar"] / t["rsync"], t["keldar"] / t["find"]))
        report.figure("compare", t)
        report.target("compare %s /i /s : rsync -n -a" % count_text(n), t["keldar"] / t["rsync"], 1.0)
        report.target("compare %s /i /s : find walk" % count_text(n), t["keldar"] / t["find"], 1.5)

        # 2. and 3. Copy new files into an empty tree.
        dst = os.path.join(work, "DST")

        def empty_dst():
            remove_tree(dst)
            os.makedirs(dst)

        def copy_side_by_side(src, rsync_opts=("-a",)):
            # keldar's run comes last in each round, so that its copy is
            # there to be checked afterwards.
            name = os.path.basename(src)
            t = timed_side_by_side({
                "rsync": ["rsync", *rsync_opts, name + "/", "DST/"],
                "cp": ["cp", "-a", name + "/.", "DST/"],
                "keldar": [keldar, name, "DST", "/s", "/y"],
            }, work, env, args.runs, empty_dst)
            return t, check_copy(name, "DST", work)

        def show_copy(count, rsync_name, t, checked):
            print("copy %s new files:  keldar /s /y %.2f s   %s %.2f s   cp -a %.2f s"
                  "   ratio to rsync %.2f, to cp %.2f"
                  % (count_text(count), t["keldar"], rsync_name, t["rsync"], t["cp"],
                     t["keldar"] / t["rsync"], t["keldar"] / t["cp"]))
            print(checked)

        t, checked = copy_side_by_side(a)
        show_copy(n, "rsync -a", t, checked)
        report.figure("copy", t)
        report.target("copy %s /s /y : rsync -a" % count_text(n), t["keldar"] / t["rsync"], 0.8)
        report.target("copy %s /s /y : cp -a" % count_text(n), t["keldar"] / t["cp"], 1.0)

        src = os.path.join(work, "SRC")
        make_tree(src, m)
        t, checked = copy_side_by_side(src, ("-a", "--update"))
        show_copy(m, "rsync -a --update", t, checked)
        report.figure("copy_small", t)

        # 4. Empty files.
        empty = os.path.join(work, "EMPTY")
        make_tree(empty, args.empty_files, size=lambda i: 0)
        t, checked = copy_side_by_side(empty)
        print("copy %s empty files:  keldar /s /y %.3f s   rsync -a %.3f s   cp -a %.3f s"
              "   ratio to rsync %.2f, to cp %.2f"
              % (count_text(args.empty_files), t["keldar"], t["rsync"], t["cp"],
                 t["keldar"] / t["rsync"], t["keldar"] / t["cp"]))
        report.figure("copy_empty", t)
        print(checked)
        report.target("copy %s empty files : rsync -a" % count_text(args.empty_files),
                      t["keldar"] / t["rsync"], 2.0)
        remove_tree(empty)

        # 5. Big files.
        big = os.path.join(work, "BIG")
        make_tree(big, args.big_files, size=lambda i: args.big_size, seed_text="0123456789abcdef")
        t, checked = copy_side_by_side(big)
        print("copy %s files of %s bytes:  keldar /s /y %.2f s   cp -a %.2f s   rsync -a %.2f s"
              "   ratio to cp %.2f, to rsync %.2f"
              % (count_text(args.big_files), count_text(args.big_size), t["keldar"], t["cp"],
                 t["rsync"], t["keldar"] / t["cp"], t["keldar"] / t["rsync"]))
        report.figure("copy_big", t)
        print(checked)
        report.target("copy %s files of %s bytes : cp -a"
                      % (count_text(args.big_files), count_text(args.big_size)),
                      t["keldar"] / t["cp"], 1.0)
        remove_tree(big)

        # 6. Peak memory of the compare, small and large.
        remove_tree(dst)
        subprocess.run(["cp", "-a", src, dst], check=True)
        change_some(dst, m)
        small_k = peak_kib([keldar, "SRC", "DST", "/i", "/s"], work, env)
        large_k = peak_kib([keldar, "A", "B", "/i", "/s"], work, env)
        small_r = peak_kib(["rsync", "-n", "-a", "SRC/", "DST/"], work, env)
        large_r = peak_kib(["rsync", "-n", "-a", "A/", "B/"], work, env)
        print("peak memory /i /s: keldar %s files %d KiB, %s files %d KiB (x%.2f)   "
              "rsync -n -a %d KiB, %d KiB (x%.2f)"
              % (count_text(m), small_k, count_text(n), large_k, large_k / small_k, small_r,
                 large_r, large_r / small_r))
        report.figure("peak_kib", {"keldar_small": small_k, "keldar_large": large_k,
                                   "rsync_small": small_r, "rsync_large": large_r})
        report.target("peak memory %s : %s files" % (count_text(n), count_text(m)),
                      large_k / small_k, 1.1)
        report.target("peak memory %s : rsync -n -a" % count_text(n), large_k / large_r, 1.5)

        # 7. One flat directory receiving every file.
        flat = []
        for count in (1000, 3000):
            fsrc, fdst = os.path.join(work, "FLAT%d" % count), os.path.join(work, "FDST")
            os.makedirs(fsrc)
            for i in range(count):
                with open(os.path.join(fsrc, "f%05d.txt" % i), "w") as f:
                    f.write("x" * 50)

            def empty_flat():
                remove_tree(fdst)
                os.makedirs(fdst)

            t_keldar = timed([keldar, os.path.basename(fsrc), "FDST", "/y"], work, env, 1, empty_flat)
            t_cp = timed(["cp", "-a", fsrc + "/.", "FDST/"], work, env, 1, empty_flat)
            flat.append(t_keldar)
            print("copy %d new files into one directory: keldar /y %.2f s   cp -a %.2f s   ratio %.0f"
                  % (count, t_keldar, t_cp, t_keldar / t_cp))
        print("flat directory: 3x the files took %.1fx the time" % (flat[1] / flat[0]))
        report.figure("flat", flat)

        # 8. System calls per entry and per copied file.
        if shutil.which("strace"):
            counts = syscall_counts([keldar, "SRC", "DST", "/i", "/s"], work, env)
            print("system calls per entry, compare /i /s of %d + %d files: %s"
                  % (m, m, per_unit(counts, 2 * m)))
            report.figure("calls_per_entry", sum(counts.values()) / (2 * m))
            empty_dst()
            counts = syscall_counts([keldar, "SRC", "DST", "/s", "/y"], work, env)
            print("system calls per file, copy /s /y of %d new files (with the checking pass): %s"
                  % (m, per_unit(counts, m)))
            report.figure("calls_per_copy", sum(counts.values()) / m)
        else:
            print("system calls: strace is not installed, not counted")

        report.print_targets()
        if args.json:
            report.write_json(args.json)
    finally:
        remove_tree(work)


if __name__ == "__main__":
    main()
