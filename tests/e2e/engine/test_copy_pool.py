"""Copies on worker threads (KELDAR_COPY_WORKERS): the same output, status
and trees as the serial run, a failing copy in the middle included."""

import os
import unittest

from sync_support import BASE_TIME, SyncCase

WAYS = ("1", "4")


class CopyPoolTest(SyncCase):

    def fill(self):
        """A few directories of files: new ones, older versions on B, empty
        files, names with blanks, files only on B."""
        for d in ("", "one/", "one/deeper/", "two/"):
            for i in range(12):
                self.tree.file("A/%sf%02d.txt" % (d, i), "data %s%d\n" % (d, i) * (i + 1),
                               BASE_TIME + i * 2)
            self.tree.file("A/%sempty.txt" % d, "", BASE_TIME)
            self.tree.file("A/%swith blank.txt" % d, "blank\n", BASE_TIME)
            os.chmod(self.tree.path("A/%sf03.txt" % d), 0o640)
        self.tree.file("B/f05.txt", "old\n", BASE_TIME - 3600)
        self.tree.file("B/one/only-here.txt", "b only\n", BASE_TIME)

    def files(self, side):
        return {k: v for k, v in self.tree.state(side).items() if v[0] != "dir"}

    def run_ways(self, args, prepare, run=None):
        outcomes = {}
        for workers in WAYS:
            self.reset_sides()
            prepare()
            keldar = run or self.keldar
            r = keldar(*args, env={"KELDAR_COPY_WORKERS": workers})
            outcomes[workers] = (r, self.files("A"), self.files("B"))
        return outcomes

    def test_the_same_output_status_and_trees_with_one_and_four_workers(self):
        for args in (("A", "B", "/s", "/y"), ("A", "B", "/s", "/y", "/l"),
                     ("A", "B", "/s", "/b", "/y"), ("A", "B", "/y")):
            with self.subTest(args=" ".join(args)):
                ways = self.run_ways(args, self.fill)
                serial, pooled = ways["1"], ways["4"]
                self.assertEqual(serial[0].code, 0, serial[0])
                self.assertEqual(pooled[0].out, serial[0].out)
                self.assertEqual(pooled[0].err, serial[0].err)
                self.assertEqual(pooled[0].code, serial[0].code)
                self.assertEqual(pooled[1], serial[1])
                self.assertEqual(pooled[2], serial[2])
                if "/s" in args:
                    self.assertIn("one/deeper/f11.txt", pooled[2])

    def test_a_failing_copy_in_the_middle_ends_the_run_as_the_serial_run(self):
        def prepare():
            self.fill()
            # Unreadable for the user the run is made as: its copy fails.
            os.chmod(self.tree.path("A/one/f06.txt"), 0)
            self.share_tree()

        ways = self.run_ways(("A", "B", "/s", "/y"), prepare, self.keldar_unprivileged)
        serial, pooled = ways["1"], ways["4"]
        if os.geteuid() == 0 and serial[0].code == 0:
            self.skipTest("permissions do not hold for the unprivileged user here")
        self.assertNotEqual(serial[0].code, 0, serial[0])
        self.assertIn("Access denied", serial[0].err)
        self.assertEqual(pooled[0].out, serial[0].out)
        self.assertEqual(pooled[0].err, serial[0].err)
        self.assertEqual(pooled[0].code, serial[0].code)
        # Whatever the pool copied is whole: each target is its source.
        source = self.files("A")
        for rel, what in pooled[2].items():
            if rel != "one/only-here.txt":
                self.assertEqual(what[3], source[rel][3], rel)
        self.assertNotIn("one/f06.txt", pooled[2])


if __name__ == "__main__":
    unittest.main()
