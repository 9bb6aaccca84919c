"""A run of `keldar A B /s /y` killed with SIGKILL at random moments never
leaves a target damaged: each is absent, old and whole, or new and whole with
its time; and no temporary file survives the next run. Both with unnamed
temporary files and with them switched off (KELDAR_NO_TMPFILE=1), in both
command ways, and with the copies made one at a time and on worker threads."""

import os
import random
import signal
import subprocess
import time
import unittest

from safety_support import (KELDAR, NEW_NS, OLD_NS, KeldarCase, digest, temporaries, write)

FILES = 200
KILLS = 25  # per way of running, so 50 per temporary-file setting


def sizes(rng):
    """200 sizes from 0 B to 8 MB: mostly small, a few large."""
    out = [0, 1, 8 << 20, 4 << 20, 2 << 20, 1 << 20]
    while len(out) < FILES:
        out.append(rng.choice([rng.randrange(0, 4096), rng.randrange(4096, 65536)]))
    return out


class CrashTest(KeldarCase):

    def setUp(self):
        super().setUp()
        rng = random.Random(20261218)
        self.new = {}  # relative name -> digest of the new version
        self.old = {}  # relative name -> digest of the old version (absent: none)
        for i, size in enumerate(sizes(rng)):
            rel = "d%d/f%03d.dat" % (i % 7, i)
            data = rng.randbytes(size)
            write(self.tree.path("A/" + rel), data, NEW_NS)
            self.new[rel] = digest(data)
            if i % 5 != 0:
                old = rng.randbytes(rng.randrange(0, 5000))
                self.old[rel] = (old, digest(old))
        self.reset_b()

    def reset_b(self):
        for dirpath, dirnames, filenames in os.walk(self.tree.path("B"), topdown=False):
            for n in filenames:
                os.unlink(os.path.join(dirpath, n))
        for rel, (data, _) in self.old.items():
            write(self.tree.path("B/" + rel), data, OLD_NS)

    def start(self, env):
        e = dict(self.env)
        e.update(env)
        return subprocess.Popen([KELDAR, "A", "B", "/s", "/y"], cwd=self.root, env=e,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)

    def check_targets(self, context):
        for rel, new in self.new.items():
            path = self.tree.path("B/" + rel)
            if not os.path.lexists(path):
                self.assertNotIn(rel, self.old, "%s: %s vanished" % (context, rel))
                continue
            with open(path, "rb") as f:
                got = digest(f.read())
            mtime = os.stat(path).st_mtime_ns
            if got == new:
                self.assertEqual(mtime, NEW_NS, "%s: %s new without its time" % (context, rel))
            else:
                self.assertIn(rel, self.old, "%s: %s is neither version" % (context, rel))
                self.assertEqual(got, self.old[rel][1], "%s: %s is damaged" % (context, rel))
                self.assertEqual(mtime, OLD_NS, "%s: %s old with another time" % (context, rel))

    def is_new(self, rel):
        path = self.tree.path("B/" + rel)
        return os.path.exists(path) and os.stat(path).st_mtime_ns == NEW_NS

    def crash_runs(self, env):
        self.cut_short = 0  # trials killed part way through the copies
        self.left_behind = 0  # trials after which a temporary file was left
        rng = random.Random(42)
        # How long a whole run takes, to spread the kills over it.
        began = time.monotonic()
        proc = self.start(env)
        self.assertEqual(proc.wait(timeout=120), 0)
        # The window the kills fall in follows the machine's load: wider when
        # a kill came before the first copy, narrower when the run was done.
        window = max(time.monotonic() - began, 0.05)
        self.check_targets("whole run")
        for trial in range(KILLS):
            if trial % 3 == 0:
                self.reset_b()
            proc = self.start(env)
            time.sleep(rng.uniform(0, window))
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            proc.wait(timeout=60)
            self.check_targets("trial %d" % trial)
            done = sum(1 for rel, new in self.new.items() if self.is_new(rel))
            if 0 < done < len(self.new):
                self.cut_short += 1
            elif done == 0 and trial % 3 == 0:
                window *= 1.5
            elif done == len(self.new):
                window *= 0.7
            if temporaries(self.root):
                self.left_behind += 1
        # The next run finishes the work and leaves no temporary file behind.
        proc = self.start(env)
        self.assertEqual(proc.wait(timeout=120), 0)
        self.check_targets("final run")
        for rel, new in self.new.items():
            with open(self.tree.path("B/" + rel), "rb") as f:
                self.assertEqual(digest(f.read()), new, rel)
        self.assertEqual(temporaries(self.root), [])
        print("%s: %d of %d kills part way, %d left a temporary file" %
              (env, self.cut_short, KILLS, self.left_behind))
        self.assertGreater(self.cut_short, 0, "no kill landed during the copies")

    def test_killed_runs_damage_nothing(self):
        for tmpfile in ("1", "0"):
            for way in ("1", "0"):
                env = {"KELDAR_INPROCESS": way, "KELDAR_COPY_WORKERS": "1"}
                if tmpfile == "0":
                    env["KELDAR_NO_TMPFILE"] = "1"
                with self.subTest(unnamed_temporaries=tmpfile, inprocess=way):
                    self.crash_runs(env)

    def test_killed_pooled_runs_damage_nothing(self):
        # Copies on worker threads: several are part way when the kill lands.
        for workers in ("3", "8"):
            with self.subTest(workers=workers):
                self.crash_runs({"KELDAR_INPROCESS": "1", "KELDAR_COPY_WORKERS": workers})


if __name__ == "__main__":
    unittest.main()
