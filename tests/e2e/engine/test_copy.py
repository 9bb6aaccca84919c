"""A name on both sides with different dates: the copy of the newer file,
old over new (/o), read-only targets (/r), the compare offer (/d), empty
files, the "!" answer, and the text test behind the compare note."""

import os
import unittest

from sync_support import (NOW_SAME, STILL_DIFFERENT, SyncCase, ask, copied, copy_question, stamp)

FA = "C:\\A\\f.txt"
FB = "C:\\B\\f.txt"
CONTINUE = "\nContinue automatically (/y mode) with no prompts? (CTRL+C aborts) [yn]"
XCOPY_WARNING = "\nWarning: Can't find DOS 'XCOPY' command in PATH\nSkipping zero length file\n"
FC_WARNING = "\nWarning: Can't find DOS 'FC' file compare in PATH\n"
TEXT_NOTE = "\n(These are text files.)\r\n"
DATA_NOTE = "\n(These are data files.)\r\n"


def old_over_new(src, dst):
    return "\nCopy %s to %s (old over new)? [yn!]" % (src, dst)


def skip_target(path):
    return "\nSkipping read-only target %s!\n" % path


def compare(n, o):
    return "Compare %s with %s? [yn!]" % (n, o)


def row(name, newer="A", args=(), answers="", read_only=None, err=(), out=(), absent=(), a="A",
        b="B", data=None, without=()):
    """One case: side `newer` holds the newer f.txt; after the run side 1's f.txt
    holds side `a`'s original file and side 2's holds side `b`'s. err and out
    must appear in that order; absent appears in neither stream."""
    return dict(name=name, newer=newer, args=list(args), answers=answers, read_only=read_only,
                err=list(err), out=list(out), absent=list(absent), a=a, b=b, data=data,
                without=list(without))


ROWS = [
    row("both directions, y copies the newer", answers="y", err=[ask(copy_question(FA, FB), "y")],
        out=[NOW_SAME], absent=["copied to"], a="A", b="A"),
    row("both directions, n leaves the pair", answers="n", err=[ask(copy_question(FA, FB), "n")],
        out=[STILL_DIFFERENT]),
    row("side 2 newer is copied to side 1", newer="B", answers="y",
        err=[ask(copy_question(FB, FA), "y")], a="B", b="B"),
    row("/f with side 2 newer offers nothing", newer="B", args=["/f"], absent=["Copy "]),
    row("/f /o with side 2 newer offers old over new", newer="B", args=["/f", "/o"], answers="y",
        err=[ask(old_over_new(FA, FB), "y")], a="A", b="A"),
    row("/o after declining the normal copy", args=["/o"], answers="ny",
        err=[ask(copy_question(FA, FB), "n"), ask(old_over_new(FB, FA), "y")], a="B", b="B"),
    row("/o declined twice leaves the pair", args=["/o"], answers="nn",
        err=[ask(copy_question(FA, FB), "n"), ask(old_over_new(FB, FA), "n")]),
    row("read-only target is skipped", read_only="B", out=[skip_target(FB)], absent=["Copy "]),
    row("read-only target with /o offers old over new", read_only="B", args=["/o"], answers="y",
        out=[skip_target(FB)], err=[ask(old_over_new(FB, FA), "y")], a="B", b="B"),
    row("read-only newer with /o is skipped too", read_only="A", args=["/o"], answers="n",
        err=[ask(copy_question(FA, FB), "n")], out=[skip_target(FA)], absent=["old over new"]),
    row("/r overwrites a read-only target", read_only="B", args=["/r"], answers="y",
        err=[ask(copy_question(FA, FB), "y")], out=[NOW_SAME], a="A", b="A"),
    row("/y copies and confirms", args=["/y"], out=[copied(FA, FB), NOW_SAME],
        absent=["Copy "], a="A", b="A"),
    row("/y skips a read-only target", args=["/y"], read_only="B", out=[skip_target(FB)],
        absent=["copied to"]),
    row("/y /r overwrites a read-only target", args=["/y", "/r"], read_only="B",
        out=[copied(FA, FB)], a="A", b="A"),
    row("/y /o copies only newer over older", args=["/y", "/o"], out=[copied(FA, FB)],
        absent=["old over new"], a="A", b="A"),
    row("/f /o /y with side 2 newer copies old over new", newer="B", args=["/f", "/o", "/y"],
        out=[copied(FA, FB)[:-1] + " (old over new)\n"], a="A", b="A"),
    row("/f /o /y with side 2 newer and read-only", newer="B", args=["/f", "/o", "/y"],
        read_only="B", out=[skip_target(FB)], absent=["copied to"]),
    row("/d offers the compare of text files", args=["/d"], answers="yn",
        err=[TEXT_NOTE, ask(compare(FA, FB), "y"), ask(copy_question(FA, FB), "n")],
        out=["Comparing files %s and %s" % (FA, FB), "***** " + FA]),
    row("/d declined compare, then the copy", args=["/d"], answers="ny",
        err=[TEXT_NOTE, ask(compare(FA, FB), "n"), ask(copy_question(FA, FB), "y")],
        absent=["Comparing files"], a="A", b="A"),
    row("/d notes data files", args=["/d"], answers="nn", data=(b"new-a", b"old-b"),
        err=[DATA_NOTE, ask(compare(FA, FB), "n")]),
    row("/d with a read-only target offers nothing", args=["/d"], read_only="B",
        out=[skip_target(FB)], absent=["Compare", "These are"]),
    row("/d /r with a read-only target offers the compare", args=["/d", "/r"], read_only="B",
        answers="nn", err=[TEXT_NOTE, ask(compare(FA, FB), "n"), ask(copy_question(FA, FB), "n")]),
    row("/d /o with a read-only target offers the compare", args=["/d", "/o"], read_only="B",
        answers="nn", err=[TEXT_NOTE, ask(compare(FA, FB), "n"), ask(old_over_new(FB, FA), "n")],
        out=[skip_target(FB)]),
    row("/d without FC: warning and no compare", args=["/d"], answers="n", without=["FC.EXE"],
        out=[FC_WARNING], err=[ask(copy_question(FA, FB), "n")], absent=["Compare"]),
    row("/d /y offers no compare", args=["/d", "/y"], out=[copied(FA, FB)],
        absent=["Compare", "These are"], a="A", b="A"),
    row("! then y copies without further questions", answers="!y",
        err=[copy_question(FA, FB) + CONTINUE + "y\r\n"], a="A", b="A"),
    row("! then n asks the question again", answers="!nn",
        err=[copy_question(FA, FB) + CONTINUE + "n\r\n\r\n" + copy_question(FA, FB) + "n\r\n"]),
    row("empty newer file is copied by xcopy", args=["/y"], data=(b"", b"old-b"),
        out=[copied(FA, FB), NOW_SAME], a="A", b="A"),
    row("empty newer file without XCOPY is left alone", args=["/y"], data=(b"", b"old-b"),
        without=["XCOPY.EXE"], out=[XCOPY_WARNING, STILL_DIFFERENT], absent=["copied to"]),
    row("empty newer file without XCOPY gets no compare", args=["/d", "/o"], data=(b"", b"old-b"),
        without=["XCOPY.EXE"], out=[XCOPY_WARNING], absent=["Compare", "Copy "]),
]


