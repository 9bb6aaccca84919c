"""What the run leaves alone, and how it says so: directories that cannot be
read, a directory against a file of the same name, names the host leaves
out, paths too long for DOS, and files that change while a question is open.
Each is warned about, nothing is copied or erased for it, and the verdict is
never "the same"."""

import itertools
import os
import unittest

from sync_support import (ARE_DIFFERENT, ARE_SAME, COMMAND_WAYS, NOW_SAME, STILL_DIFFERENT,
                          SyncCase, copy_question, skipping, stamp)

MIXED = "a directory on one side, a file on the other"


class UnreadableDirectoryTest(SyncCase):
    def unreadable(self, rel, mode):
        self.share_tree()
        os.chmod(self.tree.path(rel), mode)

    def test_an_unreadable_subdirectory_is_not_taken_for_an_empty_one(self):
        """A/sub cannot be read; B/sub holds a file. Whatever the options,
        the file stays, nothing is asked about sub and the verdict differs."""
        runs = [
            (("/s", "/f", "/e", "/y"), "", STILL_DIFFERENT),
            (("/s", "/y"), "", STILL_DIFFERENT),
            (("/s", "/e"), "yyyyyy", STILL_DIFFERENT),
            (("/s", "/i"), "", ARE_DIFFERENT),
        ]
        for mode in (0o000, 0o311):  # no access at all; names cannot be listed
            for args, answers, verdict in runs:
                for way in COMMAND_WAYS:
                    with self.subTest(mode=oct(mode), args=args, way=way):
                        self.reset_sides()
                        self.tree.file("A/sub/theirs.txt", "a", stamp(1))
                        self.tree.file("B/sub/keep.txt", "keep", stamp(2))
                        self.tree.file("B/sub/theirs.txt", "older b", stamp(0))
                        before = self.tree.state("B")
                        self.unreadable("A/sub", mode)
                        run = self.keldar_unprivileged("A", "B", *args, answers=answers, env=way)
                        os.chmod(self.tree.path("A/sub"), 0o755)
                        self.assertEqual(run.code, 0, run)
                        self.assertIn(skipping("C:\\A\\sub", "Permission denied"), run.out)
                        self.assertTrue(run.out.endswith(verdict), run)
                        self.assertNotIn("[yn", run.err)
                        self.assertEqual(self.tree.state("B"), before)
                        self.assertEqual(sorted(os.listdir(self.tree.path("A/sub"))),
                                         ["theirs.txt"])

    def test_an_unreadable_side_is_never_missing_or_empty(self):
        """(what cannot be read, files, arguments, what must stay)"""
        cases = [
            # Side 1 itself: side 2's files are not erased.
            ("A", {"A/x.txt": "x", "B/keep.txt": "k"}, ("A", "B", "/f", "/e", "/y"), "C:\\A"),
            # Side 2 itself: nothing is copied into it, the run does not fail.
            ("B", {"A/new.txt": "n", "B/keep.txt": "k"}, ("A", "B", "/y"), "C:\\B"),
            # A subdirectory of side 2.
            ("B/sub", {"A/sub/new.txt": "n", "B/sub/keep.txt": "k"}, ("A", "B", "/s", "/y"),
             "C:\\B\\sub"),
            # A subdirectory that the other side lacks is not offered for creation.
            ("A/sub", {"A/sub/x.txt": "x", "B/f.txt": "f", "A/f.txt": "f"}, ("A", "B", "/s"),
             "C:\\A\\sub"),
            # Inside a directory that is itself missing on the other side.
            ("B/sub", {"B/sub/keep.txt": "k"}, ("A", "B", "/s"), "C:\\B\\sub"),
        ]
        for locked, files, args, shown in cases:
            for way in COMMAND_WAYS:
                with self.subTest(locked=locked, args=args, way=way):
                    self.reset_sides()
                    for rel, data in files.items():
                        self.tree.file(rel, data, stamp(1))
                    before = self.tree.state()
                    self.unreadable(locked, 0o000)
                    run = self.keldar_unprivileged(*args, answers="yyyyyy", env=way)
                    os.chmod(self.tree.path(locked), 0o755)
                    self.assertEqual(run.code, 0, run)
                    self.assertIn(skipping(shown, "Permission denied"), run.out)
                    self.assertTrue(run.out.endswith(STILL_DIFFERENT), run)
                    self.assertNotIn("There is no directory", run.err)
                    self.assertNotIn("copied", run.out)
                    self.assertEqual(self.tree.state(), before)

    def test_a_directory_that_can_be_listed_but_not_searched_is_left_alone_whole(self):
        """One side's L may be read (its names listed) but not searched
        (mode 444). The pair is skipped once, nothing below it is copied,
        erased or asked about on either side, and the run goes on with M."""
        runs = [
            (("/s", "/f", "/e", "/y"), "", STILL_DIFFERENT),
            (("/s", "/y"), "", STILL_DIFFERENT),
            (("/s", "/e"), "y" * 8, STILL_DIFFERENT),
            (("/s", "/o", "/e", "/r"), "y" * 8, STILL_DIFFERENT),
            (("/s", "/i"), "", ARE_DIFFERENT),
        ]
        for locked, other in (("A", "B"), ("B", "A")):
            for args, answers, verdict in runs:
                for way in COMMAND_WAYS:
                    with self.subTest(locked=locked, args=args, way=way):
                        self.reset_sides()
                        t = self.tree
                        t.file(locked + "/L/mine.txt", "mine", stamp(1))
                        t.file(locked + "/L/both.txt", "newer", stamp(9))
                        t.file(locked + "/L/deep/d.txt", "d", stamp(1))
                        t.file(other + "/L/theirs_only.txt", "theirs", stamp(2))
                        t.file(other + "/L/both.txt", "older", stamp(0))
                        t.file(other + "/L/deep/e.txt", "e", stamp(2))
                        t.file("A/M/m.txt", "m", stamp(3))
                        self.share_tree()
                        os.chmod(t.path(locked + "/L"), 0o444)
                        before = t.state(other + "/L")
                        run = self.keldar_unprivileged("A", "B", *args, answers=answers, env=way)
                        os.chmod(t.path(locked + "/L"), 0o755)
                        self.assertEqual(run.code, 0, run)
                        shown = "C:\\%s\\L" % locked
                        self.assertEqual(run.out.count(skipping(shown, "Permission denied")), 1,
                                         run)
                        self.assertNotIn("\\L\\", run.out + run.err)
                        self.assertTrue(run.out.endswith(verdict), run)
                        self.assertEqual(t.state(other + "/L"), before)
                        self.assertEqual(sorted(os.listdir(t.path(locked + "/L"))),
                                         ["both.txt", "deep", "mine.txt"])
                        self.assertEqual(os.listdir(t.path(locked + "/L/deep")), ["d.txt"])
                        if "/i" not in args:
                            self.assertEqual(t.read("B/M/m.txt"), b"m")

    def test_compare_only_counts_an_unreadable_side(self):
        for locked in ("A", "B"):
            with self.subTest(locked=locked):
                self.reset_sides()
                self.unreadable(locked, 0o000)
                run = self.keldar_unprivileged("A", "B", "/i")
                os.chmod(self.tree.path(locked), 0o755)
                self.assertEqual(run.out, skipping("C:\\" + locked, "Permission denied")
                                 + ARE_DIFFERENT)


