"""A name on one side only: copying it over, erasing it (/e), read-only
files (/r), the one-direction mode (/f), the filters /c and /n, and empty
files with and without XCOPY."""

import os
import unittest

from sync_support import (NOW_SAME, STILL_DIFFERENT, SyncCase, ask, copied, copy_question, stamp)

NA = "C:\\A\\n.txt"
NB = "C:\\B\\n.txt"
XCOPY_WARNING = "\nWarning: Can't find DOS 'XCOPY' command in PATH\nSkipping zero length file\n"


def erase_question(path):
    return "Erase %s? [yn!]" % path


def erased(path):
    return "... file %s erased\n" % path


def row(name, side="A", args=(), answers="", read_only=False, err=(), out=(), absent=(),
        in_a=None, in_b=None, data=b"new\r\n", without=()):
    """n.txt exists on `side` only; afterwards it is (in_a, in_b) on the two
    sides (by default where it was), each copy the original file."""
    if in_a is None:
        in_a = side == "A"
    if in_b is None:
        in_b = side == "B"
    return dict(name=name, side=side, args=list(args), answers=answers, read_only=read_only,
                err=list(err), out=list(out), absent=list(absent), in_a=in_a, in_b=in_b,
                data=data, without=list(without))


ROWS = [
    row("both directions, new file on side 1 copied", answers="y",
        err=[ask(copy_question(NA, NB), "y")], out=[NOW_SAME], in_b=True, absent=["copied to"]),
    row("both directions, new file on side 2 copied", side="B", answers="y",
        err=[ask(copy_question(NB, NA), "y")], in_a=True),
    row("declined copy without /e", answers="n", err=[ask(copy_question(NA, NB), "n")],
        absent=["Erase"], out=[STILL_DIFFERENT]),
    row("declined copy with /e offers the erase", side="B", args=["/e"], answers="ny",
        err=[ask(copy_question(NB, NA), "n"), ask(erase_question(NB), "y")], in_b=False,
        out=[NOW_SAME], absent=["erased"]),
    row("erase declined", args=["/e"], answers="nn",
        err=[ask(copy_question(NA, NB), "n"), ask(erase_question(NA), "n")]),
    row("read-only source is not erased", args=["/e"], answers="n", read_only=True,
        err=[ask(copy_question(NA, NB), "n")], out=["\nSource %s is read-only\n" % NA],
        absent=["Erase"]),
    row("/r erases a read-only source", args=["/e", "/r"], answers="ny", read_only=True,
        err=[ask(erase_question(NA), "y")], in_a=False),
    row("/y copies every new file, /e erases nothing", side="B", args=["/y", "/e"],
        out=["\nNote. /e has no effect with /y unless /f is specified.\n", copied(NB, NA)],
        in_a=True, absent=["Erase", "erased"]),
    row("/f copies a new file of side 1", args=["/f"], answers="y",
        err=[ask(copy_question(NA, NB), "y")], in_b=True),
    row("/f /y copies and confirms", args=["/f", "/y"], out=[copied(NA, NB)], in_b=True),
    row("/f leaves a new file of side 2 alone", side="B", args=["/f"], answers="y",
        absent=["Copy ", "Erase"]),
    row("/f /e offers to erase a new file of side 2", side="B", args=["/f", "/e"], answers="y",
        err=[ask(erase_question(NB), "y")], in_b=False, absent=["Copy "]),
    row("/f /e erase declined", side="B", args=["/f", "/e"], answers="n",
        err=[ask(erase_question(NB), "n")]),
    row("/f /e read-only file of side 2 skipped", side="B", args=["/f", "/e"], read_only=True,
        out=["\nSkipping read-only file %s!\n" % NB], absent=["Erase"]),
    row("/f /y /e erases without a question", side="B", args=["/f", "/y", "/e"],
        out=["\nWarning. New files in C:\\B\\*.* will be automatically erased.\n", erased(NB)],
        in_b=False, absent=["Erase"]),
    row("/f /y /e skips a read-only file", side="B", args=["/f", "/y", "/e"], read_only=True,
        out=["\nSkipping read-only file %s!\n" % NB], absent=[erased(NB)]),
    row("/f /y /e /r erases a read-only file", side="B", args=["/f", "/y", "/e", "/r"],
        read_only=True, out=[erased(NB)], in_b=False),
    row("/c leaves new files alone", args=["/c"], answers="y", absent=["Copy "]),
    row("/-n is /c", args=["/-n"], answers="y", absent=["Copy "]),
    row("/n acts on new files", args=["/n"], answers="y", err=[ask(copy_question(NA, NB), "y")],
        in_b=True),
    row("empty new file copied by xcopy", args=["/y"], data=b"", out=[copied(NA, NB), NOW_SAME],
        in_b=True),
    row("empty new file copied by xcopy after the question", side="B", answers="y", data=b"",
        err=[ask(copy_question(NB, NA), "y")], in_a=True),
    row("empty new file without XCOPY is skipped", args=["/y"], data=b"", without=["XCOPY.EXE"],
        out=[XCOPY_WARNING, STILL_DIFFERENT], absent=["copied to"]),
    row("empty file only to be erased without XCOPY is skipped too", side="B",
        args=["/f", "/y", "/e"], data=b"", without=["XCOPY.EXE"], out=[XCOPY_WARNING],
        absent=[erased(NB)]),
]


class OneSidedTest(SyncCase):
    def test_one_sided_cases(self):
        for case in ROWS:
            with self.subTest(case["name"]):
                self.reset_sides()
                p = self.tree.file(case["side"] + "/n.txt", case["data"], stamp(3),
                                   readonly=case["read_only"])
                original = (case["data"], os.stat(p).st_mtime_ns)
                env = {}
                if case["without"]:
                    env["KELDAR_PATH"] = self.tools_without(*case["without"])
                run = self.keldar("A", "B", *case["args"], answers=case["answers"], env=env)
                self.assertEqual(run.code, 0, "%s\n%r" % (case["name"], run))
                self.assert_in_order(run.err, case["err"], case["name"])
                self.assert_in_order(run.out, case["out"], case["name"])
                for part in case["absent"]:
                    self.assertNotIn(part, run.out + run.err, "%s\n%r" % (case["name"], run))
                for side, present in (("A", case["in_a"]), ("B", case["in_b"])):
                    self.assertEqual(self.tree.snapshot(side),
                                     {"n.txt": original} if present else {},
                                     "%s: side %s" % (case["name"], side))

    def test_filters_with_a_pair_and_a_new_file(self):
        # /c acts on the pair only, /n on the new file only; both are listed.
        for option, asked, left in (("/c", "C:\\A\\p.txt", "C:\\A\\n.txt"),
                                    ("/n", "C:\\A\\n.txt", "C:\\A\\p.txt")):
            with self.subTest(option):
                self.reset_sides()
                self.tree.file("A/p.txt", "new", stamp(5))
                self.tree.file("B/p.txt", "old", stamp(0))
                self.tree.file("A/n.txt", "n", stamp(0))
                run = self.keldar("A", "B", option, answers="nn")
                self.assertEqual(run.code, 0, run)
                self.assertIn("Copy %s to" % asked, run.err)
                self.assertNotIn("Copy %s to" % left, run.err)
                self.assertIn("  n        txt", run.out)
                self.assertIn("  p        txt", run.out)


if __name__ == "__main__":
    unittest.main()
