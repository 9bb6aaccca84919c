"""The listing: header, one line per name with its mark, the filters of the
listing (/q) and the compare-only run (/i)."""

import os
import re
import time
import unittest

from sync_support import (ARE_DIFFERENT, ARE_SAME, BANNER, COMMAND_WAYS, NOW_SAME, SyncCase,
                          copied, header, line, stamp)


class ListingTest(SyncCase):
    def test_every_class_has_its_mark_and_nothing_changes(self):
        t = self.tree
        t.file("A/same.txt", "12345", stamp(0))
        t.file("B/same.txt", "12345", stamp(0))
        t.file("A/newer1.txt", "one", stamp(5))
        t.file("B/newer1.txt", "two!", stamp(0))
        t.file("A/newer2.dat", "x", stamp(0))
        t.file("B/newer2.dat", "yy", stamp(90))
        t.file("A/only1", "a" * 12000, stamp(1))
        t.file("B/only2.doc", "b" * 1500000, stamp(2))
        # Same date and time, different size: the same.
        t.file("A/size.txt", "short", stamp(0))
        t.file("B/size.txt", "much longer", stamp(0))
        # One second apart is the same DOS time; two seconds are not.
        t.file("A/sec1.txt", "s", stamp(0, 1))
        t.file("B/sec1.txt", "s", stamp(0, 0))
        t.file("A/sec2.txt", "s", stamp(0, 2))
        t.file("B/sec2.txt", "s", stamp(0, 0))
        # Hidden files are neither listed nor counted; a name that is a file
        # on one side and a directory on the other is warned about instead.
        t.file("A/.hidden", "h", stamp(9))
        t.file("B/.hidden", "h", stamp(0))
        t.file("A/both", "f", stamp(0))
        t.dir("B/both")
        before = t.snapshot()

        run = self.run_ok("A", "B", "/i")

        expected = (header("C:\\A\\*.*", "C:\\B\\*.*")
                    + "\nWarning: Skipping 'C:\\A\\both' (a directory on one side, a file on"
                    " the other)\n"
                    + line(("newer1.txt", 3, stamp(5)), "=>", ("newer1.txt", 4, stamp(0)))
                    + line(("newer2.dat", 1, stamp(0)), "<=", ("newer2.dat", 2, stamp(90)))
                    + line(("only1", 12000, stamp(1)), "", None)
                    + line(("same.txt", 5, stamp(0)), "==", ("same.txt", 5, stamp(0)))
                    + line(("sec1.txt", 1, stamp(0, 1)), "==", ("sec1.txt", 1, stamp(0)))
                    + line(("sec2.txt", 1, stamp(0, 2)), "=>", ("sec2.txt", 1, stamp(0)))
                    + line(("size.txt", 5, stamp(0)), "==", ("size.txt", 11, stamp(0)))
                    + line(None, "", ("only2.doc", 1500000, stamp(2)))
                    + ARE_DIFFERENT)
        self.assertEqual(run.out, expected)
        self.assertEqual(run.err, BANNER + "\n")
        self.assertEqual(t.snapshot(), before)

    def test_the_date_decides_before_the_time_and_both_compare_unsigned(self):
        def at(year, month, day, hour, minute):
            return time.mktime((year, month, day, hour, minute, 0, 0, 0, -1))
        rows = [
            # (name, side 1 time, side 2 time, mark)
            ("later day, earlier hour", at(2024, 3, 5, 8, 0), at(2024, 3, 4, 23, 0), "=>"),
            ("earlier day, later hour", at(2024, 3, 4, 23, 0), at(2024, 3, 5, 8, 0), "<="),
            ("years from 2044 on set the top bit", at(2050, 1, 1, 0, 0), at(2020, 1, 1, 0, 0),
             "=>"),
            ("and stay later than 2043", at(2043, 12, 31, 23, 58), at(2044, 1, 1, 0, 0), "<="),
            ("afternoon hours set the top bit", at(2024, 3, 5, 16, 0), at(2024, 3, 5, 15, 0),
             "=>"),
        ]
        for name, t1, t2, mark in rows:
            with self.subTest(name):
                self.reset_sides()
                self.tree.file("A/f.txt", "1", t1)
                self.tree.file("B/f.txt", "2", t2)
                run = self.run_ok("A", "B", "/i")
                self.assertEqual(run.out, header("C:\\A\\*.*", "C:\\B\\*.*")
                                 + line(("f.txt", 1, t1), mark, ("f.txt", 1, t2)) + ARE_DIFFERENT,
                                 name)

    def test_line_layout(self):
        jan5 = time.mktime((1995, 1, 5, 10, 30, 0, 0, 0, -1))
        jan4 = time.mktime((1995, 1, 4, 9, 0, 0, 0, 0, -1))
        feb3 = time.mktime((1995, 2, 3, 17, 45, 0, 0, 0, -1))
        self.tree.file("A/README.TXT", "r" * 980, jan5)
        self.tree.file("B/README.TXT", "r" * 950, jan4)
        self.tree.file("B/NOTES.DOC", "n" * 12000, feb3)
        run = self.run_ok("A", "B", "/i")
        self.assertIn("\n  README   TXT   980 05Jan95 10:30  =>  README   TXT   950 04Jan95 09:00\n",
                      run.out)
        self.assertIn("\n  ... New file, no version here     <=  NOTES    DOC   12k 03Feb95 17:45\n",
                      run.out)

    def test_same_trees(self):
        for name in ("a.txt", "b.txt"):
            self.tree.file("A/" + name, name)
            self.tree.file("B/" + name, name)
        run = self.run_ok("A", "B", "/i")
        self.assertTrue(run.out.endswith("\n" + ARE_SAME), run)

    def test_long_paths_are_shortened_in_the_header(self):
        deep1 = "A/" + "X" * 20 + "/" + "Y" * 20
        deep2 = "B/SHORT"
        self.tree.file(deep1 + "/f.txt", "f")
        self.tree.file(deep2 + "/f.txt", "f")
        side1 = "C:\\A\\" + "X" * 20 + "\\" + "Y" * 20 + "\\*.*"
        run = self.run_ok(deep1.replace("/", "\\"), deep2.replace("/", "\\"), "/i")
        self.assertTrue(run.out.startswith(header(side1, "C:\\B\\SHORT\\*.*")), run)
        self.assertIn("    .." + side1[-29:] + " ..   C:\\B\\SHORT\\*.*\n", run.out)

    def test_quiet_lists_only_differences_with_a_short_header(self):
        self.tree.file("A/same.txt", "s", stamp(0))
        self.tree.file("B/same.txt", "s", stamp(0))
        self.tree.file("A/new.txt", "n", stamp(1))
        for args in (["/i", "/q"], ["/q", "/i", "/-d"]):
            with self.subTest(args=args):
                run = self.run_ok("A", "B", *args)
                self.assertEqual(run.out, header("C:\\A\\*.*", "C:\\B\\*.*", quiet=True)
                                 + line(("new.txt", 1, stamp(1)), "", None) + ARE_DIFFERENT)

    def test_action_pass_lists_every_name_and_the_check_only_its_verdict(self):
        self.tree.file("A/same.txt", "s", stamp(0))
        self.tree.file("B/same.txt", "s", stamp(0))
        self.tree.file("A/new.txt", "n", stamp(1))
        run = self.run_ok("A", "B", answers="n")
        self.assertEqual(run.out, header("C:\\A\\*.*", "C:\\B\\*.*")
                         + line(("new.txt", 1, stamp(1)), "", None)
                         + line(("same.txt", 1, stamp(0)), "==", ("same.txt", 1, stamp(0)))
                         + "\nChecking result ...\nSome file(s) specified are still different\n")

    def test_quiet_action_pass_lists_just_before_the_action(self):
        self.tree.file("A/same.txt", "s", stamp(0))
        self.tree.file("B/same.txt", "s", stamp(0))
        self.tree.file("A/new.txt", "n", stamp(1))
        run = self.run_ok("A", "B", "/q", "/y")
        self.assertEqual(run.out, header("C:\\A\\*.*", "C:\\B\\*.*", quiet=True)
                         + line(("new.txt", 1, stamp(1)), "", None)
                         + "... file C:\\A\\new.txt copied to C:\\B\\new.txt\n")

    def test_quiet_lists_only_what_the_filters_let_through(self):
        pair = line(("p.txt", 3, stamp(5)), "=>", ("p.txt", 3, stamp(0)))
        new = line(("n.txt", 1, stamp(1)), "", None)
        quiet_header = header("C:\\A\\*.*", "C:\\B\\*.*", quiet=True)
        rows = [
            (["/q", "/y"], new + copied("C:\\A\\n.txt", "C:\\B\\n.txt")
             + pair + copied("C:\\A\\p.txt", "C:\\B\\p.txt")),
            (["/q", "/c", "/y"], pair + copied("C:\\A\\p.txt", "C:\\B\\p.txt")),
            (["/q", "/n", "/y"], new + copied("C:\\A\\n.txt", "C:\\B\\n.txt")),
            (["/-d", "/-n", "/y"], pair + copied("C:\\A\\p.txt", "C:\\B\\p.txt")),
            (["/q", "/c", "/n", "/y"], ""),
        ]
        for args, listed in rows:
            with self.subTest(args=args):
                self.reset_sides()
                self.tree.file("A/n.txt", "n", stamp(1))
                self.tree.file("A/p.txt", "new", stamp(5))
                self.tree.file("B/p.txt", "old", stamp(0))
                self.tree.file("A/s.txt", "s", stamp(0))
                self.tree.file("B/s.txt", "s", stamp(0))
                run = self.run_ok("A", "B", *args)
                self.assertEqual(run.out, quiet_header + listed, args)

    def test_subdirs_with_compare_only_list_the_whole_tree_and_create_nothing(self):
        self.tree.file("A/top.txt", "t")
        self.tree.file("B/top.txt", "t")
        self.tree.file("A/sub/deep/in.txt", "i", stamp(3))
        before = self.tree.snapshot()
        run = self.run_ok("A", "B", "/i", "/s")
        self.assertEqual(run.out, header("C:\\A\\*.*", "C:\\B\\*.*")
                         + line(("top.txt", 1, stamp(0)), "==", ("top.txt", 1, stamp(0)))
                         + header("C:\\A\\sub\\*.*", "C:\\B\\sub\\*.*")
                         + header("C:\\A\\sub\\deep\\*.*", "C:\\B\\sub\\deep\\*.*")
                         + line(("in.txt", 1, stamp(3)), "", None)
                         + ARE_DIFFERENT)
        self.assertFalse(self.tree.exists("B/sub"))
        self.assertEqual(self.tree.snapshot(), before)

    def test_pattern_with_subdirs_enters_matching_directories_only(self):
        self.tree.file("A/a.txt", "a")
        self.tree.file("A/a.doc", "a")
        self.tree.file("A/notes.txt/inner.doc", "i")
        self.tree.file("A/other/skip.txt", "s")
        self.tree.dir("B/notes.txt")
        run = self.run_ok("A\\*.TXT", "B", "/i", "/s")
        self.assertEqual(run.out, header("C:\\A\\*.TXT", "C:\\B\\*.TXT")
                         + line(("a.txt", 1, stamp(0)), "", None)
                         + header("C:\\A\\notes.txt\\*.*", "C:\\B\\notes.txt\\*.*")
                         + line(("inner.doc", 1, stamp(0)), "", None)
                         + ARE_DIFFERENT)