class MixedKindsTest(SyncCase):
    """A directory on one side, a file of the same name on the other."""

    FIXTURES = [
        ("dir on side 1", {"A/sub/sub": "inner", "B/sub": "file b"}, "C:\\A\\sub"),
        ("dir on side 2", {"A/x": "file a", "B/x/x": "inner"}, "C:\\A\\x"),
    ]

    def test_neither_is_copied_over_nor_erased_for_the_other(self):
        runs = [
            (("/s", "/y"), STILL_DIFFERENT),
            (("/s", "/f", "/e", "/y"), STILL_DIFFERENT),
            (("/s", "/o", "/e"), STILL_DIFFERENT),
            (("/y",), STILL_DIFFERENT),
            (("/s", "/i"), ARE_DIFFERENT),
            (("/i",), ARE_DIFFERENT),
        ]
        for name, files, shown in self.FIXTURES:
            for args, verdict in runs:
                for way in COMMAND_WAYS:
                    with self.subTest(name, args=args, way=way):
                        self.reset_sides()
                        for rel, data in files.items():
                            self.tree.file(rel, data, stamp(1 if rel.startswith("A") else 5))
                        before = self.tree.state()
                        run = self.run_ok("A", "B", *args, answers="yyyyyyyy", env=way)
                        self.assertEqual(run.out.count(skipping(shown, MIXED)), 1, run)
                        self.assertTrue(run.out.endswith(verdict), run)
                        self.assertNotIn("[yn", run.err)
                        self.assertEqual(self.tree.state(), before)


