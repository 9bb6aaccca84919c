"""Pairing the names of two directories: the whole listing of a compare on
trees where names differ in case, sort differently once case is ignored, stand
on one side only, are a file on one side and a directory on the other, are
left out on one side, fall outside the file pattern, are hidden, or have a
path too long for DOS on the other side. Each directory also holds enough
names alike on both sides that its entries are read ahead."""

import os
import unittest

from sync_support import (ARE_DIFFERENT, ARE_SAME, STILL_DIFFERENT, SyncCase, copy_question,
                          header, line, skipping, stamp)

# Names alike on both sides, after every other name of a case in byte order.
FILLERS = ["zz%02d.dat" % i for i in range(10)]

AMBIGUOUS = "its name on the other side is left out"
MIXED = "a directory on one side, a file on the other"
ONLY_CASE = "name differs only in case from another name"
CANNOT_STAND = "name cannot stand in a DOS path"
OTHER_TOO_LONG = "its path on the other side is too long for DOS"
TOO_LONG = "path too long for DOS"

DEEP = "L" * 120 + "/" + "M" * 100  # below B: a 40-character name no longer fits
LONG = "n" * 36 + ".txt"


def same(name, size=1, minutes=0):
    return line((name, size, stamp(minutes)), "==", (name, size, stamp(minutes)))


def paired(name1, minutes1, mark, name2, minutes2, size=1):
    return line((name1, size, stamp(minutes1)), mark, (name2, size, stamp(minutes2)))


def only1(name, minutes=0):
    return line((name, 1, stamp(minutes)), "", None)


def only2(name, minutes=0):
    return line(None, "", (name, 1, stamp(minutes)))


def fillers():
    return "".join(same(f) for f in FILLERS)


# Each case: name, files of A and B as {path: minutes} (a path ending in "/"
# is a directory), the arguments, and the expected standard output.
CASES = [
    ("spelled alike", {"a.txt": 1, "b.txt": 0}, {"a.txt": 2, "b.txt": 0}, (),
     header("C:\\A\\*.*", "C:\\B\\*.*") + paired("a.txt", 1, "<=", "a.txt", 2) + same("b.txt")
     + fillers() + ARE_DIFFERENT),
    ("case differs", {"Read.me": 1, "notes.txt": 0, "x.TXT": 3}, {"READ.ME": 2, "notes.txt": 0,
                                                                   "X.txt": 3}, (),
     header("C:\\A\\*.*", "C:\\B\\*.*") + paired("Read.me", 1, "<=", "READ.ME", 2)
     + same("notes.txt") + paired("x.TXT", 3, "==", "X.txt", 3) + fillers() + ARE_DIFFERENT),
    # "aB" < "a_b" in byte order, but "A_B" < "AB" once case is ignored.
    ("orders differ once case is ignored", {"aB": 0, "a_b": 1, "c": 0},
     {"A_B": 1, "ab": 0, "C": 0, "b": 0}, (),
     header("C:\\A\\*.*", "C:\\B\\*.*") + paired("aB", 0, "==", "ab", 0)
     + paired("a_b", 1, "==", "A_B", 1) + paired("c", 0, "==", "C", 0) + fillers()
     + only2("b") + ARE_DIFFERENT),
    ("one side only, interleaved", {"a1": 0, "c3": 0, "e5": 0},
     {"b2": 0, "c3": 0, "d4": 0, "f6": 0}, (),
     header("C:\\A\\*.*", "C:\\B\\*.*") + only1("a1") + same("c3") + only1("e5") + fillers()
     + only2("b2") + only2("d4") + only2("f6") + ARE_DIFFERENT),
    ("file against directory", {"sub/": 0, "thing": 0, "sub2/in.txt": 0},
     {"sub": 0, "thing/": 0, "SUB2/in.txt": 0}, ("/s",),
     header("C:\\A\\*.*", "C:\\B\\*.*") + skipping("C:\\A\\sub", MIXED)
     + skipping("C:\\A\\thing", MIXED) + fillers()
     + header("C:\\A\\sub2\\*.*", "C:\\B\\SUB2\\*.*") + same("in.txt") + ARE_DIFFERENT),
    ("left out on the other side", {"dup.txt": 0, "FOO": 0, "plain": 0},
     {"dup.txt": 0, "DUP.TXT": 0, "foo.": 0, "plain": 0}, (),
     header("C:\\A\\*.*", "C:\\B\\*.*") + skipping("C:\\A\\FOO", AMBIGUOUS)
     + skipping("C:\\A\\dup.txt", AMBIGUOUS) + same("plain") + fillers()
     + skipping("C:\\B\\DUP.TXT", ONLY_CASE) + skipping("C:\\B\\dup.txt", ONLY_CASE)
     + skipping("C:\\B\\foo.", CANNOT_STAND) + ARE_DIFFERENT),
    ("left out on its own side", {"Twin": 0, "twin": 0, "solo": 0}, {"TWIN": 0, "solo": 0}, (),
     header("C:\\A\\*.*", "C:\\B\\*.*") + skipping("C:\\A\\Twin", ONLY_CASE)
     + skipping("C:\\A\\twin", ONLY_CASE) + same("solo") + fillers()
     + skipping("C:\\B\\TWIN", AMBIGUOUS) + ARE_DIFFERENT),
    ("pattern", {"a.txt": 1, "b.dat": 0, "C.TXT": 0, "d.txt/in.dat": 0, "e/in.txt": 0},
     {"A.TXT": 2, "b.dat": 5, "c.txt": 0, "f.txt": 0, "D.TXT/in.dat": 0}, ("/s",),
     "PATTERN"),
    ("hidden names", {".hidden": 0, ".only1": 0, "plain": 0},
     {".hidden": 1, ".only2": 0, "plain": 0}, (),
     header("C:\\A\\*.*", "C:\\B\\*.*") + same("plain") + fillers() + ARE_SAME),
    ("subdirectories whose case differs", {"Sub/x.txt": 0, "Sub/y.txt": 1, "only/z": 0},
     {"SUB/x.txt": 0, "SUB/Y.TXT": 2, "new/w": 0}, ("/s",),
     header("C:\\A\\*.*", "C:\\B\\*.*") + fillers()
     + header("C:\\A\\Sub\\*.*", "C:\\B\\SUB\\*.*") + same("x.txt")
     + paired("y.txt", 1, "<=", "Y.TXT", 2)
     + header("C:\\A\\only\\*.*", "C:\\B\\only\\*.*") + only1("z")
     + header("C:\\A\\new\\*.*", "C:\\B\\new\\*.*") + only2("w") + ARE_DIFFERENT),
    ("path too long for DOS on the other side", {LONG: 0, "short": 0},
     {DEEP + "/" + LONG: 0, DEEP + "/short": 0}, "DEEP", "DEEP"),
]