class CopyNewerTest(SyncCase):
    def make_pair(self, case):
        self.reset_sides()
        data_a, data_b = case["data"] or (b"new-a\r\nsame\r\n", b"old-b\r\nsame\r\n")
        if case["newer"] == "B":
            data_a, data_b = (case["data"] or (b"old-a\r\nsame\r\n", b"new-b\r\nsame\r\n"))
        times = {"A": stamp(10), "B": stamp(0)} if case["newer"] == "A" else {
            "A": stamp(0), "B": stamp(10)}
        originals = {"A": (data_a, None), "B": (data_b, None)}
        for side, data in (("A", data_a), ("B", data_b)):
            p = self.tree.file(side + "/f.txt", data, times[side], readonly=case["read_only"] == side)
            originals[side] = (data, os.stat(p).st_mtime_ns)
        return originals

    def test_copy_newer_cases(self):
        for case in ROWS:
            with self.subTest(case["name"]):
                originals = self.make_pair(case)
                env = {}
                if case["without"]:
                    env["KELDAR_PATH"] = self.tools_without(*case["without"])
                run = self.keldar("A", "B", *case["args"], answers=case["answers"], env=env)
                self.assertEqual(run.code, 0, "%s\n%r" % (case["name"], run))
                self.assert_in_order(run.err, case["err"], case["name"])
                self.assert_in_order(run.out, case["out"], case["name"])
                for part in case["absent"]:
                    self.assertNotIn(part, run.out + run.err, "%s\n%r" % (case["name"], run))
                self.assertEqual(self.tree.snapshot("A"), {"f.txt": originals[case["a"]]},
                                 case["name"])
                self.assertEqual(self.tree.snapshot("B"), {"f.txt": originals[case["b"]]},
                                 case["name"])

    def test_bang_turns_later_questions_off(self):
        self.tree.file("A/1.txt", "one", stamp(5))
        self.tree.file("A/2.txt", "two", stamp(5))
        self.tree.file("B/1.txt", "old", stamp(0))
        self.tree.file("B/2.txt", "old", stamp(0))
        run = self.keldar("A", "B", answers="!y")
        self.assertEqual(run.code, 0, run)
        self.assertEqual(run.err.count("[yn!]"), 1, run)
        self.assertNotIn(copied("C:\\A\\1.txt", "C:\\B\\1.txt"), run.out)
        self.assertIn(copied("C:\\A\\2.txt", "C:\\B\\2.txt"), run.out)
        self.assertEqual(self.tree.read("B/2.txt"), b"two")
        self.assertTrue(run.out.endswith(NOW_SAME), run)


# The text test behind the compare note: {contents: note}.
TEXT_ROWS = [
    ("two short CR LF lines", b"one\r\ntwo\r\n", TEXT_NOTE),
    ("first line of 300 bytes", b"x" * 298 + b"\r\nshort\r\n", DATA_NOTE),
    ("line feeds only", b"one\ntwo\nthree\n", DATA_NOTE),
    ("one line end, short rest", b"one\r\nrest without end", TEXT_NOTE),
    ("one line end, long rest", b"one\r\n" + b"y" * 300, DATA_NOTE),
    ("no line end at all", b"just text", DATA_NOTE),
    ("lines of 255 bytes", b"a" * 253 + b"\r\n" + b"b" * 253 + b"\r\n", TEXT_NOTE),
    ("second line of 256 bytes", b"a\r\n" + b"b" * 254 + b"\r\n", DATA_NOTE),
    ("bare CR", b"one\rtwo\rthree", DATA_NOTE),
]


class TextTestNote(SyncCase):
    def test_text_or_data(self):
        for name, data, note in TEXT_ROWS:
            with self.subTest(name):
                self.tree.file("A/t.txt", data, stamp(5))
                self.tree.file("B/t.txt", b"other\r\n", stamp(0))
                run = self.keldar("A", "B", "/d", answers="nn")
                self.assertEqual(run.code, 0, run)
                self.assertIn(note, run.err, "%s\n%r" % (name, run))


if __name__ == "__main__":
    unittest.main()