class LeftOutNameTest(SyncCase):
    """Names the host does not give out are counted as differences and are
    never taken for absent: nothing is copied onto them, and the other side's
    file of that name is not erased for them."""

    def left_out(self, kind, rel):
        path = self.tree.path(rel)
        if kind == "link to a directory":
            self.tree.dir("elsewhere")
            os.symlink(self.tree.path("elsewhere"), path)
        else:
            self.tree.file(rel, "x", stamp(3))

    KINDS = [
        ("bad character", "bad:name.txt"),
        ("trailing dot", "foo."),
        ("trailing blank", "foo "),
        ("link to a directory", "d"),
    ]

    def test_a_left_out_name_alone_makes_the_sides_different(self):
        for kind, name in self.KINDS:
            for side in ("A", "B"):
                for args, verdict in ((("/i",), ARE_DIFFERENT), (("/y",), STILL_DIFFERENT),
                                      (("/s", "/y"), STILL_DIFFERENT)):
                    with self.subTest(kind, side=side, args=args):
                        self.reset_sides()
                        self.left_out(kind, side + "/" + name)
                        before = self.tree.state()
                        run = self.run_ok("A", "B", *args)
                        self.assertIn(skipping("C:\\%s\\%s" % (side, name)), run.out)
                        self.assertTrue(run.out.endswith(verdict), run)
                        self.assertEqual(self.tree.state(), before)

    def test_the_other_sides_entry_of_that_name_is_left_alone(self):
        """A left-out name on side 1 and a file (or directory) on side 2 that
        DOS would take for the same name: it is neither erased nor replaced,
        and nothing is made on side 1 for it."""
        cases = [("trailing dot", "foo.", "foo"), ("trailing blank", "foo ", "foo"),
                 ("link to a directory", "d", "d"), ("link to a directory", "d", "d/in.txt"),
                 ("trailing dot", "sub.", "sub/in.txt")]
        for (kind, name, partner), args, way in itertools.product(
                cases, (("/s", "/f", "/e", "/y"), ("/s", "/y")), COMMAND_WAYS):
            with self.subTest(kind, partner=partner, args=args, way=way):
                self.reset_sides()
                self.left_out(kind, "A/" + name)
                self.tree.file("B/" + partner, "keep", stamp(1))
                before = self.tree.state()
                run = self.run_ok("A", "B", *args, env=way)
                self.assertIn(skipping("C:\\A\\" + name), run.out)
                self.assertNotIn("... file", run.out)
                self.assertTrue(run.out.endswith(STILL_DIFFERENT), run)
                self.assertEqual(self.tree.state(), before)


