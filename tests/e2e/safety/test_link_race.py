"""A directory of the target tree swapped for a link to a directory outside
both trees, again and again while runs copy thousands of files into it:
nothing is written outside, in either command way."""

import ctypes
import os
import subprocess
import threading
import time
import unittest

from safety_support import KELDAR, NEW_NS, KeldarCase, write

AT_FDCWD = -100
RENAME_EXCHANGE = 2
LIBC = ctypes.CDLL(None, use_errno=True)


def exchange(a, b):
    """Swaps two names at once, so that the directory is never missing."""
    if LIBC.renameat2(AT_FDCWD, a.encode(), AT_FDCWD, b.encode(), RENAME_EXCHANGE) != 0:
        err = ctypes.get_errno()
        raise OSError(err, os.strerror(err))


class Swapper(threading.Thread):
    """Puts the link in the directory's place for a moment, over and over."""

    def __init__(self, sub, link, interval):
        super().__init__(daemon=True)
        self.sub, self.link, self.interval = sub, link, interval
        self.stop = threading.Event()
        self.swaps = 0

    def run(self):
        while not self.stop.wait(self.interval):
            exchange(self.sub, self.link)
            time.sleep(0.002)
            exchange(self.sub, self.link)
            self.swaps += 1


class LinkRaceTest(KeldarCase):

    def race(self, files, env, interval, budget=40):
        for side in ("A", "B", "outside"):
            subprocess.run(["rm", "-rf", self.tree.path(side)], check=True)
        for n in range(files):
            write(self.tree.path("A/sub/f%04d.txt" % n), b"new %d\n" % n, NEW_NS)
        sub = self.tree.dir("B/sub")
        outside = self.tree.dir("outside")
        link = self.tree.path("B/sub.link")
        os.symlink(outside, link)
        e = dict(self.env)
        e.update(env)
        swapper = Swapper(sub, link, interval)
        swapper.start()
        # A run that meets the link where it expected its directory may stop:
        # runs follow one another until every file is copied or time is up.
        runs = 0
        deadline = time.monotonic() + budget
        try:
            while time.monotonic() < deadline:
                subprocess.run([KELDAR, "A", "B", "/s", "/y"], cwd=self.root, env=e,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=300)
                runs += 1
                self.assertEqual(os.listdir(outside), [], "written outside the trees")
                if os.path.isdir(sub) and not os.path.islink(sub) and len(os.listdir(sub)) == files:
                    break
        finally:
            swapper.stop.set()
            swapper.join()
        self.assertEqual(os.listdir(outside), [], "written outside the trees")
        self.assertTrue(os.path.isdir(sub) and not os.path.islink(sub))
        copied = len(os.listdir(sub))
        # The race was run: the link stood in the directory's place again and
        # again while copies went on, and copies landed where they belong.
        self.assertGreater(swapper.swaps, 5)
        self.assertGreater(copied, min(files // 2, 100), "%d runs" % runs)

    def test_nothing_is_written_outside(self):
        # A process per command is slower: fewer files, rarer swaps.
        for env, files, interval in (({"KELDAR_INPROCESS": "1"}, 4000, 0.01),
                                     ({"KELDAR_INPROCESS": "0"}, 500, 0.05)):
            with self.subTest(env=env):
                self.race(files, env, interval)


if __name__ == "__main__":
    unittest.main()