class PairingTest(SyncCase):
    def build(self, side, files):
        for rel, minutes in files.items():
            if rel.endswith("/"):
                self.tree.dir(side + "/" + rel)
            else:
                self.tree.file(side + "/" + rel, "x", stamp(minutes))

    def test_the_listing_pairs_every_name_as_its_lookup_would(self):
        for name, files1, files2, args, expected in CASES:
            with self.subTest(name):
                self.reset_sides()
                deep = args == "DEEP"
                side2 = "B/" + DEEP if deep else "B"
                self.build("A", files1)
                self.build("B", files2)
                for f in FILLERS:
                    self.tree.file("A/" + f, "x", stamp())
                    self.tree.file(side2 + "/" + f, "x", stamp())
                before = self.tree.state()
                if expected == "PATTERN":
                    run = self.run_ok("A\\*.TXT", "B", "/i", *args)
                    expected = (header("C:\\A\\*.TXT", "C:\\B\\*.TXT")
                                + paired("C.TXT", 0, "==", "c.txt", 0)
                                + paired("a.txt", 1, "<=", "A.TXT", 2)
                                + only2("f.txt")
                                + header("C:\\A\\d.txt\\*.*", "C:\\B\\D.TXT\\*.*")
                                + same("in.dat") + ARE_DIFFERENT)
                elif deep:
                    dos2 = "C:\\B\\" + DEEP.replace("/", "\\")
                    run = self.run_ok("A", side2.replace("/", "\\"), "/i")
                    expected = (header("C:\\A\\*.*", dos2 + "\\*.*")
                                + skipping("C:\\A\\" + LONG, OTHER_TOO_LONG) + same("short")
                                + fillers() + skipping(dos2 + "\\" + LONG, TOO_LONG)
                                + ARE_SAME)
                else:
                    run = self.run_ok("A", "B", "/i", *args)
                self.assertEqual(run.out, expected, run)
                self.assertEqual(self.tree.state(), before)

    def test_a_name_changed_while_a_question_is_open_is_read_again(self):
        """Side 2's entries are read ahead of the names they pair with; once
        a question was answered they may be out of date, so a later name is
        listed as it is then."""
        self.tree.file("A/a.txt", "x", stamp())
        for name in ["m.txt"] + FILLERS:
            self.tree.file("A/" + name, "x", stamp())
            self.tree.file("B/" + name, "x", stamp())

        def change():
            os.utime(self.tree.path("B/m.txt"), (stamp(5), stamp(5)))

        steps = [(copy_question("C:\\A\\a.txt", "C:\\B\\a.txt"), change, "n"),
                 (copy_question("C:\\B\\m.txt", "C:\\A\\m.txt"), lambda: None, "n")]
        run = self.keldar_changing("A", "B", steps=steps)
        self.assertEqual(run.code, 0, run)
        self.assertEqual(run.out, header("C:\\A\\*.*", "C:\\B\\*.*") + only1("a.txt")
                         + paired("m.txt", 0, "<=", "m.txt", 5) + fillers() + STILL_DIFFERENT)


if __name__ == "__main__":
    unittest.main()