class AlikeOnBothSidesTest(SyncCase):
    """A name left alone stands on both sides alike (a link with the same
    target on each; a name DOS cannot hold, a case twin or a long path with
    the same kind, size and host last-write time): it is still warned about,
    but it is no difference, so a tree holding it can end "the same"."""

    DEEP = "L" * 100 + "/" + "M" * 96  # below A and B: a 60-character name is too long
    LONG = "n" * 60 + ".txt"

    def link(self, rel, target):
        os.makedirs(self.tree.path(os.path.dirname(rel)), exist_ok=True)
        os.symlink(target, self.tree.path(rel))

    def ns(self, rel, ns):
        os.utime(self.tree.path(rel), ns=(ns, ns))

    def test_the_verdict_counts_only_names_that_differ(self):
        t = self.tree
        deep1, deep2 = "A/" + self.DEEP, "B/" + self.DEEP
        base_ns = int(stamp(1)) * 10**9
        # (case, make the trees, name warned about, paths to run on, alike)
        cases = [
            ("links with the same target",
             lambda: (t.dir("shared"), self.link("A/d", "../shared"), self.link("B/d", "../shared")),
             "d", None, True),
            ("links with different targets",
             lambda: (t.dir("shared"), t.dir("other"), self.link("A/d", "../shared"),
                      self.link("B/d", "../other")), "d", None, False),
            ("a link on one side",
             lambda: (t.dir("shared"), self.link("A/d", "../shared")), "d", None, False),
            ("a link against a directory",
             lambda: (t.dir("shared"), self.link("A/d", "../shared"), t.dir("B/d")), "d", None,
             False),
            ("undosable name alike",
             lambda: (t.file("A/bad:name.txt", "x", stamp(3)),
                      t.file("B/bad:name.txt", "x", stamp(3))), "bad:name.txt", None, True),
            ("undosable name, other size",
             lambda: (t.file("A/bad:name.txt", "x", stamp(3)),
                      t.file("B/bad:name.txt", "xy", stamp(3))), "bad:name.txt", None, False),
            ("undosable name, other host time in the same DOS step",
             lambda: (t.file("A/bad:name.txt", "x"), t.file("B/bad:name.txt", "x"),
                      self.ns("A/bad:name.txt", base_ns), self.ns("B/bad:name.txt", base_ns + 1)),
             "bad:name.txt", None, False),
            ("undosable name on one side",
             lambda: t.file("A/bad:name.txt", "x", stamp(3)), "bad:name.txt", None, False),
            ("trailing dot alike",
             lambda: (t.file("A/foo.", "x", stamp(3)), t.file("B/foo.", "x", stamp(3))), "foo.",
             None, True),
            ("undosable name, a file against a directory",
             lambda: (t.file("A/bad:x", "", stamp(3)), t.dir("B/bad:x")), "bad:x", None, False),
            ("undosable directory on both sides: what it holds is not known",
             lambda: (t.file("A/bad:dir/f.txt", "x", stamp(3)), t.file("B/bad:dir/f.txt", "x",
                                                                         stamp(3))),
             "bad:dir", None, False),
            ("case twins alike",
             lambda: [t.file(side + "/" + n, n, stamp(3)) for side in "AB"
                      for n in ("dup.txt", "DUP.TXT")], "DUP.TXT", None, True),
            ("case twins, one of them other",
             lambda: ([t.file(side + "/" + n, n, stamp(3)) for side in "AB"
                       for n in ("dup.txt", "DUP.TXT")], t.file("B/dup.txt", "other", stamp(3))),
             "DUP.TXT", None, False),
            ("case twins on one side",
             lambda: [t.file("A/" + n, n, stamp(3)) for n in ("dup.txt", "DUP.TXT")], "DUP.TXT",
             None, False),
            ("long paths alike",
             lambda: (t.file(deep1 + "/" + self.LONG, "long", stamp(2)),
                      t.file(deep2 + "/" + self.LONG, "long", stamp(2))), self.LONG, "deep",
             True),
            ("long paths, other time",
             lambda: (t.file(deep1 + "/" + self.LONG, "long", stamp(2)),
                      t.file(deep2 + "/" + self.LONG, "long", stamp(4))), self.LONG, "deep",
             False),
            ("a long path against a short one, alike",
             lambda: (t.file(deep1 + "/" + self.LONG, "long", stamp(2)),
                      t.file("B/" + self.LONG, "long", stamp(2))), self.LONG, "deep to short",
             True),
            ("a long path against a short one, other size",
             lambda: (t.file(deep1 + "/" + self.LONG, "long", stamp(2)),
                      t.file("B/" + self.LONG, "longer", stamp(2))), self.LONG, "deep to short",
             False),
            ("long path on one side",
             lambda: (t.file(deep1 + "/" + self.LONG, "long", stamp(2)), t.dir(deep2)), self.LONG,
             "deep", False),
        ]
        runs = [(("/i",), ARE_SAME, ARE_DIFFERENT), (("/s", "/i"), ARE_SAME, ARE_DIFFERENT),
                (("/s", "/y"), NOW_SAME, STILL_DIFFERENT)]
        for name, make, warned, paths, alike in cases:
            for args, same, different in runs:
                with self.subTest(name, args=args):
                    self.reset_sides()
                    for extra in ("shared", "other"):
                        if t.exists(extra):
                            os.rmdir(t.path(extra))
                    make()
                    before = t.state()
                    if paths == "deep":
                        sides = ["C:\\" + d.replace("/", "\\") for d in (deep1, deep2)]
                    elif paths == "deep to short":
                        sides = ["C:\\" + deep1.replace("/", "\\"), "B"]
                    else:
                        sides = ["A", "B"]
                    run = self.run_ok(*sides, *args)
                    self.assertIn("\\%s' (" % warned, run.out)
                    self.assertTrue(run.out.endswith(same if alike else different), run)
                    self.assertEqual(t.state(), before)


