#!/usr/bin/env python3
"""Synchronisation benchmark: keldar side by side with rsync and cp.

1. Compare two trees of N files (default 100,000, small files in
   subdirectories, 1% of them changed on one side): `keldar A B /i /s` against
   `rsync -n -a A/ B/`.
2. Copy a tree of M new files (default 10,000) into an empty tree:
   `keldar SRC DST /s /y` against `rsync -a --update` and `cp -a`.
3. Peak memory (GNU time -v) of `keldar A B /i /s` for M and N files, with
   rsync's for reference.
4. Copy new files into one flat directory (1,000 and 3,000 files), against
   cp -a: shows how the cost grows with the size of the receiving directory.
5. System calls (counted from strace -f, when strace is installed): per directory entry
   of the compare of the M-file trees, and per file of the copy of M new files,
   the most frequent calls by name.

Usage: bench_sync.py [build-dir] [--files N] [--copy-files M] [--runs R]
"""

import argparse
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


def make_tree(root, count, seed_text="x"):
    for i in range(count):
        d = os.path.join(root, "d%03d" % (i // (FILES_PER_DIR * 10)), "s%03d" % (i // FILES_PER_DIR))
        if i % FILES_PER_DIR == 0:
            os.makedirs(d, exist_ok=True)
        p = os.path.join(d, "f%05d.txt" % i)
        with open(p, "w") as f:
            f.write(seed_text * (20 + i % 200))
        os.utime(p, (BASE_TIME + i, BASE_TIME + i))


def change_some(root, count, every=100):
    """Makes every `every`-th file newer, so that the trees differ."""
    for i in range(0, count, every):
        d = os.path.join(root, "d%03d" % (i // (FILES_PER_DIR * 10)), "s%03d" % (i // FILES_PER_DIR))
        p = os.path.join(d, "f%05d.txt" % i)
        os.utime(p, (BASE_TIME + i + 3600, BASE_TIME + i + 3600))


def timed(cmd, cwd, env, runs, before=None):
    """Median wall time of `runs` runs; `before` resets the state before each."""
    times = []
    for _ in range(runs):
        if before:
            before()
        start = time.perf_counter()
        proc = subprocess.run(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append(time.perf_counter() - start)
        if proc.returncode != 0:
            sys.exit("%s failed (%d): %s" % (" ".join(cmd), proc.returncode, proc.stderr[-500:]))
    return statistics.median(times)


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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "..",
                                                              "build"))
    ap.add_argument("--files", type=int, default=100000)
    ap.add_argument("--copy-files", type=int, default=10000)
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    keldar = os.path.abspath(os.path.join(args.build, "keldar"))
    for tool in ("rsync", "cp", "/usr/bin/time"):
        if not shutil.which(tool):
            sys.exit("bench_sync: %s is missing (bench/run.sh installs it)" % tool)

    work = os.path.realpath(tempfile.mkdtemp(prefix="keldar-bench-sync-"))
    env = dict(os.environ, KELDAR_DRIVES="C=" + work, TZ="UTC")
    for var in ("COMSPEC", "KELDAR_PATH"):
        env.pop(var, None)
    try:
        print("sync benchmark (median of %d runs; trees under %s)" % (args.runs, work))
        # 1. Compare two large trees.
        a, b = os.path.join(work, "A"), os.path.join(work, "B")
        make_tree(a, args.files)
        subprocess.run(["cp", "-a", a, b], check=True)
        change_some(b, args.files)
        t_keldar = timed([keldar, "A", "B", "/i", "/s"], work, env, args.runs)
        t_rsync = timed(["rsync", "-n", "-a", "A/", "B/"], work, env, args.runs)
        print("compare %d files:  keldar /i /s %.2f s   rsync -n -a %.2f s   ratio %.1f"
              % (args.files, t_keldar, t_rsync, t_keldar / t_rsync))

        # 2. Copy new files into an empty tree.
        src, dst = os.path.join(work, "SRC"), os.path.join(work, "DST")
        make_tree(src, args.copy_files)

        def empty_dst():
            shutil.rmtree(dst, ignore_errors=True)
            os.makedirs(dst)

        t_keldar = timed([keldar, "SRC", "DST", "/s", "/y"], work, env, args.runs, empty_dst)
        t_rsync = timed(["rsync", "-a", "--update", "SRC/", "DST/"], work, env, args.runs,
                        empty_dst)
        t_cp = timed(["cp", "-a", "SRC/.", "DST/"], work, env, args.runs, empty_dst)
        print("copy %d new files: keldar /s /y %.2f s   rsync -a --update %.2f s   cp -a %.2f s"
              "   ratio to rsync %.1f, to cp %.1f"
              % (args.copy_files, t_keldar, t_rsync, t_cp, t_keldar / t_rsync, t_keldar / t_cp))

        # 3. Peak memory of the compare, small and large.
        shutil.rmtree(dst)
        subprocess.run(["cp", "-a", src, dst], check=True)
        change_some(dst, args.copy_files)
        small_k = peak_kib([keldar, "SRC", "DST", "/i", "/s"], work, env)
        large_k = peak_kib([keldar, "A", "B", "/i", "/s"], work, env)
        small_r = peak_kib(["rsync", "-n", "-a", "SRC/", "DST/"], work, env)
        large_r = peak_kib(["rsync", "-n", "-a", "A/", "B/"], work, env)
        print("peak memory /i /s: keldar %d files %d KiB, %d files %d KiB (x%.2f)   "
              "rsync -n -a %d KiB, %d KiB (x%.2f)"
              % (args.copy_files, small_k, args.files, large_k, large_k / small_k, small_r,
                 large_r, large_r / small_r))

        # 4. One flat directory receiving every file.
        flat = []
        for count in (1000, 3000):
            fsrc, fdst = os.path.join(work, "FLAT%d" % count), os.path.join(work, "FDST")
            os.makedirs(fsrc)
            for i in range(count):
                with open(os.path.join(fsrc, "f%05d.txt" % i), "w") as f:
                    f.write("x" * 50)

            def empty_flat():
                shutil.rmtree(fdst, ignore_errors=True)
                os.makedirs(fdst)

            t_keldar = timed([keldar, os.path.basename(fsrc), "FDST", "/y"], work, env, 1, empty_flat)
            t_cp = timed(["cp", "-a", fsrc + "/.", "FDST/"], work, env, 1, empty_flat)
            flat.append(t_keldar)
            print("copy %d new files into one directory: keldar /y %.2f s   cp -a %.2f s   ratio %.0f"
                  % (count, t_keldar, t_cp, t_keldar / t_cp))
        print("flat directory: 3x the files took %.1fx the time" % (flat[1] / flat[0]))

        # 5. System calls per entry and per copied file.
        if shutil.which("strace"):
            counts = syscall_counts([keldar, "SRC", "DST", "/i", "/s"], work, env)
            print("system calls per entry, compare /i /s of %d + %d files: %s"
                  % (args.copy_files, args.copy_files, per_unit(counts, 2 * args.copy_files)))
            empty_dst()
            counts = syscall_counts([keldar, "SRC", "DST", "/s", "/y"], work, env)
            print("system calls per file, copy /s /y of %d new files (with the checking pass): %s"
                  % (args.copy_files, per_unit(counts, args.copy_files)))
        else:
            print("system calls: strace is not installed, not counted")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
