"""A disk that fills during a run: copies made on worker threads end the run
as the one-worker run ends it: the same output, status and files on the disk.
Copies take their places in the listing's order, none after the one that
failed, and a copy that failed for space is tried again alone before the
failure counts."""

import os
import shutil
import subprocess
import unittest

from safety_support import KeldarCase, digest
from keldar_e2e import stamp

REPETITIONS = 5
# Each 700 kB file fits alone on the 1 MiB disk, not two of them.
LARGE = 700 * 1000


class DiskFullTest(KeldarCase):

    def setUp(self):
        super().setUp()
        self.disk = self.tree.dir("B")
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", self.disk],
                                 capture_output=True, timeout=30)
        if mounted.returncode != 0:
            self.skipTest("cannot mount a small tmpfs here: %s" %
                          mounted.stderr.decode(errors="replace").strip())
        self.addCleanup(subprocess.run, ["umount", self.disk], capture_output=True, timeout=30)

    def empty_disk(self):
        for name in os.listdir(self.disk):
            path = os.path.join(self.disk, name)
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            else:
                os.remove(path)

    def outcome(self, workers, *args):
        self.empty_disk()
        run = self.keldar("A", "B", *args, env={"KELDAR_COPY_WORKERS": workers})
        # A directory by its kind alone: its time is when the run made it.
        files = {rel: what[:3] + (digest(what[3]),) if what[0] == "file" else what[:1]
                 for rel, what in self.tree.state("B").items()}
        return run.code, run.out, run.err, files

    def check_like_the_one_worker_run(self, args, expected_files):
        serial = self.outcome("1", *args)
        self.assertEqual(serial[0], 1, serial)
        self.assertIn("Insufficient disk space", serial[2])
        self.assertEqual(sorted(serial[3]), expected_files)
        for workers in (None, "3", "8"):
            for repetition in range(REPETITIONS):
                with self.subTest(args=args, workers=workers, repetition=repetition):
                    pooled = self.outcome(workers, *args)
                    self.assertEqual(pooled, serial)

    def test_the_copy_that_fits_is_made_and_the_run_stops_at_the_next(self):
        self.tree.file("A/a1.dat", b"1" * LARGE, stamp(1))
        self.tree.file("A/a2.dat", b"2" * LARGE, stamp(2))
        self.tree.file("A/z.txt", "small\n", stamp(3))
        self.check_like_the_one_worker_run(("/y",), ["a1.dat"])

    def test_small_copies_before_and_after_the_one_that_does_not_fit(self):
        for i in range(6):
            self.tree.file("A/a%d.txt" % i, "small %d\n" % i, stamp(i))
        self.tree.file("A/b1.dat", b"1" * LARGE, stamp(1))
        self.tree.file("A/b2.dat", b"2" * LARGE, stamp(2))
        for i in range(6):
            self.tree.file("A/c%d.txt" % i, "after %d\n" % i, stamp(i))
        expected = ["a%d.txt" % i for i in range(6)] + ["b1.dat"]
        self.check_like_the_one_worker_run(("/y",), expected)
        self.check_like_the_one_worker_run(("/y", "/l"), expected)

    def test_no_directory_is_left_made_past_the_copy_that_does_not_fit(self):
        self.tree.file("A/a1.dat", b"1" * LARGE, stamp(1))
        self.tree.file("A/a2.dat", b"2" * LARGE, stamp(2))
        for d in ("sub", "sub/deeper", "sub/deeper/down", "zz"):
            for i in range(4):
                self.tree.file("A/%s/f%d.txt" % (d, i), "in %s %d\n" % (d, i), stamp(i))
        self.check_like_the_one_worker_run(("/s", "/y"), ["a1.dat"])


if __name__ == "__main__":
    unittest.main()