class TooLongTest(SyncCase):
    """A name whose DOS path would pass 259 characters is left out with the
    warning, and the run goes on with the other names."""

    DEEP = "L" * 100 + "/" + "M" * 100  # side 1 is C:\ and these 201 characters

    def test_a_name_too_long_for_the_other_side(self):
        long_name = "n" * 60 + ".txt"
        for way in COMMAND_WAYS:
            with self.subTest(way=way):
                self.tree.file("B/" + long_name, "long", stamp(2))
                self.tree.file("B/ok.txt", "ok", stamp(2))
                self.tree.dir(self.DEEP)
                side1 = "C:\\" + self.DEEP.replace("/", "\\")
                run = self.run_ok(side1, "B", "/y", env=way)
                self.assertIn(skipping("C:\\B\\" + long_name), run.out)
                self.assertEqual(self.tree.read(self.DEEP + "/ok.txt"), b"ok")
                self.assertFalse(self.tree.exists(self.DEEP + "/" + long_name))
                self.assertTrue(run.out.endswith(STILL_DIFFERENT), run)

    def test_a_name_too_long_on_its_own_side(self):
        long_name = "n" * 60 + ".txt"
        for way in COMMAND_WAYS:
            with self.subTest(way=way):
                self.reset_sides()
                self.tree.file(self.DEEP + "/" + long_name, "long", stamp(2))
                self.tree.file(self.DEEP + "/ok.txt", "ok", stamp(2))
                side1 = "C:\\" + self.DEEP.replace("/", "\\")
                run = self.run_ok(side1, "B", "/y", env=way)
                self.assertIn(skipping(side1 + "\\" + long_name), run.out)
                self.assertEqual(self.tree.read("B/ok.txt"), b"ok")
                self.assertFalse(self.tree.exists("B/" + long_name))
                self.assertTrue(run.out.endswith(STILL_DIFFERENT), run)


class TooLongDirectoryTest(SyncCase):
    """A directory whose DOS path is 255 to 260 characters long: at 255 its
    names are too long, at 256 to 259 the directory itself cannot be searched
    in DOS, at 260 it cannot be named. Each time the run warns, leaves it
    alone and goes on with the next directory."""

    def test_the_run_goes_on_past_a_directory_at_the_limit(self):
        t = self.tree
        runs = ((("/s", "/y"), STILL_DIFFERENT), (("/s", "/i"), ARE_DIFFERENT))
        for (side, other), length, (args, verdict), way in itertools.product(
                (("A", "B"), ("B", "A")), (255, 256, 259, 260), runs, COMMAND_WAYS):
            with self.subTest(side=side, length=length, args=args, way=way):
                self.reset_sides()
                # C:\A\ + 100 + \ + the rest: `length` characters.
                rel = "P" * 100 + "/" + "Q" * (length - 106)
                t.file(side + "/" + rel + "/f.txt", "f", stamp(1))
                t.file(side + "/Z/z.txt", "z", stamp(2))
                dos = "C:\\%s\\" % side + rel.replace("/", "\\")
                self.assertEqual(len(dos), length)
                run = self.run_ok("A", "B", *args, env=way)
                warned = dos + "\\f.txt" if length == 255 else dos
                self.assertIn(skipping(warned, "path too long for DOS"), run.out)
                self.assertTrue(run.out.endswith(verdict), run)
                self.assertEqual(t.read(side + "/" + rel + "/f.txt"), b"f")
                if "/y" in args:
                    self.assertEqual(t.read(other + "/Z/z.txt"), b"z")
                self.assertEqual(t.exists(other + "/" + rel), length == 255 and "/y" in args)