class CompareOnlyTest(SyncCase):
    """/i lists and gives its verdict, whatever else is asked for: no question,
    no copy, erase, new directory or attribute change anywhere."""

    def make_trees(self):
        t = self.tree
        t.file("A/newer.txt", "new", stamp(9))
        t.file("B/newer.txt", "old", stamp(1))
        t.file("A/older.txt", "old", stamp(1))
        t.file("B/older.txt", "new", stamp(9))
        t.file("A/only_a.txt", "a", stamp(2))
        t.file("A/only_a_ro.txt", "a", stamp(2), readonly=True)
        t.file("B/only_b.txt", "b", stamp(3))
        t.file("B/only_b_ro.txt", "b", stamp(3), readonly=True)
        t.file("A/ro_target.txt", "new", stamp(9))
        t.file("B/ro_target.txt", "old", stamp(1), readonly=True)
        t.file("A/empty", "", stamp(9))
        t.file("B/empty", "old", stamp(1))
        t.file("A/sub/in.txt", "i", stamp(4))
        t.file("A/only_a_dir/deep/x.txt", "x", stamp(5))
        t.file("B/only_b_dir/y.txt", "y", stamp(6))

    OPTIONS = [
        ["/i"],
        ["/i", "/s"],
        ["/i", "/s", "/y"],
        ["/i", "/s", "/y", "/e", "/f", "/r"],
        ["/i", "/s", "/y", "/e", "/r", "/o"],
        ["/i", "/s", "/o", "/d", "/r", "/e"],
        ["/i", "/s", "/c", "/e"],
        ["/i", "/s", "/n", "/q", "/e"],
        ["/i", "/s", "/l", "/e", "/o", "/r", "/f"],
    ]

    def test_nothing_changes_on_disk_whatever_the_options(self):
        self.make_trees()
        for opts in self.OPTIONS:
            for side1, side2 in (("A", "B"), ("B", "A"), ("A", "NEW"), ("NEW", "B")):
                with self.subTest(opts=opts, sides=(side1, side2)):
                    before = self.tree.state()
                    run = self.run_ok(side1, side2, *opts, answers="!yyyyyyyyyyyyyyyyyy")
                    self.assertEqual(run.err, BANNER + "\n", run)
                    self.assertTrue(run.out.endswith("\n" + ARE_DIFFERENT), run)
                    for text in ("Checking result", "copied", "erased", "created", "Skipping"):
                        self.assertNotIn(text, run.out, run)
                    self.assertEqual(self.tree.state(), before)
                    self.assertFalse(self.tree.exists("NEW"))

    def test_help_flag_changes_nothing(self):
        self.make_trees()
        plain = self.run_ok("A", "B", "/i", "/s")
        for opts in (["/?"], ["/s/?"], ["/?/i"]):
            with self.subTest(opts=opts):
                run = self.run_ok("A", "B", "/i", "/s", *opts)
                self.assertEqual((run.out, run.err), (plain.out, plain.err))


