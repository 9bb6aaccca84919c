"""The record of the last run alone: open, a lookup and a report per name and
commit, unchanged and changed, at 10,000 and 100,000 names; peak memory of
each step beside the bare process; reading and copying the record's file with
cat and cp beside them. The lookups and the reports each include making the
names (the last column), which a run gets from its directory search."""

import os
import shutil
import subprocess
import sys
import tempfile
import time


TIME = "/usr/bin/time"


def run(command, env=None):
    """Runs a command; its output, wall milliseconds and peak resident KiB
    (from /usr/bin/time, which measures the command alone, when there is one)."""
    timed = [TIME, "-f", "%M", "-o", "/dev/stderr"] if os.access(TIME, os.X_OK) else []
    start = time.monotonic()
    done = subprocess.run(timed + command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    wall = (time.monotonic() - start) * 1000.0
    if done.returncode != 0:
        sys.exit("%s: exit status %d: %s" % (" ".join(command), done.returncode, done.stderr.decode()))
    lines = done.stderr.decode().split()
    kib = int(lines[-1]) if timed and lines else -1
    return done.stdout.decode(), wall, kib


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
    program = os.path.join(build, "bench", "bench_track")
    work = tempfile.mkdtemp(prefix="keldar-bench-track-")
    try:
        os.makedirs(os.path.join(work, "one"))
        os.makedirs(os.path.join(work, "two"))
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"))
        state = os.path.join(work, "state", "keldar")
        bare_kib = int(run([program, work, "0", "none"], env)[0].split()[4])
        print("%-28s %9s %8s %8s %8s %8s %9s %9s %8s" % (
            "step", "names", "open ms", "look ms", "rep ms", "commit", "total ms", "peak KiB",
            "naming"))
        peaks = {}
        for names in (10000, 100000):
            shutil.rmtree(os.path.join(work, "state"), ignore_errors=True)
            for step in ("first", "unchanged", "changed", "load"):
                out, wall, kib = run([program, work, str(names), step], env)
                figures = [float(x) for x in out.split()[:4]]
                kib = int(out.split()[4])
                naming = float(out.split()[5])
                print("%-28s %9d %8.1f %8.1f %8.1f %8.1f %9.1f %9d %8.1f" % (
                    step, names, *figures, sum(figures), kib, naming))
                peaks[(names, step)] = kib
            record = [os.path.join(state, f) for f in os.listdir(state) if f.endswith(".record")][0]
            size = os.path.getsize(record)
            with open(record, "rb") as f:  # "names COUNT BYTES" follows the five key lines
                name_bytes = int(f.read(65536).split(b"\n")[5].split()[2]) / names
            _, cat_ms, cat_kib = run(["cat", record], env)
            _, cp_ms, cp_kib = run(["cp", record, os.path.join(work, "copy")], env)
            print("%-28s %9d %8s %8s %8s %8s %9.1f %9d" % (
                "baseline: cat the record", names, "", "", "", "", cat_ms, cat_kib))
            print("%-28s %9d %8s %8s %8s %8s %9.1f %9d" % (
                "baseline: cp the record", names, "", "", "", "", cp_ms, cp_kib))
            print("%-28s %9d %d bytes, %.1f a name" % ("record file", names, size, size / names))
        print("%-28s %9s %9d KiB" % ("bare process", "", bare_kib))
        print("%-28s %9s %.1f bytes" % ("average name", "", name_bytes))
        for step in ("load", "unchanged", "changed", "first"):
            grow = (peaks[(100000, step)] - peaks[(10000, step)]) * 1024.0 / 90000
            print("peak growth per name, %-10s %6.1f bytes (names average %.1f bytes)" % (
                step, grow, name_bytes))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