class ChangedDuringTheRunTest(SyncCase):
    """A file that changes while its question is open: the pair is left alone
    with a warning, and the run goes on with the next name."""

    def test_the_pair_is_checked_again_after_its_question(self):
        t = self.tree

        def remove(rel):
            return lambda: os.remove(t.path(rel))

        def rewrite(rel, data, minutes):
            return lambda: t.file(rel, data, stamp(minutes))

        cases = [
            # (name, files before, arguments, question, change, changed entry)
            ("source removed", {"A/f.txt": ("new", 5), "B/f.txt": ("old", 0)}, (),
             copy_question("C:\\A\\f.txt", "C:\\B\\f.txt"), remove("A/f.txt"), "C:\\A\\f.txt"),
            ("target rewritten", {"A/f.txt": ("new", 5), "B/f.txt": ("old", 0)}, (),
             copy_question("C:\\A\\f.txt", "C:\\B\\f.txt"), rewrite("B/f.txt", "newest", 9),
             "C:\\B\\f.txt"),
            ("target appeared", {"A/f.txt": ("new", 5)}, (),
             copy_question("C:\\A\\f.txt", "C:\\B\\f.txt"), rewrite("B/f.txt", "newest", 9),
             "C:\\B\\f.txt"),
            ("old over new, source rewritten", {"A/f.txt": ("new", 5), "B/f.txt": ("old", 0)},
             ("/o",), "\nCopy C:\\B\\f.txt to C:\\A\\f.txt (old over new)? [yn!]",
             rewrite("B/f.txt", "other", 1), "C:\\B\\f.txt"),
            ("erase candidate rewritten", {"B/f.txt": ("mine", 0)}, ("/f", "/e"),
             "Erase C:\\B\\f.txt? [yn!]", rewrite("B/f.txt", "changed", 0), "C:\\B\\f.txt"),
            ("erase candidate appeared on side 1", {"B/f.txt": ("mine", 0)}, ("/f", "/e"),
             "Erase C:\\B\\f.txt? [yn!]", rewrite("A/f.txt", "theirs", 2), "C:\\A\\f.txt"),
        ]
        for name, files, args, question, change, changed in cases:
            for way in COMMAND_WAYS:
                with self.subTest(name, way=way):
                    self.reset_sides()
                    for rel, (data, minutes) in files.items():
                        t.file(rel, data, stamp(minutes))
                    t.file("A/z.txt", "later", stamp(3))  # the run goes on past the pair
                    before = {}

                    def change_and_keep(change=change):
                        change()
                        before.update(t.snapshot())
                    steps = [(question, change_and_keep, "y")]
                    if "/o" in args:  # the normal copy is declined first
                        steps.insert(0, (copy_question("C:\\A\\f.txt", "C:\\B\\f.txt"),
                                         lambda: None, "n"))
                    later = (copy_question("C:\\A\\z.txt", "C:\\B\\z.txt"), lambda: None, "y")
                    # Side 1's names come first: z.txt before a name only on side 2.
                    steps.insert(0 if "/e" in args else len(steps), later)
                    run = self.keldar_changing("A", "B", *args, steps=steps, env=way)
                    self.assertEqual(run.code, 0, run)
                    self.assertIn("\nWarning: %s changed during the run\n" % changed, run.out)
                    self.assertTrue(run.out.endswith(STILL_DIFFERENT), run)
                    after = t.snapshot()
                    if "B/z.txt" not in before:
                        self.assertEqual(after.pop("B/z.txt")[0], b"later")
                    self.assertEqual(after, before)


if __name__ == "__main__":
    unittest.main()