class BeyondDosStampsTest(SyncCase):
    """Times that a DOS stamp cannot hold (before 1980, after 2107) all show
    as the first or last stamp; such a pair is ordered by the host times."""

    def test_pairs_beyond_the_stamps_are_ordered_by_the_host_times(self):
        def at(year, month=1, day=1, hour=0, minute=0, second=0):
            return time.mktime((year, month, day, hour, minute, second, 0, 0, -1))
        rows = [
            # (name, side 1 time, side 2 time, mark)
            ("past1", at(1975), at(1979), "<="),
            ("past2", at(1979), at(1975), "=>"),
            ("future1", at(2200), at(2150), "=>"),
            ("future2", at(2150), at(2200), "<="),
            ("edge", at(1979, 12, 31, 23, 59, 59), at(1980), "<="),
            ("lastedge", at(2107, 12, 31, 23, 59, 58), at(2108), "<="),
            ("equal", at(1970), at(1970), "=="),
            ("inrange", at(1990), at(1975), "=>"),
        ]
        for way in COMMAND_WAYS:
            with self.subTest(way=way):
                self.reset_sides()
                for name, t1, t2, _ in rows:
                    self.tree.file("A/%s.txt" % name, "side 1 " + name, t1)
                    self.tree.file("B/%s.txt" % name, "side 2 " + name, t2)
                run = self.run_ok("A", "B", "/i")
                marks = {}
                for text in run.out.splitlines():
                    found = re.match(r"  (\w+) .*  (<=|==|=>)  ", text)
                    if found:
                        marks[found.group(1)] = found.group(2)
                self.assertEqual(marks, {name: mark for name, _, _, mark in rows}, run)

                run = self.run_ok("A", "B", "/y", env=way)
                self.assertTrue(run.out.endswith(NOW_SAME), run)
                for name, t1, t2, mark in rows:
                    winner = {"=>": "side 1 ", "<=": "side 2 ", "==": None}[mark]
                    for side in ("A", "B"):
                        data = self.tree.read("%s/%s.txt" % (side, name))
                        expected = (winner or ("side 1 " if side == "A" else "side 2 ")) + name
                        self.assertEqual(data, expected.encode(), (side, name))
                self.assertTrue(self.run_ok("A", "B", "/i").out.endswith(ARE_SAME))


if __name__ == "__main__":
    unittest.main()
