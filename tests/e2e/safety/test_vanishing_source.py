"""A source removed by another process between the check of its pair and its
copy, in the automatic mode, and a file removed, rewritten or replaced just
before its erase, automatic or asked: warned about as changed during the run,
left alone and counted as a difference, and the run goes on; with the copies
made here or on worker threads, inside the program or by the interpreter."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "engine"))

from sync_support import STILL_DIFFERENT, SyncCase, stamp  # noqa: E402

NOW_THE_SAME = "\nChecking result ...\nFile(s) specified are now the same\n"

BUILD = os.environ.get("KELDAR_BUILD", "")
SHIM = os.path.join(BUILD, "tests", "libvanishing_source.so")

# (name, the copy ways: interpreter inside the program, copy workers)
WAYS = (("in the program, one worker", {"KELDAR_INPROCESS": "1", "KELDAR_COPY_WORKERS": "1"}),
        ("in the program, three workers", {"KELDAR_INPROCESS": "1", "KELDAR_COPY_WORKERS": "3"}),
        ("by the interpreter", {"KELDAR_INPROCESS": "0", "KELDAR_COPY_WORKERS": "1"}))

WARNING = "\nWarning: C:\\A\\f.txt changed during the run\n"
ERASE_WARNING = "\nWarning: C:\\B\\f.txt changed during the run\n"
# What the preloaded library writes over a file just before its erase.
OTHER_VERSION = b"changed by another process"


class VanishingSourceTest(SyncCase):

    def test_the_run_warns_and_goes_on(self):
        self.assertTrue(os.path.exists(SHIM), SHIM)
        same, different = NOW_THE_SAME, STILL_DIFFERENT
        cases = [
            # (name, files before, arguments, A/f.txt and B/f.txt after, verdict)
            ("a new file", {"A/f.txt": ("new", 5)}, ("/y",), (None, None), same),
            ("an empty new file", {"A/f.txt": ("", 5)}, ("/y",), (None, None), same),
            # Side 2's file, alone now, is copied to side 1 in its turn.
            ("newer over older", {"A/f.txt": ("new", 5), "B/f.txt": ("old", 0)}, ("/y",),
             (b"old", b"old"), same),
            ("newer over older, one way", {"A/f.txt": ("new", 5), "B/f.txt": ("old", 0)},
             ("/f", "/y"), (None, b"old"), different),
            ("old over new", {"A/f.txt": ("old", 0), "B/f.txt": ("new", 5)}, ("/f", "/o", "/y"),
             (None, b"new"), different),
        ]
        for name, files, args, expected, verdict in cases:
            first = None
            for way, env in WAYS:
                with self.subTest(name, way=way):
                    self.reset_sides()
                    for rel, (data, minutes) in files.items():
                        self.tree.file(rel, data, stamp(minutes))
                    # The run goes on past the pair, on both sides of it.
                    self.tree.file("A/a.txt", "before", stamp(1))
                    self.tree.file("A/z.txt", "after", stamp(2))
                    env = dict(env, LD_PRELOAD=SHIM, KELDAR_TEST_VANISH=self.tree.path("A/f.txt"),
                               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") +
                               ":verify_asan_link_order=0")
                    run = self.keldar("A", "B", *args, env=env)
                    self.assertEqual(run.code, 0, run)
                    self.assertIn(WARNING, run.out)
                    self.assertNotIn("file C:\\A\\f.txt copied", run.out)
                    self.assertTrue(run.out.endswith(verdict), run)
                    found = tuple(self.tree.read(rel) if self.tree.exists(rel) else None
                                  for rel in ("A/f.txt", "B/f.txt"))
                    self.assertEqual(found, expected)
                    self.assertEqual(self.tree.read("B/a.txt"), b"before")
                    self.assertEqual(self.tree.read("B/z.txt"), b"after")
                    if env["KELDAR_INPROCESS"] == "1":
                        # Nothing of the command's own failure shows.
                        first = first or run
                        self.assertEqual((run.out, run.err), (first.out, first.err))
                        self.assertNotIn("not found", run.err)

    def test_a_file_that_changes_before_its_erase_is_left_alone(self):
        self.assertTrue(os.path.exists(SHIM), SHIM)
        # Side 1's files are listed and asked about first, side 2's f.txt last.
        ways = [
            # (name, arguments, answers, f.txt read-only)
            ("automatic, one way", ("/f", "/e", "/y"), "", False),
            ("automatic, read-only with /r", ("/f", "/e", "/y", "/r"), "", True),
            ("asked, one way", ("/f", "/e"), "yyy", False),
            ("asked, both ways, the copy declined", ("/e",), "yyny", False),
        ]
        # (what the other process does, B/f.txt after, verdict)
        changes = [("removed", None, NOW_THE_SAME),
                   ("rewritten", OTHER_VERSION, STILL_DIFFERENT),
                   ("replaced", OTHER_VERSION, STILL_DIFFERENT)]
        for name, args, answers, read_only in ways:
            for how, expected, verdict in changes:
                first = None
                for way, env in WAYS:
                    with self.subTest(name, change=how, way=way):
                        self.reset_sides()
                        self.tree.file("A/a.txt", "before", stamp(1))
                        self.tree.file("B/f.txt", "only here", stamp(3), readonly=read_only)
                        self.tree.file("A/z.txt", "after", stamp(2))
                        env = dict(env, LD_PRELOAD=SHIM,
                                   KELDAR_TEST_ERASING=self.tree.path("B/f.txt"),
                                   KELDAR_TEST_ERASING_HOW=how,
                                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") +
                                   ":verify_asan_link_order=0")
                        run = self.keldar("A", "B", *args, answers=answers, env=env)
                        self.assertEqual(run.code, 0, run)
                        self.assertIn(ERASE_WARNING, run.out)
                        self.assertNotIn("file C:\\B\\f.txt erased", run.out)
                        self.assertTrue(run.out.endswith(verdict), run)
                        found = self.tree.read("B/f.txt") if self.tree.exists("B/f.txt") else None
                        self.assertEqual(found, expected)
                        self.assertFalse(self.tree.exists("A/f.txt"))
                        # Nothing else is left behind (no file set aside).
                        kept = sorted(["a.txt", "z.txt"] + (["f.txt"] if expected else []))
                        self.assertEqual(sorted(os.listdir(self.tree.path("B"))), kept)
                        self.assertEqual(self.tree.read("B/a.txt"), b"before")
                        self.assertEqual(self.tree.read("B/z.txt"), b"after")
                        if env["KELDAR_INPROCESS"] == "1":
                            first = first or run
                            self.assertEqual((run.out, run.err), (first.out, first.err))
                            self.assertNotIn("not found", run.err)
                            self.assertNotIn("denied", run.err)


if __name__ == "__main__":
    unittest.main()
